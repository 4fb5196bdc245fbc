/*
 * Runs a DOS session in QEMU through the peer folder's shell script and turns what it leaves into
 * values a test can compare. A test gets a folder from work_dir, may unpack floppy images there,
 * and passes a Boot to run, which builds one shell command and reads the result files back into a
 * Result. One list of Steps feeds both vxpc_keys and qmon_script, so both machines get the same
 * answers apart from the peer_only stops. Afterwards tree and differences compare the two C:
 * drives by name and bytes.
 */
#include "peer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qemu {

namespace {

// Single quotes keep blanks, backslashes and $ from the shell. A quote inside the text closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The cast matters: toupper is undefined for a negative char, which a byte above 7Fh can be.
std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

fs::path peers() {
    // A VX_PEERS that is set but empty counts as unset.
    if (const char* p = std::getenv("VX_PEERS"); p && *p) return p;
    return fs::path(VX_SOURCE_DIR) / ".." / "shared" / "peers";
}

std::string missing() {
    const fs::path p = peers();
    if (!fs::exists(p / "qemu_dos.sh") || !fs::exists(p / "qmon.py"))
        return "FreeDOS peer not found at " + p.string() + " (set VX_PEERS)";
    for (const char* tool : {"qemu-system-i386", "mcopy", "python3"})
        if (!have(tool)) return std::string(tool) + " is not installed (make deps)";
    return "";
}

// A case's name as one folder name (a parameterised case's has a slash).
std::string flat(std::string name) {
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

fs::path work_dir(const std::string& name) {
    // The process's own: test runs of other build trees on the same machine
    // run cases of the same names at the same time.
    const fs::path d = fs::temp_directory_path() / ("vx-qemu-" + std::to_string(::getuid())) /
                       (std::to_string(::getpid()) + "-" + flat(name));
    // Process numbers come round again, so a folder kept by an earlier failed run may have this
    // very name.
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

Tidy::~Tidy() {
    if (!::testing::Test::HasFailure()) {
        // With an error_code, remove_all reports a failed removal there instead of throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

// A file that cannot be opened reads as empty text; run relies on this when the peer left no
// run.txt or serial.log.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so a command started next finds
    // the whole file.
    std::ofstream(p, std::ios::binary) << bytes;
}

Result run(const Boot& b, const fs::path& out) {
    std::string cmd = quote((peers() / "qemu_dos.sh").string()) + " -o " + quote(out.string()) +
                      " -t " + std::to_string(b.timeout_s);
    for (const fs::path& d : b.dirs) cmd += " -d " + quote(d.string());
    if (!b.c_image.empty()) cmd += " -C " + quote(b.c_image.string());
    if (!b.config.empty()) cmd += " -c " + quote(b.config);
    if (!b.autoexec.empty()) cmd += " -a " + quote(b.autoexec);
    if (!b.quit) cmd += " -n";
    if (!b.floppy.empty()) cmd += " -A " + quote(b.floppy.string());
    fs::path keys;
    if (!b.keys.empty()) {
        // The script and the log lie beside the run's folder, for example install.keys and
        // install.log next to install. The shell opens the log before the peer starts, so the
        // parent folder must exist by then.
        keys = out.parent_path() / (out.filename().string() + ".keys");
        write_file(keys, b.keys);
        cmd += " -k " + quote(keys.string());
    }
    // The clean FreeDOS disk is built once; runs in parallel share it.
    cmd += " >" + quote(out.string() + ".log") + " 2>&1";
    // The exit code is not used: the outcome is read from run.txt, and without that file status
    // stays empty and differs from "quit(0)".
    std::system(cmd.c_str());
    Result r;
    r.out = out;
    const std::string how = read_file(out / "run.txt");
    const size_t at = how.find("status=");
    // The 7 is the length of "status=". In "status=quit(0) ..." the blank is at 14, so 14 - 0 - 7
    // = 7 characters are taken.
    if (at != std::string::npos) r.status = how.substr(at + 7, how.find(' ', at) - at - 7);
    r.console = transcript(read_file(out / "serial.log"));
    r.waited_out = fs::exists(out / "wait_timeout.txt");
    if (r.waited_out) r.screen_at_timeout = read_file(out / "wait_timeout.txt");
    return r;
}

std::string transcript(const std::string& serial) {
    // sgabios positions the cursor before every character; a line ends where
    // the text goes to another row or a line feed comes (at the bottom row the
    // screen scrolls, and the row number stays).
    std::vector<std::string> seen(1);
    // Both count from 1, as the escape sequences do; the index into a line is therefore col - 1.
    int row = 1, col = 1;
    for (size_t i = 0; i < serial.size(); ++i) {
        const char c = serial[i];
        if (c == '\x1b' && i + 1 < serial.size() && serial[i + 1] == '[') {
            size_t j = i + 2;
            // Starts with one zero so that a sequence without numbers, ESC [ H, still has args[0]
            // and means row 1, column 1. "5;12" gives 5 and 12.
            std::vector<int> args(1, 0);
            while (j < serial.size() &&
                   (std::isdigit(uint8_t(serial[j])) || serial[j] == ';' || serial[j] == '?')) {
                if (serial[j] == ';')
                    args.push_back(0);
                else if (serial[j] != '?')
                    args.back() = args.back() * 10 + (serial[j] - '0');
                ++j;
            }
            if (j >= serial.size()) break;
            if (serial[j] == 'H') {
                const int r = std::max(args[0], 1);
                // A move within the same row continues the line, so ESC[5;1H A ESC[5;2H B gives
                // "AB" and not two lines.
                if (r != row) seen.emplace_back();
                row = r;
                col = args.size() > 1 ? std::max(args[1], 1) : 1;
            }
            // Leaves i on the sequence's final letter, which the loop then steps over; sequences
            // other than H are dropped this way.
            i = j;
        } else if (c == '\r') {
            col = 1;
        } else if (c == '\n') {
            seen.emplace_back();
            // Held at 25: after a scroll the next position again names row 25, and a row of 26
            // here would start a second, empty line.
            row = std::min(row + 1, 25);
        } else if (uint8_t(c) >= 0x20) {
            std::string& line = seen.back();
            // Fills skipped columns with blanks: column 5 on an empty line makes it 5 long, and
            // the character goes to index 4.
            if (line.size() < size_t(col)) line.resize(size_t(col), ' ');
            line[size_t(col) - 1] = c;
            ++col;
        }
    }
    std::string text;
    for (std::string& line : seen) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        // Upper case makes names from the two sides match whatever case the host stored. Only
        // regular files are entered, so an empty folder never shows up as a difference.
        out[upper(fs::relative(e.path(), root).string())] = read_file(e.path());
    }
    return out;
}

// Expects names as tree gives them: upper case, with slashes. The three single files match in the
// root only; rfind with position 0 tests for a prefix.
bool freedos_file(const std::string& name) {
    return name == "KERNEL.SYS" || name == "COMMAND.COM" || name == "QUIT.COM" ||
           name.rfind("FDOS/", 0) == 0;
}

std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) out.push_back(name);
    // Changed contents were already listed by the first loop, so only names missing from a are
    // added and no name appears twice.
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out.push_back(name);
    return out;
}

void unpack(const fs::path& image, const fs::path& dir) {
    fs::create_directories(dir);
    const std::string cmd = "MTOOLS_SKIP_CHECK=1 mcopy -s -n -m -i " + quote(image.string()) +
                            " '::/*' " + quote(dir.string() + "/");
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("mcopy failed: " + cmd);
}

void stage(const fs::path& dir, const std::vector<std::string>& dos_names) {
    const fs::path from = fs::path(VX_BUILD_DIR) / "dos";
    fs::create_directories(dir);
    for (const std::string& name : dos_names) {
        std::string lower = name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        // The name needs a dot, else substr throws. VXINST.EXE is looked up as VXINST.exe and
        // copied under its full upper-case name.
        const size_t dot = lower.rfind('.');
        // vx_dos_binary names its output <NAME>.<ext>, the extension in lower case.
        fs::copy_file(from / (name.substr(0, dot) + lower.substr(dot)), dir / name,
                      fs::copy_options::overwrite_existing);
    }
}

// Joins the keys with commas and leaves them as written, disk changes and quoted texts included:
// the steps {"y", "Enter"} give "y,Enter".
std::string vxpc_keys(const std::vector<Step>& steps) {
    std::string s;
    for (const Step& st : steps)
        if (!st.peer_only)
            for (const std::string& k : st.keys) s += (s.empty() ? "" : ",") + k;
    return s;
}

std::string qmon_script(const std::vector<Step>& steps, const std::vector<fs::path>& disks) {
    std::string s = "keydelay 0.25\n";
    for (const Step& st : steps) {
        // A step without a text to wait for sends its keys straight after the previous ones.
        if (!st.wait.empty()) s += "wait " + st.wait + " 90\n";
        for (const std::string& k : st.keys) {
            // Must come before the general "disk:" case, where 0 - 1 would become a huge index and
            // disks.at would throw.
            if (k == "disk:0") {
                s += "eject floppy0\nsleep 3\n";
            } else if (k == "Ctrl-Break") {
                s += "key ctrl-pause\n";
            } else if (k.rfind("disk:", 0) == 0) {
                s += "change floppy0 " + disks.at(size_t(std::stoi(k.substr(5)) - 1)).string() +
                     "\n";
                // FreeDOS takes a disk read less than 2 s ago for unchanged.
                s += "sleep 3\n";
            } else if (k.size() > 2 && k.front() == '"') {
                // Drops the two quotes and types the rest as one text.
                s += "type " + k.substr(1, k.size() - 2) + "\n";
            } else if (k.size() == 1) {
                s += "key " + std::string(1, char(std::tolower(uint8_t(k[0])))) + "\n";
            } else {
                static const std::map<std::string, std::string> names = {
                    {"Space", "spc"}, {"Enter", "ret"}, {"Down", "down"},
                    {"Up", "up"},     {"Esc", "esc"},   {"Tab", "tab"},
                    {"F10", "f10"},   {"F1", "f1"},     {"Backspace", "backspace"}};
                // A key name not in the table throws here, so a misspelt step stops the test
                // instead of being left out of the script.
                s += "key " + names.at(k) + "\n";
            }
        }
    }
    return s;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays in the line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += text[i];
        }
    }
    // Keeps a last line without a line end, while a final LF adds no empty line: "a\n" and "a"
    // both give one line.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace qemu
