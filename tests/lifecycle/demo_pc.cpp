/*
 * Gives a test its own PC made of folders: copies of the two demo disks and of the seed for C:,
 * with a machine configuration that points at them. Each run or boot goes through pc::run_headless
 * with that configuration, so what one run leaves on C: is there for the next on the same object.
 * The file helpers look at the same folder from the host, and a second copy of the seed keeps the
 * starting state for comparison.
 */
#include "demo_pc.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../support/dos_text.h"
#include "apps/programs.h"
#include "pc/machine/machine.h"

namespace fs = std::filesystem;

namespace life {

namespace {

using vxsupport::host_path;

std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A file that can't be opened gives an empty string, just as an empty file does. Two missing files
// therefore compare as equal, so check with exists_c first where that matters.
std::string read_host(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorting makes two listings comparable, since the directory iterator promises no order. A file
// sub/a.txt becomes SUB\A.TXT; a missing folder gives an empty list.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string n = fs::relative(e.path(), dir).string();
        std::replace(n.begin(), n.end(), '/', '\\');
        names.push_back(upper(n));
    }
    std::sort(names.begin(), names.end());
    return names;
}

fs::path demo_dir() {
    fs::path demo = fs::path(VX_BUILD_DIR) / "demo";
    for (const char* part : {"disk1", "disk2", "c-seed"})
        if (!fs::is_directory(demo / part))
            throw std::runtime_error("the demo disks are not laid out in " + demo.string() +
                                     " (build the target demo_disks)");
    return demo;
}

}  // namespace

DemoPc::DemoPc() {
    apps::register_all();
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, the counter the objects
    // within one of them.
    root_ = fs::temp_directory_path() /
            ("vx-life-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id has to go, because fs::copy without an
    // overwrite option fails on files that exist.
    fs::remove_all(root_);
    fs::create_directories(root_);
    const fs::path demo = demo_dir();
    disk1_ = root_ / "disk1";
    disk2_ = root_ / "disk2";
    c_ = root_ / "C";
    seed_ = root_ / "seed";
    fs::copy(demo / "disk1", disk1_, fs::copy_options::recursive);
    fs::copy(demo / "disk2", disk2_, fs::copy_options::recursive);
    fs::copy(demo / "c-seed", c_, fs::copy_options::recursive);
    // This copy isn't named in the machine configuration; only the seed_ readers use it.
    fs::copy(demo / "c-seed", seed_, fs::copy_options::recursive);
    ini_ = pc::demo_machine_ini(disk1_.string() + ";" + disk2_.string(), c_.string());
}

DemoPc::~DemoPc() {
    std::error_code ec;
    // The error_code form doesn't throw on a failed removal; an exception leaving a destructor
    // would end the whole test program.
    fs::remove_all(root_, ec);
}

// Acts on the runs and boots that follow, as each takes ini_ at its call.
void DemoPc::set(const std::string& section, const std::string& key, const std::string& value) {
    ini_.set(section, key, value);
}

pc::RunResult DemoPc::run(const std::string& command, const std::string& keys,
                          const std::string& cd) const {
    pc::RunOptions opt;
    opt.keys = keys;
    opt.cd = cd;
    return pc::run_headless(ini_, command, opt);
}

pc::RunResult DemoPc::boot(const std::string& keys) const {
    pc::RunOptions opt;
    opt.boot = true;
    opt.keys = keys;
    return pc::run_headless(ini_, "", opt);
}

pc::RunResult DemoPc::boot_then_prompt(const std::string& keys) const {
    pc::RunOptions opt;
    opt.boot = true;
    opt.prompt_after_boot = true;
    opt.keys = keys;
    return pc::run_headless(ini_, "", opt);
}

pc::RunResult DemoPc::uninstall(const std::string& keys, const std::string& directory) const {
    return run("UNINST.EXE", keys, directory);
}

bool DemoPc::exists_c(const std::string& name) const { return fs::exists(host_path(c_, name)); }

std::string DemoPc::bytes_c(const std::string& name) const {
    return read_host(host_path(c_, name));
}

std::vector<std::string> DemoPc::lines_c(const std::string& name) const {
    return dos_lines(pc::cp437_to_utf8(bytes_c(name)));
}

std::vector<std::string> DemoPc::files_c(const std::string& folder) const {
    return listing(host_path(c_, folder));
}

std::vector<std::string> DemoPc::seed_files(const std::string& folder) const {
    return listing(host_path(seed_, folder));
}

std::string DemoPc::seed_bytes(const std::string& name) const {
    return read_host(host_path(seed_, name));
}

std::vector<std::string> DemoPc::seed_lines(const std::string& name) const {
    return dos_lines(seed_bytes(name));
}

// Replaces the whole file, and the last line gets its CR LF too. Binary mode keeps the host from
// translating line ends.
void DemoPc::write_c(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(host_path(c_, name), std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
}

// Rows are searched one by one, so a text that wraps onto the next row isn't found.
bool on_screen(const pc::RunResult& r, const std::string& text) {
    return std::any_of(r.screen.begin(), r.screen.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

std::string screen_text(const pc::RunResult& r) {
    std::string s;
    for (const auto& row : r.screen) s += row + "\n";
    return s;
}

// A closing CR LF adds no empty line: "A\r\nB\r\n" is cut at 1 and 4, start then reaches the size
// 6, and the result is A and B. Text after the last CR LF is kept as a line of its own.
std::vector<std::string> dos_lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(bytes.substr(start));
            break;
        }
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

bool crlf_only(const std::string& bytes) { return vxsupport::crlf_only(bytes); }

}  // namespace life
