// The demo distribution's drivers and the demo C:'s stand-ins as real
// binaries in DOSBox, a PC without a CD board or a card drive: each driver
// searches, says that nothing answers and stays out of memory; the board
// driver's calibration runs on the timer interrupt it hooks and unhooks.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"

namespace fs = std::filesystem;

namespace {

TEST(DosBoxDemoPrograms, DriversFindNothingAndStandInsNameThemselves) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    const fs::path dir =
        fs::temp_directory_path() / ("vx_dosbox_demo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dosbox::stage(
        dir, {"KBOARD.SYS", "GBOARD.SYS", "VXCDROM.SYS", "MSCDEX.EXE", "WIN.COM", "DEVICE.COM"});
    const auto out = dosbox::run(
        dir,
        {"DEVICE.COM KBOARD.SYS", "DEVICE.COM GBOARD.SYS", "DEVICE.COM VXCDROM.SYS /D:MSCD001",
         "MSCDEX.EXE /D:MSCD001 /L:E", "MSCDEX.EXE", "WIN.COM", "DEVICE.COM KBOARD.SYS"},
        60);
    fs::remove_all(dir);
    EXPECT_EQ(out[0],
              "KBOARD: VANTREX CD board driver (identification board)\r\n"
              "no CD board answers\r\nKBOARD$   status 810Ch  resident 0 bytes\r\n");
    EXPECT_EQ(out[1],
              "GBOARD: VANTREX CD board driver (logic board)\r\n"
              "no CD board answers\r\nGBOARD$   status 810Ch  resident 0 bytes\r\n");
    EXPECT_EQ(out[2],
              "VANTREX ATAPI CD-ROM driver (demo)\r\n"
              "VXCDROM: no ATAPI drive answers at 0170h, 01F0h, 01E8h or 0168h - driver not "
              "installed\r\n"
              "MSCD001   status 810Ch  resident 0 bytes\r\n");
    // DOSBox's DOS has CD-ROM extensions of its own, which do not take the
    // stand-in's command line: it says so.
    const char* const no_extensions =
        "MSCDEX stand-in of the demo PC: this DOS does not offer its CD-ROM extensions here; "
        "run your own MSCDEX\r\n";
    EXPECT_EQ(out[3], no_extensions);
    EXPECT_EQ(out[4], no_extensions);
    EXPECT_EQ(out[5], "WIN.COM stand-in: this demo PC has no Windows to start.\r\n");
    // The timer vector was put back: the machine still runs a driver after GBOARD.
    EXPECT_EQ(out[6], out[0]);
}

}  // namespace
