// The real enabler in DOSBox, a PC without a socket controller (every port
// reads FFh): both builds print their banner, the help for /?, and end with
// the failure lines, in program mode and as a driver under DEVICE.COM.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "dosbox.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"

namespace fs = std::filesystem;

namespace {

const char RULE[] = "------------------------------------------------------------";

std::string banner(const char* rev) {
    return std::string("\r\n") + RULE +
           "\r\nVANTREX PC Card Point Enabler for  ATAPI-IDE Drives Rev:" + rev +
           "\r\n(C) Copyright VANTREX. All rights reserved.\r\n\r\n";
}

// The host shows line ends as LF alone.
std::string lf(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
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
    const std::vector<std::string> commands = {
        "VXPOINT.EXE",    "VXPOINT2.EXE /?",  "DEVICE.COM VXPOINT.EXE /SA",
        "VXPOINT.EXE /X", "VXPOINT2.EXE /SB", "VXPOINT2.EXE"};
    const auto out = dosbox::run(dir, commands, 60);
    ASSERT_EQ(out.size(), commands.size());
    // The same runs on a vxpc machine without a socket controller print the same.
    for (size_t i = 0; i < commands.size(); ++i) {
        pc::RunOptions opt;
        opt.cd = "C:\\";
        const auto r = pc::run_headless(
            pc::Ini::parse("[drives]\nC = " + dir.string() + "\n[pcic]\nbase = none\n"),
            commands[i], opt);
        EXPECT_EQ(r.fault, "") << commands[i];
        EXPECT_EQ(r.out, lf(out[i])) << commands[i];
    }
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

namespace {

// Driver mode under a DEVICE.COM that fills the driver's memory and reads it
// back: the interrupt routine's "DrvStack" area stays within its 1024 bytes and
// the logic's stack at the top of the segment within its 4096.
TEST(DosBoxEnabler, DriverModeStacksStayInTheirAreas) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    const fs::path dir =
        fs::temp_directory_path() / ("vx_dosbox_stacks_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dosbox::stage(dir, {"VXPOINT.EXE", "VXPOINT2.EXE", "DEVPROBE.COM"});
    const std::vector<std::string> runs = {"DEVPROBE.COM VXPOINT.EXE /SA /I",
                                           "DEVPROBE.COM VXPOINT2.EXE /SB /?",
                                           "DEVPROBE.COM VXPOINT.EXE /FNONE.INI /P170 /AD4 /I"};
    const auto out = dosbox::run(dir, runs, 60);
    fs::remove_all(dir);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i]);
        const size_t at = out[i].find("DrvStack used: ");
        ASSERT_NE(at, std::string::npos) << out[i];
        unsigned drv = 0, top = 0;
        ASSERT_EQ(std::sscanf(out[i].c_str() + at,
                              "DrvStack used: %u bytes; top stack used: %u bytes", &drv, &top),
                  2);
        EXPECT_LE(drv, 1024u);
        EXPECT_GT(top, 0u);  // the logic ran on the top stack
        EXPECT_LE(top, 4096u);
    }
}

}  // namespace
