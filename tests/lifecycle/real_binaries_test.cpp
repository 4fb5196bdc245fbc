// The demo disks and the demo C: that the lifecycle runs use carry the real
// DOS binaries: no file but the installer and the uninstaller has a tag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "demo_pc.h"
#include "journey.h"
#include "pc/dos/images.h"

namespace {

namespace fs = std::filesystem;

TEST(DemoDisks, OnlyTheInstallerAndTheUninstallerCarryATag) {
    const fs::path demo = fs::path(VX_BUILD_DIR) / "demo";
    // Both sets hold bare file names without their folder, so one tagged copy on either disk or in
    // c-seed marks the name as tagged.
    std::set<std::string> tagged, programs;
    for (const char* part : {"disk1", "disk2", "c-seed"}) {
        // Stops the test before the iterator would throw on a missing folder.
        ASSERT_TRUE(fs::is_directory(demo / part)) << part;
        for (const auto& e : fs::recursive_directory_iterator(demo / part)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            const std::string name = e.path().filename().string();
            if (pc::find_tag(bytes)) tagged.insert(name);
            // The last four characters serve as the extension, compared in upper case only. Names
            // of four characters or fewer count as having none.
            const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
            if (ext == ".EXE" || ext == ".COM" || ext == ".SYS") programs.insert(name);
        }
    }
    // Permits a tag on these two names but does not require one.
    for (const std::string& name : tagged)
        EXPECT_TRUE(name == "VXINST.EXE" || name == "UNINST.EXE") << name << " carries a tag";
    // Without the check that these programs were found, empty folders would pass the tag check
    // above.
    for (const char* name : {"VXPOINT.EXE", "VXPOINT2.EXE", "DEVICE.COM", "VXCDROM.SYS",
                             "KBOARD.SYS", "GBOARD.SYS", "TETRA-CD.SYS", "MSCDEX.EXE", "WIN.COM"}) {
        EXPECT_TRUE(programs.count(name)) << name << " is missing";
        EXPECT_FALSE(tagged.count(name)) << name << " carries a tag";
    }
}

// The real 32-bit installer pre-loads the enabler of its [LOAD] line through
// DEVICE.COM: with the memory a DOS loaded high leaves, the driver gets its
// block and its report lands in the work file. The keys end at the mode list,
// right after the pre-load, so the run stops before the work file is deleted.
TEST(RealInstaller, PreloadsTheEnablerThroughDeviceCom) {
    life::DemoPc pc;
    fs::copy_file(fs::path(VX_BUILD_DIR) / "dos32" / "VXINST.EXE", pc.disk1() / "VXINST.EXE",
                  fs::copy_options::overwrite_existing);
    const auto r = pc.run(life::INSTALLER, "e,Down,Down,Space,Down,Down,Down,F10");
    EXPECT_TRUE(r.keys_exhausted) << r.fault;
    const std::string work = pc.bytes_c("TEMP\\D001.$$$");
    EXPECT_EQ(work.find("Insufficient memory"), std::string::npos) << work;
    EXPECT_NE(work.find("VANTREX PC Card Point Enabler for  ATAPI-IDE Drives Rev:638"),
              std::string::npos)
        << work;
    EXPECT_NE(work.find("Initialization using VXPOINT.INI completed!"), std::string::npos) << work;
    EXPECT_NE(work.find("VXPCCARD  status 0100h  resident 0 bytes"), std::string::npos) << work;
}

}  // namespace
