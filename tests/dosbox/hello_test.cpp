// The DOS build's start-up, tail split, printf and driver frame, run in DOSBox:
// a COM, an EXE, and a driver loaded by the kit's DEVICE.COM.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"

namespace fs = std::filesystem;

namespace {

// The fixture stages the HELLO builds and DEVICE.COM in a fresh host directory named after the
// process, and removes it afterwards. The test sends its command lines to one DOSBox session and
// compares the outputs whole, by position, so a command added in the middle shifts the indexes
// after it.
class DosBoxHello : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
        dir_ = fs::temp_directory_path() / ("vx_dosbox_hello_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        dosbox::stage(dir_, {"HELLO.COM", "HELLOEXE.EXE", "HELLOSYS.SYS", "DEVICE.COM"});
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(DosBoxHello, ProgramsAndDriverRunTheirOwnCode) {
    const auto out =
        dosbox::run(dir_, {"HELLO.COM a \"b c\"", "HELLOEXE.EXE x", "DEVICE.COM HELLOSYS.SYS /A b",
                           "DEVICE.COM HELLOEXE.EXE", "DEVICE.COM NOPE.SYS", "DEVICE.COM"});
    // The quoted pair is one argument, hence 2 args and not 3.
    EXPECT_EQ(out[0], "Hello from COM (2 args)\r\narg 1: [a] 1A2B\r\narg 2: [b c] 3456\r\n");
    EXPECT_EQ(out[1], "Hello from EXE (1 args)\r\narg 1: [x] 1A2B\r\n");
    // DEVICE.COM's report follows the driver's own output, with the name padded to eight
    // characters and two blanks after it.
    EXPECT_EQ(out[2],
              "Hello from SYS (2 args)\r\narg 1: [/A]\r\narg 2: [b]\r\n"
              "HELLO$    status 0100h  resident 0 bytes\r\n");
    EXPECT_EQ(out[3], "Not a device driver: C:\\HELLOEXE.EXE\r\n");
    EXPECT_EQ(out[4], "Driver file not found: C:\\NOPE.SYS\r\n");
    EXPECT_EQ(out[5],
              "Loads a device driver as a DEVICE= line of CONFIG.SYS does.\r\n\r\n"
              "DEVICE [drive:][path]filename [parameters]\r\n");
}

}  // namespace
