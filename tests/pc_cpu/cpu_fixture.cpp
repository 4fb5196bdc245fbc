/*
 * Builds a throwaway host folder whose subfolder C is drive C: of a machine described by ini text,
 * places and reads files there, and runs command lines on that machine. SetUp keeps the ini text,
 * so a replacement machine gets the same folder and settings. One machine serves all runs between
 * SetUp and new_machine or TearDown.
 */
#include "cpu_fixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "apps/programs.h"
#include "pc/machine/ini.h"

namespace cpu_test {

namespace fs = std::filesystem;

void CpuTest::SetUp() {
    static std::atomic<int> counter{0};
    apps::register_all();
    // The process id separates test processes running at once, the counter the tests within one
    // process.
    root_ = fs::temp_directory_path() /
            ("vx_pc_cpu_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "C");
    ini_ = "[drives]\nC = " + (root_ / "C").string() + "\n" + extra_ini();
    machine_ = std::make_unique<pc::Machine>(pc::Ini::parse(ini_));
}

void CpuTest::new_machine() {
    // Assigning directly would construct the new machine while the old one still lives.
    machine_.reset();
    machine_ = std::make_unique<pc::Machine>(pc::Ini::parse(ini_));
}

void CpuTest::TearDown() {
    machine_.reset();
    fs::remove_all(root_);
}

void CpuTest::put(const std::string& file, const std::string& as_name) {
    const fs::path from = fs::path(VX_CPU_PROGRAMS) / file;
    ASSERT_TRUE(fs::exists(from)) << from;
    fs::copy_file(from, root_ / "C" / (as_name.empty() ? file : as_name),
                  fs::copy_options::overwrite_existing);
}

void CpuTest::write(const std::string& name, const std::string& bytes) {
    std::ofstream out(root_ / "C" / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string CpuTest::read(const std::string& name) const {
    std::ifstream in(root_ / "C" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

pc::RunResult CpuTest::run(const std::string& line, const pc::RunOptions& opt) {
    return pc::run_headless_on(*machine_, line, opt);
}

}  // namespace cpu_test
