// vxpc: the virtual PC on the host's command line.
//
//   vxpc [OPTIONS] [--] [DOS COMMAND LINE]   run one command line
//   vxpc [OPTIONS] boot [OPTIONS]            CONFIG.SYS drivers, then AUTOEXEC.BAT
//   vxpc images DIR                          write the program images (build step)
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/programs.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/screen.h"
#include "pc/dos/dirindex.h"
#include "pc/front/headless.h"
#include "pc/front/session.h"
#include "pc/front/terminal.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace fs = std::filesystem;

namespace {

constexpr int bad_usage = 2;

const char* const usage_text =
    "usage: vxpc [OPTIONS] [--] [DOS COMMAND LINE]   run one command line on the virtual PC\n"
    "       vxpc boot [OPTIONS]                      boot: CONFIG.SYS drivers, then AUTOEXEC.BAT\n"
    "Without a command line vxpc shows the DOS prompt. \"boot\" may also follow the\n"
    "options (vxpc --machine FILE boot); a DOS program named BOOT runs as vxpc -- BOOT.\n"
    "\n"
    "  --machine FILE   machine file (INI); default: the built-in demo PC\n"
    "  --drive X=DIR    map drive X to host folder DIR (DIR;DIR2;... is a disk set)\n"
    "  --cd X:\\PATH     current drive and directory at start\n"
    "  --set NAME=VAL   DOS environment variable (TEMP, PATH, ...); NAME= removes it\n"
    "  --keys LIST      headless: keys from LIST instead of the terminal\n"
    "  --screen FILE    write the last screen to FILE as text\n"
    "  --trace FILE     write every port and device-memory access to FILE\n"
    "  --realtime       delays take wall-clock time\n"
    "  --time-limit S   end the run after S seconds of virtual time (status 124)\n"
    "  --disc FILE      a disc image (ISO) in the card's CD-ROM drive (FILE;FILE2 a set)\n"
    "  --help           this text\n"
    "\n"
    "Key list: comma-separated tokens: a single character; a name (Enter, Esc, Tab,\n"
    "Space, Backspace, Del, Ins, Up, Down, Left, Right, Home, End, PgUp, PgDn,\n"
    "F1-F12, KP+, KP-, Ctrl-Break, Ctrl-C); \"text\" typed as characters; disk:N\n"
    "inserts disk N of A: (disk:0 leaves A: empty); disc:N puts disc N into the\n"
    "CD-ROM drive (disc:0 takes it out).\n"
    "In the terminal, Esc then a digit is F1-F10 (0 = F10), Ctrl-D inserts the\n"
    "next disk of drive A:, Ctrl-E the next disc of the CD-ROM drive (after the\n"
    "last, the drive is empty, then the first again), and Ctrl-C is Ctrl-Break for\n"
    "the program (a second Ctrl-C within a second ends vxpc).\n";

struct Options {
    std::string machine_file;
    std::vector<std::pair<char, std::string>> drives;
    std::string disc;  // --disc
    bool keys_given = false;
    std::string screen_file;
    std::string time_limit_text;  // as given, for the message
    pc::RunOptions run;
    bool boot = false;
    std::string command_line;
};

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "--name VALUE" or "--name=VALUE". The next word is no value when it is an
// option word ("--screen -- VER" would write a file named "--"); a value that
// starts with "--" is given as --name=VALUE.
bool take_value(const std::vector<std::string>& args, size_t& i, const std::string& name,
                std::string* value) {
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
        if (args[i + 1].starts_with("--"))
            throw UsageError(name + " needs a value, not the option word " + args[i + 1] +
                             " (write " + name + "=VALUE for a value that starts with --)");
        *value = args[++i];
        return true;
    }
    if (a.starts_with(name + "=")) {
        *value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

// Seconds of virtual time, a whole or decimal number above 0.
double time_limit(const std::string& v) {
    char* end = nullptr;
    const double s = std::strtod(v.c_str(), &end);
    const bool number =
        !v.empty() && (std::isdigit(uint8_t(v[0])) ||
                       (v[0] == '.' && v.size() > 1 && std::isdigit(uint8_t(v[1]))));
    if (!number || *end != '\0' || !(s > 0) || s > 1e9)
        throw UsageError("--time-limit " + v + ": expected seconds above 0, as in 30 or 2.5");
    return s;
}

std::pair<char, std::string> drive_option(const std::string& v) {
    if (v.size() < 3 || !std::isalpha(uint8_t(v[0])) || v[1] != '=')
        throw UsageError("--drive " + v + ": expected X=DIR, as in C=/tmp/c");
    return {char(std::toupper(uint8_t(v[0]))), v.substr(2)};
}

// "boot" as the first word that is no option boots; after "--" every word
// belongs to the DOS command line.
Options parse_options(const std::vector<std::string>& args) {
    Options o;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help" || a == "-h") throw UsageError("");
        if (a == "--realtime") {
            o.run.realtime = true;
        } else if (take_value(args, i, "--machine", &v)) {
            o.machine_file = v;
        } else if (take_value(args, i, "--drive", &v)) {
            o.drives.push_back(drive_option(v));
        } else if (take_value(args, i, "--cd", &v)) {
            o.run.cd = v;
        } else if (take_value(args, i, "--set", &v)) {
            if (v.find('=') == std::string::npos || v[0] == '=')
                throw UsageError("--set " + v + ": expected NAME=VALUE");
            o.run.set.push_back(v);
        } else if (take_value(args, i, "--keys", &v)) {
            o.run.keys = v;
            o.keys_given = true;
        } else if (take_value(args, i, "--screen", &v)) {
            o.screen_file = v;
        } else if (take_value(args, i, "--disc", &v)) {
            o.disc = v;
        } else if (take_value(args, i, "--trace", &v)) {
            o.run.trace_path = v;
        } else if (take_value(args, i, "--time-limit", &v)) {
            o.run.time_limit_s = time_limit(v);
            o.time_limit_text = v;
        } else if (a.starts_with("--")) {
            throw UsageError("unknown option " + a);
        } else if (a == "boot" && !o.boot) {
            o.boot = true;
        } else {
            break;  // the DOS command line starts here
        }
    }
    for (; i < args.size(); ++i) {
        if (!o.command_line.empty()) o.command_line += ' ';
        o.command_line += args[i];
    }
    return o;
}

// A disk set "DIR;DIR2" with every folder made absolute against `base`.
std::string absolute_set(const std::string& set, const fs::path& base) {
    std::string out;
    size_t start = 0;
    while (start <= set.size()) {
        size_t semi = set.find(';', start);
        if (semi == std::string::npos) semi = set.size();
        fs::path p = set.substr(start, semi - start);
        if (!out.empty()) out += ';';
        // An empty piece stays empty, so that the drive check refuses it.
        if (!p.empty()) out += (p.is_absolute() ? p : base / p).lexically_normal().string();
        start = semi + 1;
    }
    return out;
}

pc::Ini machine_ini(const Options& o) {
    pc::Ini ini;
    if (o.machine_file.empty()) {
        ini = pc::demo_machine_ini();
    } else {
        ini = pc::Ini::load(o.machine_file);
        // Folders in a machine file are relative to the file itself.
        fs::path base = fs::absolute(o.machine_file).parent_path();
        ini.map_values("drives", [&](const std::string& v) { return absolute_set(v, base); });
        ini.map_values("seed", [&](const std::string& v) { return absolute_set(v, base); });
    }
    if (!o.machine_file.empty()) {
        fs::path base = fs::absolute(o.machine_file).parent_path();
        for (const char* sec : {"socket A", "socket B"})
            if (auto d = ini.get(sec, "disc")) ini.set(sec, "disc", absolute_set(*d, base));
    }
    if (!o.disc.empty()) {
        // The disc goes into the drive of the first socket that holds a card.
        const char* socket = nullptr;
        for (const char* sec : {"socket A", "socket B"}) {
            const auto card = ini.get(sec, "card");
            if (!socket && ini.section(sec) && (!card || *card == "in")) socket = sec;
        }
        if (!socket)
            throw UsageError("--disc " + o.disc +
                             ": the machine has no card in a socket, so no CD-ROM drive");
        ini.set(socket, "disc", absolute_set(o.disc, fs::current_path()));
    }
    for (const auto& [letter, dirs] : o.drives)
        ini.set("drives", std::string(1, letter), absolute_set(dirs, fs::current_path()));
    const auto* drives = ini.section("drives");
    if (!drives || drives->entries.empty()) {
        throw UsageError((o.machine_file.empty() ? std::string("the machine")
                                                 : "machine file " + o.machine_file) +
                         " maps no drive: add a [drives] section (C = FOLDER) or --drive C=DIR");
    }
    return ini;
}

bool write_screen(const std::string& path, const std::vector<uint8_t>& cells) {
    if (path.empty()) return true;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (const auto& row : pc::screen_text(cells)) f << row << '\n';
    f.close();
    if (f) return true;
    std::cerr << "vxpc: cannot write the screen to " << path << "\n";
    return false;
}

// A screen file that cannot be written is refused before anything runs, so
// that no installation runs whose screen is then lost.
void check_screen_file(const std::string& path) {
    if (path.empty()) return;
    const bool existed = fs::exists(path);
    std::ofstream f(path, std::ios::binary | std::ios::app);
    if (!f) throw UsageError("--screen " + path + ": cannot write to this file");
    f.close();
    std::error_code ec;
    if (!existed) fs::remove(path, ec);
}

int write_images(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& image : apps::all_images()) {
        fs::path p = fs::path(dir) / image.file_name;
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(image.bytes.data()),
                std::streamsize(image.bytes.size()));
        if (!f) {
            std::cerr << "vxpc: cannot write " << p.string() << "\n";
            return 1;
        }
    }
    return 0;
}

int run(const Options& o) {
    pc::Ini ini = machine_ini(o);
    check_screen_file(o.screen_file);
    bool headless = o.keys_given || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
    pc::SessionEnd end;
    if (headless) {
        pc::parse_key_list(o.run.keys);  // refuse a bad list before anything runs
        pc::Machine m(ini);
        pc::RunOptions run = o.run;
        run.echo_stdout = true;
        pc::RunResult r = pc::run_headless_on(m, o.command_line, run);
        end.status = r.status;
        end.keys_exhausted = r.keys_exhausted;
        end.fault = r.fault;
        end.time_limit = r.time_limit;
        end.cells = r.cells;
        // The message goes on a line of its own.
        if ((!r.fault.empty() || !r.time_limit.empty() || r.keys_exhausted) && !r.out.empty() &&
            r.out.back() != '\n')
            std::fputs("\n", stdout);
        std::fflush(stdout);
    } else {
        pc::Machine m(ini);
        pc::TerminalFrontend t(m);
        end = pc::run_session(m, t, o.command_line, o.run);
        t.leave_full_screen();
    }
    const bool screen_written = write_screen(o.screen_file, end.cells);
    if (!end.fault.empty()) std::cerr << "vxpc: the program stopped the CPU: " << end.fault << "\n";
    if (!end.time_limit.empty())
        std::cerr << "vxpc: the time limit of " << o.time_limit_text
                  << " s (virtual time) ran out; " << end.time_limit << "\n";
    if (end.keys_exhausted && !o.keys_given) {
        std::cerr << "vxpc: the program waited for a key, but there is no terminal to type it ("
                  << (isatty(STDIN_FILENO) ? "standard output" : "standard input")
                  << " is not one); give the keys with --keys LIST, as in --keys 'e,Enter'\n";
    } else if (end.keys_exhausted) {
        std::cerr << "vxpc: the key list ran out while the program waited for a key\n";
    }
    if (!screen_written && end.status == 0) return bad_usage;
    return end.status;
}

}  // namespace

int main(int argc, char** argv) {
    // The engine reserves a large buffer for translated code and touches a
    // little of it; with transparent huge pages every first touch would clear
    // 2 MB, which costs more than a short program's whole run.
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    // Whatever waits on vxpc need not wait for the kernel to take its
    // folder watches down.
    pc::DirIndex::close_watches_in_child(true);
    std::vector<std::string> args(argv + 1, argv + argc);
    apps::register_all();
    try {
        if (!args.empty() && args[0] == "images") {
            if (args.size() != 2) throw UsageError("vxpc images needs one folder");
            return write_images(args[1]);
        }
        Options o = parse_options(args);
        o.run.boot = o.boot;
        // A person at the terminal gets the DOS prompt after AUTOEXEC.BAT, as
        // on a PC; so do the keys of a list that AUTOEXEC.BAT's programs left.
        o.run.prompt_after_boot = o.boot;
        if (o.boot && !o.command_line.empty())
            throw UsageError("vxpc boot takes no command line (" + o.command_line + ")");
        return run(o);
    } catch (const UsageError& e) {
        if (*e.what()) {
            std::cerr << "vxpc: " << e.what() << "\n"
                      << "Try 'vxpc --help'.\n";
            return bad_usage;
        }
        std::cout << usage_text;
        return 0;
    } catch (const pc::IniError& e) {
        // Line 0: a value that came from the command line or the demo PC.
        std::string what = e.what();
        if (e.line() == 0) what = what.substr(what.find(':') + 2);
        std::cerr << "vxpc: " << (e.line() ? "machine file: " : "") << what << "\n";
        return bad_usage;
    } catch (const std::invalid_argument& e) {
        std::cerr << "vxpc: " << e.what() << "\n";
        return bad_usage;
    } catch (const std::exception& e) {
        std::cerr << "vxpc: " << e.what() << "\n";
        return bad_usage;
    }
}
