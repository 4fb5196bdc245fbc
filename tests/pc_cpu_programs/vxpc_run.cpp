/*
 * Runs the built vxpc through the host's shell in a private temporary folder and returns its exit
 * status and captured output. Programs are first staged on the folder that serves as drive C:,
 * then a command line runs, and redirected DOS output is read back from that drive. Every run
 * overwrites the same out.txt and err.txt, so one object cannot serve two runs at once.
 */
#include "vxpc_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vxrun {

namespace {

std::string quote(const std::string& s) {
    std::string q = "'";
    // Within single quotes the shell takes everything literally except the quote itself, so a
    // quote closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Pc::Pc() {
    char tmpl[] = "/tmp/vx_cpu_programs_XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot make a temporary folder");
    dir_ = tmpl;
    fs::create_directories(c());
}

Pc::~Pc() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void Pc::stage(const std::vector<std::string>& dos_names) const {
    const fs::path from = fs::path(VX_BUILD_DIR) / "dos";
    for (const std::string& name : dos_names) {
        // vx_dos_binary names its output <NAME>.<ext>, the extension in lower case.
        const size_t dot = name.rfind('.');
        // CHILD.COM is fetched as CHILD.com. A name must contain a dot: without one, substr
        // throws.
        std::string ext = name.substr(dot);
        for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        fs::copy_file(from / (name.substr(0, dot) + ext), c() / name,
                      fs::copy_options::overwrite_existing);
    }
}

Outcome Pc::run(const std::vector<std::string>& options, const std::string& command_line) const {
    std::string cmd =
        "cd " + quote(dir_.string()) + " && " + quote(std::string(VX_BUILD_DIR) + "/vxpc");
    for (const std::string& o : options) cmd += " " + quote(o);
    if (!command_line.empty()) cmd += " -- " + quote(command_line);
    cmd += " </dev/null >out.txt 2>err.txt";
    const int rc = std::system(cmd.c_str());
    return Outcome{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file(dir_ / "out.txt"),
                   read_file(dir_ / "err.txt")};
}

std::string Pc::run_to_file(const std::vector<std::string>& options, const std::string& command,
                            Outcome* o) const {
    // A file left by an earlier run would otherwise pass for this command's output when it writes
    // nothing.
    fs::remove(c() / "OUT.TXT");
    // No blank before ">": DOS would pass it on at the end of the tail.
    Outcome got = run(options, command + ">OUT.TXT");
    if (o) *o = got;
    return read_file(c() / "OUT.TXT");
}

}  // namespace vxrun
