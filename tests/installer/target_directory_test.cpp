// The target-directory step as a user meets it: the offered C:\VX, typed paths,
// the free-space check, refusals in both modes, and what it leaves on disk.
#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "fixture.h"

using vxtest::Pc;
using vxtest::screen_at;
using vxtest::screen_has;
using vxtest::text_of;

namespace {

constexpr int kAccepted = 40;  // STEP's status when get_path returned 0
constexpr int kEsc = 41;       // ... when it returned 1
constexpr int kKeysRanOut = 125;

// Keys that answer "no" to the offered directory and type `path`.
std::string typing(const std::string& path) {
    return path.empty() ? "Down,Enter,Enter" : "Down,Enter,\"" + path + "\",Enter";
}

std::string log_of(const std::string& dir) { return "[DIRECTORY]\r\n" + dir + "\r\n"; }

TEST(TargetDirectory, OfferedPathIsCreatedWithoutSpaceCheck) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n2000000\n"));
    pc.set_free('C', 1000);  // far too little, but accepting the offer checks nothing
    for (std::string mode : {"1", "2"}) {
        auto r = pc.run("A:\\STEP.EXE path " + mode, mode == "1" ? "" : "Enter");
        EXPECT_EQ(r.status, kAccepted) << "mode " << mode;
        EXPECT_NE(r.out.find("installpath=C:\\VX"), std::string::npos);
        EXPECT_EQ(pc.read('C', "VX\\UNINST.TXT"), log_of("C:\\VX"));
    }
}

struct Typed {
    std::string typed;
    std::string accepted;  // as the log records it
    std::string log_file;  // on D:
};

void PrintTo(const Typed& t, std::ostream* os) { *os << t.typed; }

class TypedPath : public testing::TestWithParam<Typed> {};

TEST_P(TypedPath, IsCreatedLevelByLevelAndLogged) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n100000\n"));
    pc.set_free('D', 50000000);
    auto r = pc.run("A:\\STEP.EXE path 2", typing(GetParam().typed));
    ASSERT_EQ(r.status, kAccepted) << r.out;
    EXPECT_NE(r.out.find("installpath=" + GetParam().accepted + "\n"), std::string::npos);
    EXPECT_EQ(pc.read('D', GetParam().log_file), log_of(GetParam().accepted));
    EXPECT_FALSE(pc.exists('C', "VX"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TypedPath,
    testing::Values(Typed{"D:\\A\\B\\C", "D:\\A\\B\\C", "A\\B\\C\\UNINST.TXT"},
                    Typed{"D:\\A\\B\\", "D:\\A\\B", "A\\B\\UNINST.TXT"},  // trailing backslash
                    Typed{"D:\\NEW.DIR", "D:\\NEW.DIR", "NEW.DIR\\UNINST.TXT"},
                    Typed{"D:\\", "D:\\", "UNINST.TXT"}),
    [](const auto& i) { return vxsupport::case_name(i.param.typed); });  // the root needs no level

TEST(TargetDirectory, TooLittleSpaceStopsAtTheFirstMissingLevel) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n2000000\n"));
    pc.set_free('D', 65536);
    pc.make_dir('D', "A");  // exists: entered without a check

    auto box = pc.run("A:\\STEP.EXE path 2", typing("D:\\A\\B\\C"));
    ASSERT_EQ(box.status, kKeysRanOut);
    EXPECT_EQ(screen_at(box, 11, 12, 11), text_of("get04"));
    EXPECT_EQ(box.attr(11, 12), 0x4E);  // yellow on red
    EXPECT_EQ(screen_at(box, 11, 15, 23), text_of("hdp02") + "2000000 BYTE");
    EXPECT_EQ(screen_at(box, 11, 16, 11), text_of("hdp03"));
    EXPECT_NE(box.row(16).find(" BYTE"), std::string::npos);

    auto end = pc.run("A:\\STEP.EXE path 2", typing("D:\\A\\B\\C") + ",Enter");
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(pc.listing('D'), "A\n");  // B was never made, and no log was written
}

TEST(TargetDirectory, ExistingDirectoryNeedsNoSpace) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n2000000\n"));
    pc.set_free('D', 65536);
    pc.make_dir('D', "TOOLS\\VX");
    auto r = pc.run("A:\\STEP.EXE path 2", typing("D:\\TOOLS\\VX"));
    EXPECT_EQ(r.status, kAccepted);
    EXPECT_EQ(pc.read('D', "TOOLS\\VX\\UNINST.TXT"), log_of("D:\\TOOLS\\VX"));
}

TEST(TargetDirectory, LevelThatCannotBeMadeStopsTheCreation) {
    Pc pc;
    pc.write('D', "A", "a file where a directory should go\n");
    auto r = pc.run("A:\\STEP.EXE path 2", typing("D:\\A\\B\\C") + ",Space,Esc");
    EXPECT_EQ(r.status, kEsc);
    EXPECT_EQ(pc.listing('D'), "A\n");  // nothing was built beside or below it
}

// An installation whose log never reached the disk could not be undone. On a
// drive without room for the log the user learns that the drive is full; any
// other cause is the file error. Both end with the error endings' status 0.
TEST(TargetDirectory, LogThatCannotBeWrittenOnAFullDriveSaysSo) {
    for (long free : {0L, 10L}) {  // the log needs 20 bytes
        SCOPED_TRACE("free " + std::to_string(free));
        Pc pc;
        pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n100000\n"));
        pc.make_dir('D', "A");
        pc.set_free('D', free);
        auto shown = pc.run("A:\\STEP.EXE path 2", typing("D:\\A"));
        ASSERT_EQ(shown.status, kKeysRanOut);
        EXPECT_FALSE(screen_has(shown, text_of("feh01")));
        EXPECT_EQ(screen_at(shown, 11, 12, 11), text_of("get04"));
        EXPECT_EQ(screen_at(shown, 11, 14, text_of("hdp01").size()), text_of("hdp01"));
        const std::string needed = text_of("hdp02") + "100000 BYTE";
        // DOS counts free space in whole clusters: 10 bytes read as none.
        const std::string left = text_of("hdp03") + "0 BYTE";
        EXPECT_EQ(screen_at(shown, 11, 15, needed.size()), needed);
        EXPECT_EQ(screen_at(shown, 11, 16, left.size()), left);
        EXPECT_EQ(pc.run("A:\\STEP.EXE path 2", typing("D:\\A") + ",Enter").status, 0);
    }
}

TEST(TargetDirectory, LogThatCannotBeMadeForAnotherCauseIsTheFileError) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n100000\n"));
    pc.make_dir('D', "A\\UNINST.TXT");  // a directory where the log should go
    pc.set_free('D', 50000000);
    auto shown = pc.run("A:\\STEP.EXE path 2", typing("D:\\A"));
    ASSERT_EQ(shown.status, kKeysRanOut);
    EXPECT_EQ(screen_at(shown, 1, 1, 11), text_of("feh01"));
    EXPECT_EQ(pc.run("A:\\STEP.EXE path 2", typing("D:\\A") + ",Enter").status, 0);
}

// Refused paths show the refusal window (one key), then the question again; Esc
// there leaves the step. Nothing may have been made anywhere.
class RefusedPath : public testing::TestWithParam<std::string> {};

TEST_P(RefusedPath, IsRefusedAndLeavesNoTrace) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n100\n"));
    const std::string a_before = pc.listing('A');
    auto r = pc.run("A:\\STEP.EXE path 2", typing(GetParam()) + ",Space,Esc");
    EXPECT_EQ(r.status, kEsc) << r.out;
    EXPECT_EQ(pc.listing('A'), a_before);
    EXPECT_EQ(pc.listing('C'), "");
    EXPECT_EQ(pc.listing('D'), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedPath,
                         testing::Values("VX",            // no drive
                                         "A:\\VX",        // the installer's own drive
                                         "",              // nothing typed
                                         "C:VX",          // no root: depends on C:'s directory
                                         "Q:\\VX",        // no such drive
                                         "D:\\X\\A:\\Y",  // a second drive inside the path
                                         "D:\\..\\X"),
                         [](const auto& i) { return vxsupport::case_name(i.param); });

TEST(TargetDirectory, RefusalOffersTheDefaultAgainInModeTwo) {
    Pc pc;
    auto refusal = pc.run("A:\\STEP.EXE path 2", typing("VX"));
    ASSERT_EQ(refusal.status, kKeysRanOut);
    EXPECT_EQ(screen_at(refusal, 4, 10, 11), text_of("get04"));  // title after one blank
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(screen_has(refusal, text_of("get0" + std::to_string(5 + i))));

    auto again = pc.run("A:\\STEP.EXE path 2", typing("VX") + ",Space");
    ASSERT_EQ(again.status, kKeysRanOut);
    EXPECT_EQ(screen_at(again, 11, 7, 5), "C:\\VX");

    auto accepted = pc.run("A:\\STEP.EXE path 2", typing("VX") + ",Space,Enter");
    EXPECT_EQ(accepted.status, kAccepted);
    EXPECT_TRUE(pc.exists('C', "VX\\UNINST.TXT"));
}

TEST(TargetDirectory, RefusalEndsTheInstallationInModeOne) {
    Pc pc;
    pc.without_drive('C');  // the offered C:\VX cannot be made
    auto refusal = pc.run("A:\\STEP.EXE path 1", "");
    ASSERT_EQ(refusal.status, kKeysRanOut);
    EXPECT_TRUE(screen_has(refusal, text_of("get05")));
    auto end = pc.run("A:\\STEP.EXE path 1", "Space");
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(pc.listing('D'), "");
}

TEST(TargetDirectory, AnswersOfTheQuestion) {
    Pc pc;
    EXPECT_EQ(pc.run("A:\\STEP.EXE path 2", "Esc").status, kEsc);
    auto cancel = pc.run("A:\\STEP.EXE path 2", "Down,Down,Enter");
    EXPECT_EQ(cancel.status, 0);
    EXPECT_EQ(pc.listing('C'), "");
}

TEST(TargetDirectory, SecondVisitOffersTheDirectoryAcceptedBefore) {
    Pc pc;
    auto r = pc.run("A:\\STEP.EXE path 2 0 1 2", typing("D:\\A"));
    ASSERT_EQ(r.status, kKeysRanOut);
    EXPECT_EQ(screen_at(r, 11, 7, 6), "D:\\A  ");
}

TEST(TargetDirectory, InputFollowsThePromptOfEachLanguage) {
    const int columns[] = {30, 30, 38, 33, 35, 38};
    Pc pc;
    for (int l = 1; l <= 6; ++l) {
        auto r = pc.run("A:\\STEP.EXE path 2 0 " + std::to_string(l), "Down,Enter,D");
        ASSERT_EQ(r.status, kKeysRanOut);
        EXPECT_EQ(screen_at(r, 11, 7, 11), text_of("get03", l));
        EXPECT_EQ(r.ch(columns[l - 1], 7), 'D') << "language " << l;
    }
}

struct Choice {
    std::string section;  // what the script says under [VXONLY]
    bool written;
};

void PrintTo(const Choice& c, std::ostream* os) { *os << "script: " << c.section; }

class ChoiceFile : public testing::TestWithParam<Choice> {};

TEST_P(ChoiceFile, IsWrittenWhenTheScriptAsks) {
    Pc pc;
    pc.make_dir('A', "SETUP");
    pc.write('A', "SETUP\\VXINST.INI", vxtest::script(GetParam().section));
    pc.copy('A', "LANGUAGE.TX$", "SETUP\\LANGUAGE.TX$");
    pc.copy('A', "STEP.EXE", "SETUP\\STEP.EXE");
    auto r = pc.run("A:\\SETUP\\STEP.EXE path 2 101 2", "Enter", "A:\\SETUP");
    ASSERT_EQ(r.status, kAccepted);
    if (GetParam().written)
        EXPECT_EQ(
            pc.read('C', "MUREL.$$$"),
            "[CHOICE]\r\nlanguage=2\r\nchosen=10100000000000000000\r\n[DIRECTORY]\r\nA:\\SETUP");
    else
        EXPECT_FALSE(pc.exists('C', "MUREL.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Sections, ChoiceFile,
                         testing::Values(Choice{"[VXONLY]\nNO\n", true},
                                         Choice{"[VXONLY]\nYES\n", true},
                                         Choice{"[VXONLY]\n\n", false}, Choice{"", false},
                                         Choice{"[vxonly]\nNO\n", false}),
                         [](const auto& i) { return vxsupport::case_name(i.param.section); });

TEST(ChoiceFile, NamesTheRootWithoutBackslash) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[VXONLY]\nNO\n"));
    ASSERT_EQ(pc.run("A:\\STEP.EXE path 2", "Enter").status, kAccepted);
    const std::string file = pc.read('C', "MUREL.$$$");
    EXPECT_EQ(file.substr(file.size() - 15), "[DIRECTORY]\r\nA:");
}

}  // namespace
