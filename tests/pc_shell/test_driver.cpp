// Loading drivers as a DEVICE= line does: memory, request header, strategy
// call, status and break address; and DEVICE.COM, which does it on request.
#include "apps/programs.h"
#include "pc/dos/driver.h"
#include "pc/dos/kernel.h"
#include "pc/dos/program.h"
#include "shell_fixture.h"
#include "test_doubles.h"

namespace shell_test {
namespace {

// Builds small driver images on C:, loads them through pc::load_driver or DEVICE.COM, and checks
// both the returned DriverLoad and what the T-DRV test driver recorded. driver_seen() works in
// both directions: a test sets status and break_off before a load, and reads command, text, path
// and image_seg after it. The record is shared, so it has to be reset before calls are counted.
// Refused files must give an exact error text and leave the call count at zero.
class DriverTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The record outlives a single load, so without this reset the counts and answers of an
        // earlier test would carry over.
        driver_seen() = DriverSeen{};
        write("C:\\DRV\\TEST.SYS", pc::make_sys("T-DRV", "TESTDRV$"));
        for (const auto& image : apps::all_images()) {
            if (image.file_name == "DEVICE.COM") write("C:\\BIN\\DEVICE.COM", image.bytes);
        }
    }
    pc::DriverLoad load(const std::string& line, uint8_t command = 0) {
        return pc::load_driver(machine(), line, nullptr, command);
    }
};

// The line is typed with a lower-case file name and two blanks before the b. The driver must see
// that text unchanged with CR LF added, while the path it gets is in upper case.
TEST_F(DriverTest, InitSeesTheDeviceLineAndReturnsItsStatus) {
    driver_seen().status = 0x0100;
    const auto d = load("C:\\DRV\\test.sys /A  b");
    ASSERT_TRUE(d.loaded) << d.error;
    EXPECT_EQ(d.name, "TESTDRV$");
    EXPECT_EQ(d.status, 0x0100);
    EXPECT_EQ(d.resident_bytes, 0u);
    const auto& seen = driver_seen();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.command, 0);
    EXPECT_EQ(seen.length, 0x17);
    EXPECT_EQ(seen.text, "C:\\DRV\\test.sys /A  b\r\n");
    EXPECT_EQ(seen.path, "C:\\DRV\\TEST.SYS");
    EXPECT_EQ(pc::driver_report(d), "TESTDRV$  status 0100h  resident 0 bytes");
}

TEST_F(DriverTest, AnotherCommandCodeReachesTheDriver) {
    driver_seen().status = 0x8103;
    const auto d = load("C:\\DRV\\TEST.SYS", 5);
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(driver_seen().command, 5);
    EXPECT_EQ(d.status, 0x8103);
}

TEST_F(DriverTest, ResidentDriverKeepsItsMemory) {
    driver_seen().break_off = 0x0123;
    const auto first = load("C:\\DRV\\TEST.SYS");
    EXPECT_EQ(first.resident_bytes, 0x123u);
    const uint16_t first_seg = driver_seen().image_seg;
    EXPECT_EQ(first_seg, pc::Kernel::first_free);  // right above DOS's own data
    EXPECT_LT(first_seg, 0xA000);
    // A break offset of 0 keeps nothing, so the second and third loads share a segment. The 13h
    // comes from the first driver: 123h bytes are 12h full paragraphs and 3 bytes more, which take
    // up one further paragraph.
    driver_seen().break_off = 0;
    load("C:\\DRV\\TEST.SYS");
    EXPECT_EQ(driver_seen().image_seg, first_seg + 0x13);  // 123h bytes, whole paragraphs
    load("C:\\DRV\\TEST.SYS");
    EXPECT_EQ(driver_seen().image_seg, first_seg + 0x13);  // nothing kept, nothing moved
}

TEST_F(DriverTest, ExeDriverLoadsItsImageAfterTheHeader) {
    auto sys = pc::make_sys("T-DRV", "EXEDRV");
    // The whole SYS image becomes the load image of the EXE, so the device header is found behind
    // the EXE header and not at the start of the file.
    write("C:\\DRV\\TEST.EXE", pc::make_exe("T-DRV", sys));
    const auto d = load("C:\\DRV\\TEST.EXE /X");
    ASSERT_TRUE(d.loaded) << d.error;
    // The six letters are filled up to the eight of a device name, and the load result keeps the
    // two blanks.
    EXPECT_EQ(d.name, "EXEDRV  ");
    EXPECT_EQ(driver_seen().text, "C:\\DRV\\TEST.EXE /X\r\n");
}

TEST_F(DriverTest, FilesThatCannotBeLoaded) {
    auto nop_strategy = pc::make_sys("T-DRV", "BADSTRAT");
    // The strategy code of a make_sys image starts at 16h, so this changes its first byte, the one
    // the error text names.
    nop_strategy[0x16] = 0x90;
    auto wild_strategy = pc::make_sys("T-DRV", "FARAWAY");
    // Bytes 6 and 7 of a device header hold the strategy offset, low byte first. This makes it
    // FFF0h, far behind the end of the image.
    wild_strategy[6] = 0xF0;
    wild_strategy[7] = 0xFF;
    write("C:\\DRV\\NOP.SYS", nop_strategy);
    write("C:\\DRV\\WILD.SYS", wild_strategy);
    // A well-formed EXE whose tag belongs to a program, which must give a different message from
    // the three bytes of TINY.SYS.
    write("C:\\DRV\\PROG.SYS", pc::make_exe("T-ARGS", std::vector<uint8_t>(32, 0)));
    write("C:\\DRV\\TINY.SYS", std::vector<uint8_t>{1, 2, 3});
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"C:\\VX\\X.SYS", "Driver file not found: C:\\VX\\X.SYS"},
        {"  ", "No driver file named in the DEVICE line"},
        {"C:\\DRV\\NOP.SYS", "Unsupported strategy routine (byte 90h at 0016h): C:\\DRV\\NOP.SYS"},
        {"C:\\DRV\\WILD.SYS", "Strategy routine runs past the driver image: C:\\DRV\\WILD.SYS"},
        {"C:\\DRV\\PROG.SYS", "Not a known device driver: C:\\DRV\\PROG.SYS"},
        {"C:\\DRV\\TINY.SYS", "Not a device driver: C:\\DRV\\TINY.SYS"},
    };
    for (const auto& c : cases) {
        const auto d = load(c.line);
        EXPECT_FALSE(d.loaded) << c.line;
        EXPECT_EQ(d.error, c.error) << c.line;
        EXPECT_EQ(pc::driver_report(d), c.error) << c.line;
    }
    EXPECT_EQ(driver_seen().calls, 0);
}

TEST_F(DriverTest, StrategyRoutineForms) {
    struct Case {
        std::vector<uint8_t> code;
        const char* error;  // "" when the driver is served
    };
    // The two accepted forms hold the same two five-byte groups in either order and end in CB or
    // C3. The error names the byte where matching stopped: 0017h when the second byte of a group
    // is at fault, but 0016h when the group itself is cut short. A complete group with nothing
    // after it counts as running past the image.
    const Case cases[] = {
        {{0x2E, 0x89, 0x1E, 0x12, 0x00, 0x2E, 0x8C, 0x06, 0x14, 0x00, 0xCB}, ""},
        {{0x2E, 0x8C, 0x06, 0x14, 0x00, 0x2E, 0x89, 0x1E, 0x12, 0x00, 0xC3}, ""},
        {{0x89, 0x1E, 0x12, 0x00, 0xCB}, "Unsupported strategy routine (byte 89h at 0016h)"},
        {{0x2E, 0x89, 0x0E, 0x12, 0x00, 0xCB}, "Unsupported strategy routine (byte 89h at 0017h)"},
        {{0x2E, 0x89, 0x1E}, "Unsupported strategy routine (byte 2Eh at 0016h)"},
        {{0x2E, 0x89, 0x1E, 0x12, 0x00}, "Strategy routine runs past the driver image"},
    };
    for (const auto& c : cases) {
        // An EXE around the header and the code alone, so the image ends with the code.
        auto image = pc::make_sys("T-DRV", "FORMS");
        // What is left is the header alone, so the first byte of c.code lands at 16h, where the
        // strategy offset points.
        image.resize(0x16);
        image.insert(image.end(), c.code.begin(), c.code.end());
        write("C:\\DRV\\FORMS.EXE", pc::make_exe("T-DRV", image));
        // Accepted forms raise the call count, so the check for zero calls in a later case needs a
        // new record.
        driver_seen() = DriverSeen{};
        const auto d = load("C:\\DRV\\FORMS.EXE");
        if (*c.error == '\0') {
            EXPECT_TRUE(d.loaded) << d.error;
            EXPECT_EQ(driver_seen().length, 0x17);
        } else {
            EXPECT_FALSE(d.loaded);
            EXPECT_EQ(d.error, std::string(c.error) + ": C:\\DRV\\FORMS.EXE");
            EXPECT_EQ(driver_seen().calls, 0);
        }
    }
}

TEST_F(DriverTest, DeviceComAppendsDriverOutputAndReport) {
    run("echo start >C:\\LOG.TXT");
    run("DEVICE.COM C:\\DRV\\TEST.SYS /SA /I >>C:\\LOG.TXT");
    // The blank before >> stays in the tail when the redirection is taken out, and so it reaches
    // the driver.
    EXPECT_EQ(driver_seen().text, "C:\\DRV\\TEST.SYS /SA /I \r\n");
    run("DEVICE.COM C:\\VX\\NONE.SYS >>C:\\LOG.TXT");
    // The order matters: what the driver prints while loading comes first, then the report on it.
    // The failed second run appends its error to the same file, so both kinds of output obey the
    // redirection.
    EXPECT_EQ(read("C:\\LOG.TXT"),
              "start \r\ntest driver here\r\nTESTDRV$  status 0100h  resident 0 bytes\r\n"
              "Driver file not found: C:\\VX\\NONE.SYS\r\n");
}

TEST_F(DriverTest, DeviceComWithoutArgumentsExplains) {
    auto r = run("DEVICE.COM");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("DEVICE [drive:][path]filename [parameters]"), std::string::npos);
}

}  // namespace
}  // namespace shell_test
