// The installer's driver pre-load and CD board step, driven as a user would:
// a script on A:, the installation directory C:\VX, keys for the questions.
#include "hardware/tnach.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>

#include "installer/install.h"
#include "installer/run.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "pc/devices/cdboard.h"
#include "pc/devices/lpt.h"
#include "rig.h"

namespace {

using hwtest::Rig;
using hwtest::say;
using hwtest::text_of;

// Relative to the folder of drive C, for looking from the host; inside the machine the same file
// is C:\TEMP\D001.$$$.
constexpr const char* kWorkFile = "TEMP/D001.$$$";

// What the work file holds while the installer still runs.
void say_work_file(const char* path) {
    // The file is read with the machine's own calls during the run, because it is gone by the time
    // the test could open it from the host.
    dos::FILE* f = dos::fopen(path, "r");
    if (!f) {
        say("no work file\n");
        return;
    }
    // A line longer than the buffer comes in pieces that are printed one after the other, and each
    // line keeps its own line end, so the output matches the file.
    char line[256];
    while (dos::fgets(line, sizeof line, f)) say("%s", line);
    dos::fclose(f);
}

// The lines of the pre-load's output that tell which drivers were named. A
// driver sees its line with the blank that stands before the redirection.
std::string named_drivers(const std::string& out) {
    std::istringstream in(out);
    std::string line, kept;
    // The wanted lines are picked by a part of their text, so other loader output does not disturb
    // the comparison. The message of say_work_file() must match as a whole line.
    while (std::getline(in, line))
        if (line.find("PROBE <") != std::string::npos ||
            line.find("not found") != std::string::npos ||
            line.find("krpzigrchgn") != std::string::npos || line == "no work file")
            kept += line + "\n";
    return kept;
}

struct LoadCase {
    const char* name;
    std::string script;
    std::string named;  // "" when the work file was never made
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class Preload : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Preload, RunsTheLoaderForEachLineIntoTheWorkFile) {
    const LoadCase& c = GetParam();
    Rig rig;
    rig.write('A', "VXINST.INI", c.script);
    auto r = rig.step([] {
        // load() and the reading of its work file share one run, since the file lasts no longer
        // than the installer objects that step() creates.
        nala().load();
        say_work_file("C:\\TEMP\\D001.$$$");
        return 40;
    });
    // The status 40 shows that the body reached its end; the file error exit gives 0 instead.
    EXPECT_EQ(r.status, 40);
    EXPECT_EQ(named_drivers(r.out), c.named.empty() ? "no work file\n" : c.named);
    EXPECT_FALSE(rig.exists('C', kWorkFile)) << "left behind after the installer ended";
}

// 13 characters and 190 x make 203. The expected text keeps the first 129, which is the 13 and 116
// x, and the next line of the script must still run as a line of its own.
const std::string kLong = "A:\\PROBE.SYS " + std::string(190, 'x');

// The line right after "[LOAD]" is taken whatever it says: an empty one becomes the dummy line,
// and "[DEVICE]" is tried as a driver name. From the second line on, any line containing
// "[DEVICE]" ends the list, even in the middle of other text. A line counts only if it has a line
// end, so a script whose only driver line lacks one makes no work file at all. The header must be
// in upper case.
INSTANTIATE_TEST_SUITE_P(
    Load, Preload,
    ::testing::Values(
        LoadCase{"EmptySectionMakesTheDummyLine", "[LOAD]\n\n[DEVICE]\nA:\\PROBE.SYS\n",
                 "krpzigrchgn \n"},
        LoadCase{"DeviceRightAfterLoadIsRunToo",
                 "[LOAD]\n[DEVICE]\nA:\\PROBE.SYS /X\n[DEVICE]\nA:\\PROBE.SYS /Y\n",
                 "Driver file not found: [DEVICE]\nPROBE <A:\\PROBE.SYS /X >\n"},
        LoadCase{"TwoLinesInOrder", "[LOAD]\nA:\\PROBE.SYS one\nA:\\PROBE.SYS two\n[DEVICE]\n",
                 "PROBE <A:\\PROBE.SYS one >\nPROBE <A:\\PROBE.SYS two >\n"},
        LoadCase{"SectionRunsToTheFileEnd", "[LOAD]\nA:\\PROBE.SYS one\n",
                 "PROBE <A:\\PROBE.SYS one >\n"},
        LoadCase{"LastLineWithoutLineEndIsNotRun", "[LOAD]\nA:\\PROBE.SYS one\nA:\\PROBE.SYS two",
                 "PROBE <A:\\PROBE.SYS one >\n"},
        LoadCase{"OnlyLineWithoutLineEnd", "[LOAD]\nA:\\PROBE.SYS one", ""},
        LoadCase{"LineContainingDeviceEndsTheList",
                 "[LOAD]\nA:\\PROBE.SYS one\nREM [DEVICE] follows\nA:\\PROBE.SYS two\n",
                 "PROBE <A:\\PROBE.SYS one >\n"},
        LoadCase{"LongLineKeepsItsStartAndNoTail",
                 "[LOAD]\n" + kLong + "\nA:\\PROBE.SYS two\n[DEVICE]\n",
                 "PROBE <" + kLong.substr(0, 129) + " >\nPROBE <A:\\PROBE.SYS two >\n"},
        LoadCase{"NoSection", "[FILES]\n\n", ""},
        LoadCase{"HeaderInLowerCase", "[load]\nA:\\PROBE.SYS\n", ""},
        LoadCase{"HeaderIsTheLastLine", "[LOAD]\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TempCase {
    const char* name;
    const char* temp;
    const char* work_file;
};

void PrintTo(const TempCase& c, std::ostream* os) { *os << c.name; }

class WorkFile : public ::testing::TestWithParam<TempCase> {};

TEST_P(WorkFile, LiesInTheTemporaryDirectory) {
    const TempCase& c = GetParam();
    Rig rig;
    rig.write('A', "VXINST.INI", "[LOAD]\n\n[DEVICE]\n");
    auto r = rig.step([&c] {
        // This replaces the directory set by step() and must come before load(), which builds the
        // file name from it.
        inst().set_temppath(c.temp);
        nala().load();
        say_work_file(c.work_file);
        return 40;
    });
    // The empty load line makes the dummy entry, so finding exactly that text at the expected path
    // proves where the file went; a wrong path would print "no work file".
    EXPECT_EQ(r.out, "krpzigrchgn \n");
}

// A backslash is added to "C:" but not doubled after "C:\TEMP\".
INSTANTIATE_TEST_SUITE_P(Load, WorkFile,
                         ::testing::Values(TempCase{"DriveOnly", "C:", "C:\\D001.$$$"},
                                           TempCase{"TrailingBackslash", "C:\\TEMP\\",
                                                    "C:\\TEMP\\D001.$$$"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkFile, AnEndBeforeTheTemporaryDirectoryIsKnownDeletesNothing) {
    Rig rig;
    rig.write('A', "D001.$$$", "the user's own file\n");
    // run() is used instead of step(), so no temporary directory is set in this run before the
    // installer object ends. The current directory is A:\, where a bare file name would hit the
    // file written above.
    auto r = rig.run([] {
        InstallerRun objects;
        return 40;
    });
    EXPECT_EQ(r.status, 40);
    EXPECT_TRUE(rig.exists('A', "D001.$$$"));
}

struct ScriptCase {
    const char* name;
    const char* script;
    int on;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class BoardStepWanted : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BoardStepWanted, ReadsTheCdboardLine) {
    Rig rig;
    rig.write('A', "VXINST.INI", GetParam().script);
    auto r = rig.step([] {
        // The answer is printed instead of returned, which leaves the exit status free to be the
        // fixed 40.
        say("%d\n", cdbord());
        return 40;
    });
    EXPECT_EQ(r.out, std::to_string(GetParam().on) + "\n");
}

// The line directly after the header decides, so a YES behind an empty line gives 0. YES may be in
// lower case but must fill the whole line: one trailing blank makes it 0. The header counts in
// upper case only.
INSTANTIATE_TEST_SUITE_P(Cdboard, BoardStepWanted,
                         ::testing::Values(ScriptCase{"Yes", "[FILES]\n\n[CDBOARD]\nYES\n", 1},
                                           ScriptCase{"LowerCaseYes",
                                                      "[CDBOARD]\nyes\n[DISKFREE]\n0\n", 1},
                                           ScriptCase{"TrailingBlank", "[CDBOARD]\nYES \n", 0},
                                           ScriptCase{"No", "[CDBOARD]\nNO\n", 0},
                                           ScriptCase{"EmptyLine", "[CDBOARD]\n\nYES\n", 0},
                                           ScriptCase{"HeaderInLowerCase", "[cdboard]\nYES\n", 0},
                                           ScriptCase{"NoSection", "[FILES]\n\n", 0},
                                           ScriptCase{"HeaderIsTheLastLine", "[CDBOARD]\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the cases capture nothing.
    void (*step)();
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingScript : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingScript, EndsThroughTheFileErrorExit) {
    Rig rig;
    // The rig's constructor has already put a default script there, so it has to be removed to get
    // the error.
    std::filesystem::remove(rig.folder('A') / "VXINST.INI");
    auto body = [step = GetParam().step] {
        step();
        return 40;
    };
    // With no keys the run stops while the message is waiting, so its text is still on the screen
    // to be checked. The second run answers with Enter, and its status 0 instead of 40 shows that
    // the step did not return to the body.
    auto shown = rig.step(body);  // the keys run out at the message
    EXPECT_TRUE(shown.keys_exhausted);
    EXPECT_TRUE(hwtest::screen_has(shown, text_of("feh01")));
    EXPECT_EQ(rig.step(body, "Enter").status, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, MissingScript,
                         ::testing::Values(MissingCase{"Preload", [] { nala().load(); }},
                                           MissingCase{"Cdbord", [] { cdbord(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
