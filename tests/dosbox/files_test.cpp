// The int 21h file test program in DOSBox: the output vxpc must match.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../support/dos_text.h"
#include "dosbox.h"
#include "expected.h"

namespace fs = std::filesystem;

namespace {

TEST(DosBoxFiles, FileServicesAsDosGivesThem) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    fs::path dir = fs::temp_directory_path() / ("vx_dosbox_files_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dosbox::stage(dir, {"FILES.COM"});
    const auto out = dosbox::run(dir, {"FILES.COM"});
    fs::remove_all(dir);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], vxsupport::dos_text(expected::kFiles));
}

}  // namespace
