// Booting: which CONFIG.SYS lines load drivers, what the user sees, AUTOEXEC.BAT.
#include "pc/dos/config.h"
#include "pc/dos/program.h"
#include "shell_fixture.h"
#include "test_doubles.h"

namespace shell_test {
namespace {

using Lines = std::vector<std::string>;

// A CONFIG.SYS text and the driver lines expected from it, each reduced to what follows the "=":
// the path and its arguments.
struct ConfigCase {
    const char* name;
    const char* text;
    Lines lines;
};

class ConfigLinesTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigLinesTest, PicksTheLinesDosProcesses) {
    EXPECT_EQ(pc::config_device_lines(GetParam().text), GetParam().lines);
}

// Case and blanks around "=" do not matter, switches of DEVICEHIGH before the path are dropped,
// and trailing blanks are kept. With a menu, the lines before the first block, the default block
// and [COMMON] count: "plain,10" picks [PLAIN], so CD.SYS is left out. The Ctrl-Z literal is split
// because "\x1A" followed directly by "D" would be read as one longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Config, ConfigLinesTest,
    ::testing::Values(
        ConfigCase{"Forms",
                   "DEVICE=C:\\A.SYS /X\r\n  device = C:\\B.SYS\r\nDevice\t=\tC:\\C.SYS a  b \r\n"
                   "DEVICEHIGH=C:\\D.SYS\r\ndevicehigh /L:1,12048 =C:\\E.SYS /Y\r\n"
                   "DEVICEHIGH=/L:2 C:\\F.SYS\r\nDEVICE?=C:\\G.SYS\r\n",
                   {"C:\\A.SYS /X", "C:\\B.SYS", "C:\\C.SYS a  b ", "C:\\D.SYS", "C:\\E.SYS /Y",
                    "C:\\F.SYS", "C:\\G.SYS"}},
        ConfigCase{"OtherLines",
                   "FILES=30\nREM DEVICE=C:\\NO.SYS\n;DEVICE=C:\\NO.SYS\nDEVICES=C:\\NO.SYS\n"
                   "DEVICE=\nDEVICE C:\\NO.SYS\nDOS=HIGH\nDEVICE=C:\\YES.SYS\n",
                   {"C:\\YES.SYS"}},
        ConfigCase{"CtrlZEndsTheFile",
                   "DEVICE=C:\\A.SYS\r\n\x1A"
                   "DEVICE=C:\\B.SYS\r\n",
                   {"C:\\A.SYS"}},
        ConfigCase{"LastLineWithoutLineEnd", "DEVICE=C:\\A.SYS", {"C:\\A.SYS"}},
        ConfigCase{"MenuTakesCommonAndTheDefaultBlock",
                   "DEVICE=C:\\TOP.SYS\r\n[MENU]\r\nMENUITEM=CD, With CD-ROM\r\nMENUITEM=PLAIN\r\n"
                   "MENUDEFAULT=plain,10\r\n[CD]\r\nDEVICE=C:\\CD.SYS\r\n[PLAIN]\r\n"
                   "DEVICE=C:\\PLAIN.SYS\r\n[COMMON]\r\nDEVICE=C:\\VX\\VXPOINT.EXE /SA\r\n",
                   {"C:\\TOP.SYS", "C:\\PLAIN.SYS", "C:\\VX\\VXPOINT.EXE /SA"}},
        ConfigCase{"MenuWithoutDefaultTakesTheFirstItem",
                   "[menu]\nmenuitem=cd\nmenuitem=plain\n[cd]\ndevice=C:\\CD.SYS\n[plain]\n"
                   "device=C:\\PLAIN.SYS\n[common]\n",
                   {"C:\\CD.SYS"}},
        ConfigCase{"BlocksWithoutMenuAreAllRead",
                   "[COMMON]\nDEVICE=C:\\A.SYS\n[OTHER]\nDEVICE=C:\\B.SYS\n",
                   {"C:\\A.SYS", "C:\\B.SYS"}}),
    [](const auto& info) { return std::string(info.param.name); });

class BootTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The record of what the driver saw is shared between tests, so it is cleared before each
        // one.
        driver_seen() = DriverSeen{};
        write("C:\\DRV\\TEST.SYS", pc::make_sys("T-DRV", "TESTDRV$"));
    }
};

TEST_F(BootTest, LoadsDriversThenRunsAutoexec) {
    write("C:\\CONFIG.SYS",
          "FILES=30\r\ndevice = C:\\DRV\\TEST.SYS /A\r\nDEVICE=C:\\DRV\\MISSING.SYS\r\n");
    write("C:\\AUTOEXEC.BAT", "@ECHO OFF\r\ncd >C:\\WHERE.TXT\r\nECHO booted\r\n");
    std::filesystem::create_directories(host("D:\\WORK"));
    // These two runs leave the machine in D:\WORK. Booting must go back to the root of C:, which
    // AUTOEXEC.BAT records in WHERE.TXT.
    run("D:");
    run("cd D:\\WORK");
    auto r = boot();
    EXPECT_EQ(r.status, 0);
    // The missing driver is reported, but the boot goes on to AUTOEXEC.BAT and still ends with
    // status 0.
    EXPECT_EQ(r.out,
              "test driver here\nTESTDRV$  status 0100h  resident 0 bytes\n"
              "Driver file not found: C:\\DRV\\MISSING.SYS\nbooted\n");
    // The driver gets its path and arguments as they stand after the "=", closed by CR LF.
    EXPECT_EQ(driver_seen().text, "C:\\DRV\\TEST.SYS /A\r\n");
    EXPECT_EQ(read("C:\\WHERE.TXT"), "C:\\\r\n");
}

TEST_F(BootTest, WithoutStartupFilesNothingHappens) {
    auto r = boot();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(BootTest, AutoexecEchoesWhenEchoIsOn) {
    write("C:\\AUTOEXEC.BAT", "PATH C:\\DOS\r\nver\r\n");
    // ECHO is on at the start, so both lines appear after a prompt. The empty line before the
    // version text comes from VER itself.
    EXPECT_EQ(boot().out, "\nC:\\>PATH C:\\DOS\n\nC:\\>ver\n\nMS-DOS Version 6.22\n");
}

}  // namespace
}  // namespace shell_test
