// The small dialogs of the installation state: the yes/no/cancel question, the
// rights screen and the missing-file exit.
#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "fixture.h"

using vxtest::Pc;
using vxtest::screen_at;
using vxtest::screen_has;
using vxtest::text_of;

namespace {

// STEP's status when the step came back to it; a step that ends the program itself leaves another
// status.
constexpr int kReturned = 40;
constexpr int kKeysRanOut = 125;

// The answer is the letter that STEP hands back as its exit status, compared as a number.
struct Answer {
    std::string mode;
    std::string keys;
    char answer;
};

void PrintTo(const Answer& a, std::ostream* os) { *os << "mode " << a.mode << ": " << a.keys; }

class Question : public testing::TestWithParam<Answer> {};

TEST_P(Question, MapsTheMenuToItsAnswer) {
    Pc pc;
    auto r = pc.run("A:\\STEP.EXE ask " + GetParam().mode, GetParam().keys);
    EXPECT_EQ(r.status, GetParam().answer) << "keys " << GetParam().keys;
}

// The items answer J, N and B from top to bottom. Esc gives 'E' wherever the bar stands, and Up on
// the first item still gives 'J', so the bar does not wrap round to the last. Mode 1 answers 'J'
// without reading a key.
INSTANTIATE_TEST_SUITE_P(Keys, Question,
                         testing::Values(Answer{"2", "Enter", 'J'}, Answer{"2", "Down,Enter", 'N'},
                                         Answer{"2", "Down,Down,Enter", 'B'},
                                         Answer{"2", "Down,Esc", 'E'}, Answer{"2", "Up,Enter", 'J'},
                                         Answer{"1", "", 'J'}),
                         [](const auto& i) {
                             // A case without keys needs a word of its own, or its name would not
                             // show what it tests.
                             return vxsupport::case_name(
                                 "Mode", i.param.mode,
                                 i.param.keys.empty() ? "NoKeys" : i.param.keys);
                         });

TEST(Question, ShowsTitleAndThreeItems) {
    Pc pc;
    auto r = pc.run("A:\\STEP.EXE ask 2", "");
    ASSERT_EQ(r.status, kKeysRanOut);
    EXPECT_EQ(screen_at(r, 25, 11, 8), "question");
    // The items stand on rows 13 to 15: i = 2 expects cfg06 on row 15.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen_at(r, 25, 13 + i, 11), text_of("cfg0" + std::to_string(4 + i))) << i;
}

// The status tells whether the screen let go, 40, or was still waiting when the keys ran out, 125.
struct Rights {
    std::string mode;
    std::string keys;
    int status;
};

void PrintTo(const Rights& r, std::ostream* os) { *os << "mode " << r.mode << ": " << r.keys; }

class RightsScreen : public testing::TestWithParam<Rights> {};

TEST_P(RightsScreen, WaitsForEnterOnlyInModeTwo) {
    Pc pc;
    EXPECT_EQ(pc.run("A:\\STEP.EXE rights " + GetParam().mode, GetParam().keys).status,
              GetParam().status)
        << GetParam().keys;
}

// Enter alone leaves the screen in mode 2. In "F1,Esc,Enter" the Esc closes the help window;
// without help open, as in "x,Esc", it has no effect and the run ends waiting.
INSTANTIATE_TEST_SUITE_P(
    Keys, RightsScreen,
    testing::Values(Rights{"1", "", kReturned}, Rights{"2", "Enter", kReturned},
                    Rights{"2", "x,Down,Enter", kReturned}, Rights{"2", "F1,Esc,Enter", kReturned},
                    Rights{"2", "x,Esc", kKeysRanOut}),
    [](const auto& i) {
        return vxsupport::case_name("Mode", i.param.mode,
                                    i.param.keys.empty() ? "NoKeys" : i.param.keys);
    });

TEST(RightsScreen, ShowsItsLinesAndTheHelpTopic) {
    Pc pc;
    auto screen = pc.run("A:\\STEP.EXE rights 2", "");
    ASSERT_EQ(screen.status, kKeysRanOut);
    EXPECT_EQ(screen_at(screen, 6, 6, 11), text_of("ins01"));
    EXPECT_EQ(screen_at(screen, 5, 7, 11), text_of("ins02"));
    EXPECT_EQ(screen_at(screen, 5, 19, 11), text_of("ins14"));

    // F1 is the last key, so the run stops with the help window open. The fixture's help lines
    // carry language and line number, which proves that English help is shown.
    auto help = pc.run("A:\\STEP.EXE rights 2", "F1");
    ASSERT_EQ(help.status, kKeysRanOut);
    EXPECT_TRUE(screen_has(help, "help eng 1"));

    auto back = pc.run("A:\\STEP.EXE rights 2", "F1,Esc");
    ASSERT_EQ(back.status, kKeysRanOut);
    EXPECT_EQ(screen_at(back, 5, 7, 11), text_of("ins02"));  // the screen is put back
}

// Both spellings must reach the same file, since DOS names ignore case even where the host's file
// system does not.
TEST(MissingFile, ExistingFileReturns) {
    Pc pc;
    for (const char* name : {"A:\\VXINST.EXE", "a:\\vxinst.exe"})
        EXPECT_EQ(pc.run(std::string("A:\\STEP.EXE exists ") + name, "").status, kReturned) << name;
}

// A directory that bears the file's name is not the file: the copy would fail
// on it, so it is told as missing, as the disk prompt also takes it.
TEST(MissingFile, DirectoryOfTheFilesNameIsMissing) {
    // Creates a folder, not a file, under the name that is asked for.
    Pc pc;
    pc.make_dir('A', "DRIVER.SYS");
    auto window = pc.run("A:\\STEP.EXE exists A:\\DRIVER.SYS", "");
    ASSERT_EQ(window.status, kKeysRanOut);
    EXPECT_EQ(screen_at(window, 12, 10, 11), text_of("ins16"));
    // A key closes the window, and the program then ends with status 1 instead of returning to
    // STEP, which would report 40.
    EXPECT_EQ(pc.run("A:\\STEP.EXE exists A:\\DRIVER.SYS", "F1").status, 1);
}

TEST(MissingFile, MissingFileEndsWithOne) {
    Pc pc;
    // With no keys the window stays up, so its title and lines can be checked before the second
    // run lets it end.
    auto window = pc.run("A:\\STEP.EXE exists A:\\NOFILE.TXT", "");
    ASSERT_EQ(window.status, kKeysRanOut);
    EXPECT_EQ(screen_at(window, 12, 10, 11), text_of("ins16"));
    EXPECT_EQ(screen_at(window, 11, 11, 11), text_of("ins17"));
    EXPECT_EQ(screen_at(window, 11, 13, 11), text_of("ins18"));
    EXPECT_EQ(screen_at(window, 11, 17, 11), text_of("ins20"));
    EXPECT_EQ(pc.run("A:\\STEP.EXE exists A:\\NOFILE.TXT", "F1").status, 1);
}

}  // namespace
