// The board drivers of the distribution, loaded by DEVICE.COM and at boot:
// each says whether its board answers on a printer port.
#include <gtest/gtest.h>

#include <ostream>

#include "rig.h"

namespace {

using hwtest::Rig;

constexpr const char* kFound = "VANTREX CD board found at port ";
constexpr const char* kNone = "no CD board answers";

struct DriverCase {
    const char* name;
    const char* driver;
    const char* lpt;
    const char* says;  // the driver's verdict line
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

class BoardDriver : public ::testing::TestWithParam<DriverCase> {};

TEST_P(BoardDriver, SaysWhatAnswersOnThePrinterPorts) {
    const DriverCase& c = GetParam();
    Rig rig;
    rig.lpt = c.lpt;
    auto r = rig.command(std::string("DEVICE.COM A:\\") + c.driver);
    EXPECT_NE(r.out.find(std::string(c.says) + "\n"), std::string::npos) << r.out;
}

const std::string kAt378 = std::string(kFound) + "0378h";

INSTANTIATE_TEST_SUITE_P(
    Drivers, BoardDriver,
    ::testing::Values(DriverCase{"KboardFindsTheIdentificationBoard", "KBOARD.SYS",
                                 "bios = 378\n378 = cdboard-id\n", kAt378.c_str()},
                      DriverCase{"KboardOnAnExtraBiosPort", "KBOARD.SYS",
                                 "bios = 378, 2BC\n2BC = cdboard-id\n",
                                 "VANTREX CD board found at port 02BCh"},
                      DriverCase{"KboardIgnoresALogicBoard", "KBOARD.SYS",
                                 "bios = 378\n378 = cdboard-logic-1\n", kNone},
                      DriverCase{"GboardConfiguresTheFirstImageBoard", "GBOARD.SYS",
                                 "bios = 378\n378 = cdboard-logic-1\n", kAt378.c_str()},
                      DriverCase{"GboardIgnoresTheSecondImageBoard", "GBOARD.SYS",
                                 "bios = 378\n378 = cdboard-logic-2\n", kNone},
                      DriverCase{"GboardIgnoresTheIdentificationBoard", "GBOARD.SYS",
                                 "bios = 378\n378 = cdboard-id\n", kNone},
                      DriverCase{"KboardWithAPrinterOnly", "KBOARD.SYS", "bios = 378\n", kNone},
                      DriverCase{"GboardWithNoPortAtAll", "GBOARD.SYS", "bios =\n", kNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardDriver, TheInstalledDriverFindsItsBoardAtBoot) {
    Rig rig;
    rig.lpt = "bios = 378\n278 = cdboard-logic-1\n";
    std::filesystem::copy_file(rig.folder('A') / "GBOARD.SYS",
                               rig.folder('C') / "VX" / "TETRA-CD.SYS");
    rig.write('C', "CONFIG.SYS", "DEVICE=C:\\VX\\TETRA-CD.SYS\n");
    rig.write('C', "AUTOEXEC.BAT", "@ECHO OFF\n");
    pc::RunOptions opt;
    opt.boot = true;
    auto r = pc::run_headless_on(rig.machine(), "", opt);
    EXPECT_NE(r.out.find(std::string(kFound) + "0278h\n"), std::string::npos) << r.out;
}

}  // namespace
