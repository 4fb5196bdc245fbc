// FreeDOS in QEMU as a peer of vxpc: the folder of ../shared/peers (or
// $VX_PEERS) boots a real DOS kernel headless, runs CONFIG.SYS and
// AUTOEXEC.BAT, and hands back C:, the console text and the screens. The
// tests run the same binaries on vxpc and compare what each leaves.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qemu {

namespace fs = std::filesystem;

// Why the peer cannot run here (no peer folder, no QEMU, no mtools); empty
// when it can.
std::string missing();

// The peer folder.
fs::path peers();

// A folder of its own for one test in the host's temporary folder, empty (the
// peer's files are copied there, never into the build).
fs::path work_dir(const std::string& name);

// Removes a test's folder (its disk images take 32 MB a run) unless the test
// failed: then it stays to be looked at.
struct Tidy {
    explicit Tidy(fs::path d) : dir(std::move(d)) {}
    Tidy(const Tidy&) = delete;
    Tidy& operator=(const Tidy&) = delete;
    ~Tidy();
    fs::path dir;
};

struct Boot {
    std::vector<fs::path> dirs;  // their contents go into C:\ before the boot
    std::string config;          // CONFIG.SYS: a file or the text (LF lines)
    std::string autoexec;        // AUTOEXEC.BAT, the same
    bool quit = true;            // C:\QUIT.COM appended to AUTOEXEC.BAT
    fs::path c_image;            // start from this C: (an earlier run's c.img)
    fs::path floppy;             // A:
    std::string keys;            // a key script for qmon.py
    int timeout_s = 120;
};

struct Result {
    fs::path out;             // the run's folder: C/, c.img, console, screens
    std::string status;       // run.txt: "quit(0)" when the run ended as it should
    std::string console;      // what the BIOS printed, as lines (see transcript)
    bool waited_out = false;  // a "wait" of the key script found its text too late
    std::string screen_at_timeout;
};

Result run(const Boot& boot, const fs::path& out);

// The text sgabios mirrors to COM1 (cursor positions, CR, LF) laid out again as
// the lines a user saw scroll by, trailing blanks dropped.
std::string transcript(const std::string& serial);

// Every file below a folder by its relative upper-case name.
std::map<std::string, std::string> tree(const fs::path& root);

// What FreeDOS itself brings to C: (its kernel, shell, tools and the
// peer's QUIT.COM): left out when C: is compared with vxpc's.
bool freedos_file(const std::string& name);

// The names whose contents differ, or which only one side has.
std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b);

// The files of a FAT image in a folder (mcopy), times kept.
void unpack(const fs::path& image, const fs::path& dir);

// Copies build/dos binaries into `dir` under their DOS names.
void stage(const fs::path& dir, const std::vector<std::string>& dos_names);

std::string read_file(const fs::path& p);
void write_file(const fs::path& p, const std::string& bytes);

// One stop of a keyed run: the text the screen shows when the program waits,
// then the keys, in vxpc's names ("Space", "Down", "F10", "Enter", "y",
// "\"C:\\VXKIT\"" typed, "disk:2" a disk change).
struct Step {
    std::string wait;
    std::vector<std::string> keys;
    // A stop that only the real DOS makes (the test says why): not typed on vxpc.
    bool peer_only = false;
};

// The steps as vxpc's key list.
std::string vxpc_keys(const std::vector<Step>& steps);

// The steps as a qmon.py script; disk:N inserts disks[N-1] in floppy0.
std::string qmon_script(const std::vector<Step>& steps, const std::vector<fs::path>& disks);

// The lines of a text from CR LF or LF ends.
std::vector<std::string> lines(const std::string& text);

}  // namespace qemu

// The first statement of each peer test.
#define QEMU_PEER_OR_SKIP()                       \
    do {                                          \
        const std::string why_ = qemu::missing(); \
        if (!why_.empty()) GTEST_SKIP() << why_;  \
    } while (0)
