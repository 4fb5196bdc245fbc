// The same real-mode programs in DOSBox and on vxpc's CPU: each prints on vxpc
// what it prints in DOSBox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "apps/programs.h"
#include "dosbox.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"

namespace fs = std::filesystem;

namespace {

// Line ends as the host shows them: CR LF and a lone LF alike.
std::string lines(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a CR directly before an LF is dropped, so "a\r\nb" becomes "a\nb", while a lone CR
        // or one at the very end stays and still counts as a difference.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

TEST(SameOnVxpc, ProgramsPrintWhatTheyPrintInDosBox) {
    if (!dosbox::available()) GTEST_SKIP() << "DOSBox is not installed (make deps)";
    apps::register_all();
    fs::path dir = fs::temp_directory_path() / ("vx_dosbox_same_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    dosbox::stage(dir, {"HELLO.COM", "HELLOEXE.EXE", "HELLOSYS.SYS", "DEVICE.COM", "FILES.COM"});
    // copy_file throws when the target already exists, so the folder has to start out empty and no
    // name here may repeat one staged above.
    for (const char* p : {"PARENT.COM", "CHILD.COM", "MEMORY.COM", "VIDEO.COM", "PMODE.COM",
                          "DIVIDES.COM", "PMHIGH.COM"})
        fs::copy_file(fs::path(VX_BUILD_DIR) / "pc_cpu_programs" / p, dir / p);
    const std::vector<std::string> commands = {
        "HELLO.COM a \"b c\"", "HELLOEXE.EXE x", "DEVICE.COM HELLOSYS.SYS /A b",
        "FILES.COM",           "PARENT.COM",     "MEMORY.COM",
        "VIDEO.COM",           "PMODE.COM",      "DIVIDES.COM",
        "PMHIGH.COM"};
    const auto in_dosbox = dosbox::run(dir, commands);
    // The loop indexes the DOSBox outputs by command number, so a short result has to end the test
    // here.
    ASSERT_EQ(in_dosbox.size(), commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        // Drive C: is the folder DOSBox has just used, so each program also meets whatever the
        // DOSBox session left there.
        const std::string ini = "[drives]\nC = " + dir.string() + "\n";
        pc::RunOptions opt;
        opt.cd = "C:\\";
        const auto r = pc::run_headless(pc::Ini::parse(ini), commands[i], opt);
        EXPECT_EQ(lines(r.out), lines(in_dosbox[i])) << commands[i];
    }
    fs::remove_all(dir);
}

}  // namespace
