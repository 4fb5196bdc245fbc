// DOS device names on the command line: COPY and redirection to NUL, PRN and
// the printer ports, and host files that other names share.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "pc/bus/bus.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

class DeviceTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        write("C:\\FILE.TXT", "line one\r\n");
    }
};

TEST_F(DeviceTest, CopyToADeviceWithOrWithoutColon) {
    for (const char* target : {"NUL", "NUL:", "nul:", "PRN:", "LPT1", "AUX:", "COM2", "CLOCK$"}) {
        auto r = run(std::string("copy C:\\FILE.TXT ") + target);
        EXPECT_EQ(r.status, 0) << target;
        EXPECT_EQ(r.out, "        1 file(s) copied\n") << target;
    }
    EXPECT_EQ(run("copy C:\\*.TXT NUL:").status, 0);
    EXPECT_EQ(run("echo gone >PRN").status, 0);
    // Nothing landed on the drive under a device's name.
    EXPECT_FALSE(exists("C:\\NUL"));
    EXPECT_FALSE(exists("C:\\PRN"));
    EXPECT_FALSE(exists("C:\\LPT1"));
    EXPECT_FALSE(exists("C:\\NUL.TXT"));
    EXPECT_EQ(read("C:\\FILE.TXT"), "line one\r\n");
}

TEST_F(DeviceTest, AppendToAHardLinkLeavesTheOtherNameAlone) {
    write("D:\\OUTSIDE.TXT", "keep\r\n");
    ASSERT_EQ(link(host("D:\\OUTSIDE.TXT").c_str(), host("C:\\HARD.TXT").c_str()), 0);
    EXPECT_EQ(run("echo x>>C:\\HARD.TXT").status, 0);
    EXPECT_EQ(read("D:\\OUTSIDE.TXT"), "keep\r\n");
    EXPECT_EQ(read("C:\\HARD.TXT"), "keep\r\nx\r\n");
}

// A PC whose BIOS lists a printer at 378h (and nothing as LPT2).
class PrinterTest : public DeviceTest {
  protected:
    std::string extra_ini() const override { return "[lpt]\nbios = 378\n"; }

    // The bytes the printer port took: the data latched at each STROBE pulse.
    std::string printed(const std::string& line) {
        std::string out;
        uint8_t data = 0;
        auto watch = machine().bus().observe_ports([&](bool is_write, uint16_t port, uint8_t v) {
            if (!is_write) return;
            if (port == 0x378) data = v;
            if (port == 0x37A && (v & 0x01)) out += char(data);
        });
        last = run(line);
        return out;
    }
    pc::RunResult last;
};

TEST_F(PrinterTest, PrnAndLpt1GoToThePrinterPort) {
    EXPECT_EQ(printed("copy C:\\FILE.TXT PRN"), "line one\r\n");
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(printed("echo hello>LPT1:"), "hello\r\n");
    EXPECT_EQ(printed("type C:\\FILE.TXT > C:\\SUB\\..\\prn.out"), "line one\r\n");
    // LPT2 has no port in the BIOS list: its bytes are swallowed.
    EXPECT_EQ(printed("echo lost >LPT2"), "");
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(printed("echo lost >NUL"), "");
}

}  // namespace
}  // namespace shell_test
