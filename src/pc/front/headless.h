// Running the virtual PC without a terminal: keys from a list, the screen and
// standard output captured. vxpc uses it for --keys and non-terminal runs;
// tests use it to drive programs as a user would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine/ini.h"

namespace pc {

class Machine;

// Key list tokens, comma separated: a single character; a name (Enter, Esc, Tab,
// Space, Backspace, Del, Up, Down, Left, Right, Home, End, PgUp, PgDn, F1-F10,
// KP+, KP-); "text" typed as characters; disk:N inserts disk N of drive A:
// (disk:0 takes the disk out); disc:N puts disc N of the set into the CD-ROM
// drive (disc:0 takes it out).
// Throws std::invalid_argument with a clear message for a bad token.
struct KeyToken {
    enum Kind { key, disk_change, disc_change } kind = key;
    uint16_t code = 0;  // BIOS code for key
    int disk = 0;       // for disk_change and disc_change: the number, from 1; 0: none
};
std::vector<KeyToken> parse_key_list(const std::string& list);

struct RunOptions {
    std::string keys;              // key list
    std::string cd;                // "C:\VX": current drive and directory at start
    std::vector<std::string> set;  // "NAME=value" environment additions
    bool boot = false;             // run the boot sequence instead of a command line
    // Then the DOS prompt, as a PC shows it (EXIT leaves), while keys may come:
    // in the terminal, or the keys of the list that AUTOEXEC.BAT left.
    bool prompt_after_boot = false;
    std::string trace_path;        // host file for the port/memory trace, if any
    bool echo_stdout = false;      // also copy standard output to the host's stdout as written
    bool realtime = false;         // delays and busy loops take wall-clock time
    double time_limit_s = 0;       // the run ends after this much virtual time (0: never)
};

struct RunResult {
    int status = 0;  // DOS exit status; 125 when the keys ran out
    bool keys_exhausted = false;
    std::string fault;                // the CPU fault that ended the run ("Invalid opcode at ...")
    std::string time_limit;           // the time limit ended the run: where the CPU was
    std::string out;                  // DOS standard output as UTF-8 (CP437 mapped)
    std::vector<std::string> screen;  // the last screen: rows of 80 UTF-8 characters
    std::vector<uint8_t> cells;       // the last screen: char, attribute pairs (80 x rows)
    std::vector<std::pair<double, unsigned>> tones;  // speaker: (ms, hz), 0 hz = silence
    // Character and attribute at (x, y), 1-based.
    uint8_t ch(int x, int y) const { return cells[size_t(((y - 1) * 80 + (x - 1)) * 2)]; }
    uint8_t attr(int x, int y) const { return cells[size_t(((y - 1) * 80 + (x - 1)) * 2 + 1)]; }
    std::string row(int y) const { return screen[size_t(y - 1)]; }
};

// Builds a machine from `ini`, runs `command_line` (or boots; a blank command
// line runs the DOS prompt), returns what a user would have seen. The machine
// file's drives are used as they are. A bad key list, --cd or trace file
// throws std::invalid_argument; a bad machine file IniError.
RunResult run_headless(const Ini& ini, const std::string& command_line, const RunOptions& opt);

// The same on a machine the caller built (tests that inspect devices afterwards).
RunResult run_headless_on(Machine& m, const std::string& command_line, const RunOptions& opt);

// CP437 byte to its Unicode character as UTF-8.
std::string cp437_to_utf8(uint8_t c);
std::string cp437_to_utf8(const std::string& s);

}  // namespace pc
