/*
 * Drives DOSBox through a shell script and hands results over as files on disk, with no state kept
 * in memory between calls. A caller fills a folder with built programs, then passes it with the
 * DOS commands to the script, which blocks until the session ends. The outputs are read back from
 * numbered text files in command order.
 */
#include "dosbox.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dosbox {

namespace {

// A quote inside the text closes the string, adds an escaped quote and reopens it: a'b becomes
// 'a'\''b'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that can't be opened gives an empty string, so a missing output looks like a silent
// command.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

bool available() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

void stage(const fs::path& dir, const std::vector<std::string>& dos_names) {
    const fs::path from = fs::path(VX_BUILD_DIR) / "dos";
    for (const std::string& name : dos_names) {
        std::string lower = name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Each name needs a dot, or the second substr below throws; CHILD.COM is taken from
        // CHILD.com.
        const size_t dot = lower.rfind('.');
        // vx_dos_binary names its output <NAME>.<ext>: the name as given, the extension in lower
        // case.
        const fs::path src = from / (name.substr(0, dot) + lower.substr(dot));
        fs::copy_file(src, dir / name, fs::copy_options::overwrite_existing);
    }
}

std::vector<std::string> run(const fs::path& dir, const std::vector<std::string>& commands,
                             int timeout_s) {
    const fs::path script = fs::path(VX_SOURCE_DIR) / "tests/dosbox/run_dosbox.sh";
    // Beside the program folder, not in it, so the outputs don't appear among its files.
    const fs::path outs = dir.parent_path() / (dir.filename().string() + ".out");
    fs::remove_all(outs);
    fs::create_directories(outs);
    std::string cmd = quote(script.string()) + " -t " + std::to_string(timeout_s) + " -o " +
                      quote(outs.string()) + " " + quote(dir.string());
    for (const std::string& c : commands) cmd += " " + quote(c);
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("DOSBox run failed: " + cmd);
    std::vector<std::string> out;
    for (size_t i = 1; i <= commands.size(); ++i)
        out.push_back(read_all(outs / (std::to_string(i) + ".txt")));
    fs::remove_all(outs);
    return out;
}

}  // namespace dosbox
