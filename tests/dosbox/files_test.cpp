// The int 21h file test program in DOSBox: the output vxpc must match.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dosbox.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFilesOutput =
    "via 09h\r\nvia 40h\r\n"
    "create ok\r\nwrote 20\r\n"
    "read 20: line one\r\nline two\r\n"
    "seek 5\r\nat 5: one\r\n"
    "write on read-only handle: -1\r\n"
    "found FILES.TXT 20 attr 20\r\n"
    "find ends with 18\r\n"
    "bad path: carry 1 code 3\r\n"
    "open missing: carry 1 code 2\r\n"
    "delete: carry 0\r\n"
    "after delete: code 18\r\n";

TEST(DosBoxFiles, FileServicesAsDosGivesThem) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    fs::path dir = fs::temp_directory_path() / ("vx_dosbox_files_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dosbox::stage(dir, {"FILES.COM"});
    const auto out = dosbox::run(dir, {"FILES.COM"});
    fs::remove_all(dir);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], kFilesOutput);
}

}  // namespace
