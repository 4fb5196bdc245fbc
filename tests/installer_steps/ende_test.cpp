// The end of the installation: the program of [CALLS] with its arguments, and
// the closing screen.
#include "installer/ende.h"

#include <cstdint>
#include <string>
#include <vector>

#include "../selection/step_rig.h"
#include "installer/install.h"
#include "installer/run.h"
#include "instcore/state.h"

namespace {

using steprig::cells;
using steprig::hold;
using steprig::on_screen;
using steprig::Rig;

// The recorder runs as a separate emulated program and cannot hand values back through a return,
// so its arguments and start count live in function-local statics that run_calls resets before
// each run.
std::vector<std::string>& started_args() {
    static std::vector<std::string> a;
    return a;
}
int& started() {
    static int n = 0;
    return n;
}

// Leaves out the first argument, so the tests compare just what came after the program name. The
// return value 7 is nonzero on purpose: the run is still expected to end with status 0.
int recorder_main(pc::Program& p) {
    ++started();
    started_args().assign(p.args().begin() + 1, p.args().end());
    return 7;
}

struct CallRun {
    pc::RunResult result;
    bool returned = false;
    int16_t flags[23];
};

// Puts a PROG.EXE tied to the recorder on drive C:, writes a script ending in calls_section, and
// calls call_extern_progs with language 2. The flag returned stays false when the run ends inside
// that call.
CallRun run_calls(Rig& rig, const std::string& calls_section, const std::string& keys = "") {
    // A static initializer runs once per process, so the program is registered a single time
    // however many tests call this helper.
    static const bool registered = [] {
        pc::register_program("RECORDER", recorder_main);
        return true;
    }();
    (void)registered;
    auto exe = pc::make_exe("RECORDER", std::vector<uint8_t>(16, 0x90));
    Rig::raw_file(rig.c / "PROG.EXE", std::string(exe.begin(), exe.end()));
    rig.script("[FILES]\n\n[WINDOWS]\n\n" + calls_section);
    started() = 0;
    started_args().clear();
    CallRun out;
    // Components 1 and 2 are selected, 3 holds 0 and the rest hold -1. In the digit argument both
    // 0 and -1 come out as 0, which gives 11 followed by eighteen zeros.
    for (auto& f : out.flags) f = -1;
    out.flags[1] = 1;
    out.flags[2] = 1;
    out.flags[3] = 0;
    out.result = rig.run(
        [&] {
            inst().set_installpath("C:\\VX");
            call_extern_progs(2, out.flags, nullptr);
            out.returned = true;
        },
        keys);
    return out;
}

const std::vector<std::string> kArgs = {"C:\\VX", "/2", "/11000000000000000000"};

TEST(Calls, ProgramGetsDirectoryLanguageAndTwentyDigits) {
    const struct {
        const char* section;
        std::vector<std::string> args;
    } cases[] = {
        {"[CALLS]\nC:\\PROG.EXE #\n", kArgs},
        {"[CALLS]\nC:\\PROG.EXE #dropped text\n", kArgs},
        {"[CALLS]\nC:\\PROG.EXE *#\n", {"/2", "/11000000000000000000"}},  // no drive id
    };
    for (const auto& c : cases) {
        Rig rig;
        CallRun r = run_calls(rig, c.section);
        // Starting the program ends the installer's run, so the line after call_extern_progs is
        // not reached.
        EXPECT_FALSE(r.returned) << c.section;
        EXPECT_EQ(r.result.status, 0) << "whatever the program returned";
        EXPECT_EQ(started(), 1) << c.section;
        EXPECT_EQ(started_args(), c.args) << c.section;
        // The call normalises the caller's array in place: flags[4] went in as -1.
        EXPECT_EQ(r.flags[4], 0) << "an unmarked component is set to 0";
    }
}

TEST(Calls, NothingStarted) {
    const char* sections[] = {
        "[CALLS]\n",                    // last line of the script
        "[CALLS]\n\nC:\\PROG.EXE #\n",  // empty line first
        "[CALLS]\nC:\\PROG.EXE #",      // last line without line end
        "[FEATURES]\n\n",               // no [CALLS]
    };
    for (const char* s : sections) {
        Rig rig;
        CallRun r = run_calls(rig, s);
        EXPECT_TRUE(r.returned) << s;
        EXPECT_EQ(started(), 0) << s;
    }
}

TEST(Calls, CommandTooLongIsRefusedWithAMessage) {
    Rig rig;
    // The written line is 114 characters long. Replacing # with the three arguments, 30 characters
    // with their spaces, pushes the part after the program name past the 126 characters a DOS
    // command tail can hold.
    std::string line = "C:\\PROG.EXE " + std::string(100, 'A') + " #";
    CallRun shown = run_calls(rig, "[CALLS]\n" + line + "\n");
    EXPECT_TRUE(shown.result.keys_exhausted);
    EXPECT_TRUE(on_screen(shown.result, "CEP02 text"));
    EXPECT_TRUE(on_screen(shown.result, "CEP03 text"));
    CallRun r = run_calls(rig, "[CALLS]\n" + line + "\n", "Enter");
    EXPECT_TRUE(r.returned) << "the closing screen follows";
    EXPECT_EQ(started(), 0);
}

struct EndRun {
    pc::RunResult result;
    bool returned = false;
};

EndRun run_end(Rig& rig, const std::string& keys) {
    EndRun out;
    out.result = rig.run(
        [&] {
            // The flag is set before hold(), so a run that stops there still counts as returned,
            // and the closing texts are looked for on the screen it leaves.
            installation_ende(1);
            out.returned = true;
            hold();
        },
        keys);
    return out;
}

TEST(ClosingScreen, StaysUntilEnter) {
    const struct {
        const char* keys;
        bool returned;
    } cases[] = {{"", false}, {"Enter", true}, {"x,Down,Enter", true}, {"F1,Esc,Enter", true}};
    for (const auto& c : cases) {
        Rig rig;
        EndRun r = run_end(rig, c.keys);
        EXPECT_EQ(r.returned, c.returned) << c.keys;
        EXPECT_TRUE(on_screen(r.result, "IEN02 text")) << c.keys;
        EXPECT_EQ(cells(r.result, 16, 7, 10), "IEN03 text") << c.keys;
        EXPECT_EQ(cells(r.result, 16, 16, 10), "IEN12 text") << c.keys;
        EXPECT_EQ(cells(r.result, 16, 18, 10), "IEN13 text") << c.keys;
    }
}

TEST(ClosingScreen, F1OpensItsHelpTopic) {
    Rig rig;
    EndRun r = run_end(rig, "F1");
    EXPECT_FALSE(r.returned);
    EXPECT_TRUE(on_screen(r.result, "CLOSING HELP LINE"));
}

}  // namespace
