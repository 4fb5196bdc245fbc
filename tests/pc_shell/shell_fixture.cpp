/*
 * Builds a machine whose drives C: and D: are host folders under a temporary root, and lets a test
 * reach the same files from both sides. Files are written and read through host(), which turns a
 * DOS path into a host path, while run() and boot() act on the one machine made in SetUp. State
 * such as the current directory can therefore carry over from one call to the next within a test.
 */
#include "shell_fixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "apps/programs.h"
#include "pc/dos/program.h"
#include "pc/machine/ini.h"

namespace shell_test {

namespace fs = std::filesystem;

void ShellTest::SetUp() {
    // The process id keeps parallel test processes apart and the counter separates tests within
    // one process.
    static std::atomic<int> counter{0};
    apps::register_all();
    register_test_programs();
    root_ = fs::temp_directory_path() /
            ("vx_pc_shell_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "C");
    fs::create_directories(root_ / "D");
    // The extra text comes right after the PATH line, so it belongs to [environment] until it
    // opens a section of its own.
    const std::string ini = "[drives]\nC = " + (root_ / "C").string() +
                            "\nD = " + (root_ / "D").string() +
                            "\n[environment]\nPATH = C:\\BIN\n" + extra_ini();
    machine_ = std::make_unique<pc::Machine>(pc::Ini::parse(ini));
}

void ShellTest::TearDown() {
    machine_.reset();
    fs::remove_all(root_);
}

// "C:\DIR\NAME" becomes root_/C/DIR/NAME. Empty parts from doubled or trailing backslashes are
// skipped. The path must start with a drive letter and colon, and case is kept, so "c:" would name
// another folder on a case-sensitive host.
fs::path ShellTest::host(const std::string& dos_path) const {
    fs::path p = root_ / std::string(1, dos_path.at(0));
    std::string rest = dos_path.substr(2);
    size_t start = 0;
    while (start < rest.size()) {
        size_t stop = rest.find('\\', start);
        if (stop == std::string::npos) stop = rest.size();
        if (stop > start) p /= rest.substr(start, stop - start);
        start = stop + 1;
    }
    return p;
}

void ShellTest::write(const std::string& dos_path, const std::string& bytes) {
    write(dos_path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void ShellTest::write(const std::string& dos_path, const std::vector<uint8_t>& bytes) {
    const fs::path p = host(dos_path);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ShellTest::read(const std::string& dos_path) const {
    std::ifstream in(host(dos_path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ShellTest::exists(const std::string& dos_path) const { return fs::exists(host(dos_path)); }

void ShellTest::put_program(const std::string& dos_path, const std::string& tag) {
    write(dos_path, pc::make_exe(tag, {0xCD, 0x20}));
}

pc::RunResult ShellTest::run(const std::string& line, const std::string& keys) {
    pc::RunOptions opt;
    opt.keys = keys;
    return pc::run_headless_on(*machine_, line, opt);
}

pc::RunResult ShellTest::boot(const std::string& keys) {
    pc::RunOptions opt;
    opt.keys = keys;
    opt.boot = true;
    return pc::run_headless_on(*machine_, "", opt);
}

}  // namespace shell_test
