// The real enabler in DOSBox, a PC without a socket controller (every port
// reads FFh): both builds print their banner, the help for /?, and end with
// the failure lines, in program mode and as a driver under DEVICE.COM.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"

namespace fs = std::filesystem;

namespace {

const char RULE[] = "------------------------------------------------------------";

std::string banner(const char* rev) {
    return std::string("\r\n") + RULE +
           "\r\nVANTREX PC Card Point Enabler for  ATAPI-IDE Drives Rev:" + rev +
           "\r\n(C) Copyright VANTREX. All rights reserved.\r\n\r\n";
}

const std::string FAILED = std::string("\r\nPCCARD not initialized!!!\r\n\r\n") + RULE + "\r\n";

// One DOSBox session for all runs (each run ends with the 2-second pause).
TEST(DosBoxEnabler, BannerHelpAndFailureEndingInBothModes) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    const fs::path dir =
        fs::temp_directory_path() / ("vx_dosbox_enabler_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dosbox::stage(dir, {"VXPOINT.EXE", "VXPOINT2.EXE", "DEVICE.COM"});
    const auto out = dosbox::run(dir,
                                 {"VXPOINT.EXE", "VXPOINT2.EXE /?", "DEVICE.COM VXPOINT.EXE /SA",
                                  "VXPOINT.EXE /X", "VXPOINT2.EXE /SB"},
                                 60);
    fs::remove_all(dir);

    // The default run finds no card in either socket.
    EXPECT_EQ(out[0], banner("638") +
                          "WARNING: Ini-File \"C:\\VXPOINT.INI\" not found!\r\n"
                          "         Using defaults!\r\n"
                          " ERROR: The PC Card in socket A is no VANTREX PC Card!\r\n"
                          " ERROR: The PC Card in socket B is no VANTREX PC Card!\r\n" +
                          FAILED);
    // The earlier build's help.
    const std::string& help = out[1];
    EXPECT_EQ(help.substr(0, banner("616").size()), banner("616"));
    EXPECT_NE(help.find("Following options are allowed:\r\n"), std::string::npos);
    EXPECT_NE(help.find("Default ini-file is - C:\\VXPOINT2.INI\r\n"), std::string::npos);
    // Driver mode: the settings file name of driver mode, then DEVICE's report.
    EXPECT_EQ(out[2], banner("638") +
                          "WARNING: Ini-File \"VXPOINT.INI\" not found!\r\n"
                          "         Using defaults!\r\n"
                          " ERROR: The PC Card in socket A is no VANTREX PC Card!\r\n" +
                          FAILED + "VXPCCARD  status 810Ch  resident 0 bytes\r\n");
    for (size_t i : {1, 3, 4}) {
        ASSERT_GE(out[i].size(), FAILED.size()) << i;
        EXPECT_EQ(out[i].substr(out[i].size() - FAILED.size()), FAILED) << i;
    }
}

}  // namespace
