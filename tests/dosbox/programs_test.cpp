// The test programs of the DOS and BIOS services in DOSBox: what each prints
// there is the text vxpc must print too (tests/pc_cpu_programs), apart from
// lines about hardware that only vxpc has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "../support/case_name.h"
#include "../support/dos_text.h"
#include "dosbox.h"
#include "expected.h"

namespace fs = std::filesystem;

namespace {

struct Program {
    const char* command;
    const char* expected;
    const char* vxpc_only_prefix;  // lines starting so are left out on both sides
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.command; }

const Program kPrograms[] = {
    {"EXECPAR.COM", expected::kExecpar, nullptr},
    {"TIMER.COM", expected::kTimer, nullptr},
    {"VIDEO.COM", expected::kVideo, nullptr},
    {"KEYS.COM", expected::kKeysStuffed, nullptr},
    {"PORTS.COM", expected::kPortsCommon, "pcic "},
    {"MEMPSP.COM a  b", expected::kMempsp, nullptr},
    {"DEVICE.COM TESTDRV.SYS /x Opt", expected::kTestdrv, nullptr},
    {"DEVICE.COM TESTDRV.SYS /fail", expected::kTestdrvFails, nullptr},
};

std::string without_lines(const std::string& text, const char* prefix) {
    if (!prefix) return text;
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) != 0) out += line + "\n";
    return out;
}

// One DOSBox session runs every program; each case checks one output.
class DosBoxPrograms : public ::testing::TestWithParam<Program> {
  protected:
    static void SetUpTestSuite() {
        if (!dosbox::available()) return;
        const fs::path dir =
            fs::temp_directory_path() / ("vx_dosbox_programs_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        dosbox::stage(dir, {"EXECPAR.COM", "CHILD.COM", "CHILDEXE.EXE", "TIMER.COM", "VIDEO.COM",
                            "KEYS.COM", "PORTS.COM", "MEMPSP.COM", "DEVICE.COM", "TESTDRV.SYS"});
        std::vector<std::string> commands;
        for (const Program& p : kPrograms) commands.push_back(p.command);
        const auto out = dosbox::run(dir, commands, 60);
        for (size_t i = 0; i < commands.size(); ++i) outputs()[commands[i]] = out[i];
        fs::remove_all(dir);
    }
    static std::map<std::string, std::string>& outputs() {
        static std::map<std::string, std::string> o;
        return o;
    }
};

TEST_P(DosBoxPrograms, PrintTheExpectedText) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    const Program& p = GetParam();
    const std::string got = without_lines(outputs()[p.command], p.vxpc_only_prefix);
    EXPECT_EQ(got, vxsupport::dos_text(without_lines(p.expected, p.vxpc_only_prefix)));
}

// The exit codes vxpc gives as its status: 3, 7, and 1 from DEVICE.COM for a
// driver that refused to load.
TEST(DosBoxExitCodes, ReachTheCommandInterpreter) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    const fs::path dir =
        fs::temp_directory_path() / ("vx_dosbox_codes_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dosbox::stage(dir, {"FILES.COM", "EXECPAR.COM", "CHILD.COM", "CHILDEXE.EXE", "DEVICE.COM",
                        "TESTDRV.SYS"});
    const auto out = dosbox::run(
        dir, {"FILES.COM", "IF ERRORLEVEL 3 IF NOT ERRORLEVEL 4 ECHO 3", "EXECPAR.COM",
              "IF ERRORLEVEL 7 IF NOT ERRORLEVEL 8 ECHO 7", "DEVICE.COM TESTDRV.SYS /fail",
              "IF ERRORLEVEL 1 IF NOT ERRORLEVEL 2 ECHO 1"});
    fs::remove_all(dir);
    EXPECT_EQ(out[1], "3\r\n");
    EXPECT_EQ(out[3], "7\r\n");
    EXPECT_EQ(out[5], "1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Services, DosBoxPrograms, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return vxsupport::case_name(info.param.command); });

}  // namespace
