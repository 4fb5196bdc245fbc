// The copy step: which entries are copied and counted, the disk prompt, the
// log, the overwrite question, the progress mask, and copies that fail.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../selection/step_rig.h"
#include "installer/install.h"
#include "installer/message.h"
#include "installer/run.h"
#include "instcore/state.h"

namespace {

namespace fs = std::filesystem;
using steprig::cells;
using steprig::hold;
using steprig::on_screen;
using steprig::Rig;

const std::string kLogStart = "[DIRECTORY]\nC:\\VX\n";

std::string files_script(const std::vector<std::string>& entries) {
    std::string s = "[VXONLY]\n\n[FILES]\n";
    for (const auto& e : entries) s += e + "\n";
    return s + "[CONFIG]\n\n[AUTOEXEC]\n\n[WINDOWS]\n\n[CALLS]\n\n";
}

struct CopyRun {
    pc::RunResult result;
    bool returned = false;
    int total = -1;
};

// The copy step into C:\VX with components `chosen` selected.
CopyRun run_copy(Rig& rig, const std::vector<int>& chosen, char modus, const std::string& keys,
                 bool hold_after = false) {
    fs::create_directories(rig.c / "VX");
    if (!fs::exists(rig.c / "VX" / "UNINST.TXT")) Rig::file(rig.c / "VX" / "UNINST.TXT", kLogStart);
    CopyRun out;
    out.result = rig.run(
        [&] {
            int16_t flags[23];
            for (auto& f : flags) f = -1;
            for (int k : chosen) flags[k] = 1;
            inst().set_installpath("C:\\VX");
            out.total = anzahl_file(flags);
            file_copy(flags, 1, modus);
            out.returned = true;
            if (hold_after) hold();
        },
        keys);
    return out;
}

std::string log_of(const Rig& rig) { return Rig::read(rig.c / "VX" / "UNINST.TXT"); }

struct PrefixCase {
    const char* name;
    const char* prefix;
    std::vector<int> chosen;
    int copies;
};
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class Prefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(Prefix, CountsCopiesAndLogsOncePerQualifyingDigit) {
    const PrefixCase& c = GetParam();
    Rig rig;
    rig.script(files_script({std::string(c.prefix) + "|1|DRV.SYS"}));
    Rig::file(rig.disk1 / "DRV.SYS", "driver\n");
    CopyRun r = run_copy(rig, c.chosen, '1', "");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.total, c.copies);
    std::string want = kLogStart + "[FILE]\n";
    for (int i = 0; i < c.copies; ++i) want += "C:\\VX\\DRV.SYS\n";
    EXPECT_EQ(log_of(rig), want);
    EXPECT_EQ(fs::exists(rig.c / "VX" / "DRV.SYS"), c.copies > 0);
}

INSTANTIATE_TEST_SUITE_P(Copies, Prefix,
                         ::testing::Values(PrefixCase{"ZeroAlways", "0", {}, 1},
                                           PrefixCase{"ThirteenWithOne", "13", {1}, 1},
                                           PrefixCase{"ThirteenWithThree", "13", {3}, 1},
                                           PrefixCase{"ThirteenWithBoth", "13", {1, 3}, 2},
                                           PrefixCase{"NotChosen", "2", {1, 3}, 0},
                                           PrefixCase{"NothingChosen", "13", {}, 0},
                                           PrefixCase{"NonDigitsCountNothing", "x-", {1}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Copy, FilesOnDisksOneTwoOne) {
    Rig rig;
    rig.script(files_script({"0|1|ONE.TXT", "0|2|TWO.TXT", "0|1|THREE.TXT"}));
    Rig::file(rig.disk1 / "ONE.TXT", "one\n");
    Rig::file(rig.disk2 / "TWO.TXT", "two\n");
    Rig::file(rig.disk1 / "THREE.TXT", "three\n");

    CopyRun asked = run_copy(rig, {}, '1', "");
    EXPECT_FALSE(asked.returned);
    EXPECT_TRUE(on_screen(asked.result, "MES01 text2MES02 text")) << "prompt for disk 2";
    EXPECT_TRUE(fs::exists(rig.c / "VX" / "ONE.TXT"));
    EXPECT_FALSE(fs::exists(rig.c / "VX" / "TWO.TXT"));

    fs::remove_all(rig.c / "VX");
    // Exactly two prompts: any other would run out of keys before the step ends.
    CopyRun done = run_copy(rig, {}, '1', "disk:2,Enter,disk:1,Enter", true);
    ASSERT_TRUE(done.returned);
    EXPECT_EQ(Rig::read(rig.c / "VX" / "ONE.TXT"), "one\n");
    EXPECT_EQ(Rig::read(rig.c / "VX" / "TWO.TXT"), "two\n");
    EXPECT_EQ(Rig::read(rig.c / "VX" / "THREE.TXT"), "three\n");
    EXPECT_EQ(log_of(rig),
              kLogStart + "[FILE]\nC:\\VX\\ONE.TXT\nC:\\VX\\TWO.TXT\nC:\\VX\\THREE.TXT\n");
}

// An entry with a folder part arrives in the installation directory under its
// last name part; the check after the copy, the log and the overwrite question
// all name that file, so the copies after it go on.
TEST(Copy, EntriesWithFoldersOnDisksOneAndTwo) {
    Rig rig;
    rig.script(files_script({"0|1|SUB\\S.TXT", "0|2|DEEP\\ER\\T.TXT", "0|1|AFTER.TXT"}));
    Rig::file(rig.disk1 / "SUB" / "S.TXT", "s\n");
    Rig::file(rig.disk2 / "DEEP" / "ER" / "T.TXT", "t\n");
    Rig::file(rig.disk1 / "AFTER.TXT", "after\n");

    CopyRun r = run_copy(rig, {}, '1', "disk:2,Enter,disk:1,Enter", true);
    ASSERT_TRUE(r.returned);
    EXPECT_FALSE(on_screen(r.result, "FCO09 text"));
    EXPECT_EQ(Rig::read(rig.c / "VX" / "S.TXT"), "s\n");
    EXPECT_EQ(Rig::read(rig.c / "VX" / "T.TXT"), "t\n");
    EXPECT_EQ(Rig::read(rig.c / "VX" / "AFTER.TXT"), "after\n");
    EXPECT_EQ(log_of(rig), kLogStart + "[FILE]\nC:\\VX\\S.TXT\nC:\\VX\\T.TXT\nC:\\VX\\AFTER.TXT\n");

    // The file that would be replaced is the one the question names.
    Rig again;
    again.script(files_script({"0|1|SUB\\S.TXT"}));
    Rig::file(again.disk1 / "SUB" / "S.TXT", "new\n");
    Rig::file(again.c / "VX" / "S.TXT", "old\n");
    CopyRun kept = run_copy(again, {}, '2', "Down,Enter");
    ASSERT_TRUE(kept.returned);
    EXPECT_EQ(Rig::read(again.c / "VX" / "S.TXT"), "old\n");
    CopyRun asked = run_copy(again, {}, '2', "");
    EXPECT_TRUE(on_screen(asked.result, "S.TXTFCO08 text"));
}

TEST(Copy, PromptRepeatsUntilTheDiskIsThere) {
    Rig rig;
    rig.script(files_script({"0|2|TWO.TXT"}));
    Rig::file(rig.disk2 / "TWO.TXT", "two\n");
    CopyRun r = run_copy(rig, {}, '1', "Enter,x,disk:2,Enter");
    ASSERT_TRUE(r.returned);
    EXPECT_TRUE(fs::exists(rig.c / "VX" / "TWO.TXT"));
}

TEST(Copy, EscAtTheDiskPromptEndsWithStatusOne) {
    Rig rig;
    rig.script(files_script({"0|2|TWO.TXT"}));
    CopyRun r = run_copy(rig, {}, '1', "Esc");
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(r.result.status, 1);
}

TEST(Copy, MissingDistributionFileEndsWithStatusOne) {
    Rig rig;
    rig.script(files_script({"0|1|ONE.TXT", "0|1|GONE.TXT", "0|1|THREE.TXT"}));
    Rig::file(rig.disk1 / "ONE.TXT", "one\n");
    Rig::file(rig.disk1 / "THREE.TXT", "three\n");
    CopyRun r = run_copy(rig, {}, '1', "Enter");
    EXPECT_FALSE(r.returned);
    EXPECT_EQ(r.result.status, 1);
    EXPECT_EQ(log_of(rig), kLogStart + "[FILE]\nC:\\VX\\ONE.TXT\n");
    EXPECT_FALSE(fs::exists(rig.c / "VX" / "THREE.TXT"));
}

TEST(Copy, OverwriteQuestion) {
    const struct {
        char modus;
        const char* keys;
        const char* content;
    } cases[] = {
        {'2', "Enter", "new\n"},       // item 0: overwrite
        {'2', "Down,Enter", "old\n"},  // item 1: keep
        {'2', "Esc", "old\n"},
        {'1', "", "new\n"},  // automatic: no question
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.script(files_script({"0|1|FILE.TXT"}));
        Rig::file(rig.disk1 / "FILE.TXT", "new\n");
        Rig::file(rig.c / "VX" / "FILE.TXT", "old\n");
        CopyRun r = run_copy(rig, {}, c.modus, c.keys);
        ASSERT_TRUE(r.returned) << c.keys;
        EXPECT_EQ(Rig::read(rig.c / "VX" / "FILE.TXT"), c.content) << c.keys;
        EXPECT_EQ(log_of(rig), kLogStart + "[FILE]\nC:\\VX\\FILE.TXT\n") << "listed all the same";
    }
    Rig rig;
    rig.script(files_script({"0|1|FILE.TXT"}));
    Rig::file(rig.disk1 / "FILE.TXT", "new\n");
    Rig::file(rig.c / "VX" / "FILE.TXT", "old\n");
    CopyRun asked = run_copy(rig, {}, '2', "");
    EXPECT_TRUE(on_screen(asked.result, "FILE.TXTFCO08 text"));
    EXPECT_TRUE(on_screen(asked.result, "FCO06 text"));
    EXPECT_TRUE(on_screen(asked.result, "FCO07 text"));
}

// The mask as the copy of BIG.DAT onto a full drive C: left it: the error box
// keeps the progress rows in sight. The drive has room for the log's entries.
CopyRun mask_at_failure(Rig& rig, const std::vector<std::string>& entries, long free = 4096) {
    rig.machine_extra = "[free]\nC = " + std::to_string(free) + "\n";
    Rig::file(rig.disk1 / "A.TXT", "a\n");
    Rig::raw_file(rig.disk1 / "BIG.DAT", std::string(20000, 'b'));
    rig.script(files_script(entries));
    CopyRun r = run_copy(rig, {}, '1', "");
    EXPECT_TRUE(on_screen(r.result, "FCO09 text"));
    return r;
}

TEST(CopyMask, ThreeOfTwelve) {
    Rig rig;
    CopyRun r = mask_at_failure(rig, {"00|1|A.TXT", "0|1|BIG.DAT", "000000000|1|A.TXT"});
    EXPECT_EQ(r.total, 12);
    EXPECT_EQ(cells(r.result, 40, 12, 5), "25 % ");
    EXPECT_EQ(cells(r.result, 38, 8, 12), "3   /   12  ");
    EXPECT_EQ(cells(r.result, 14, 10, 12), std::string(12, '\xDB'));
    EXPECT_EQ(r.result.ch(26, 10), 0xB0);
    EXPECT_EQ(r.result.attr(14, 10) & 0x0F, 4) << "bar in red";
    EXPECT_EQ(cells(r.result, 10, 10, 2), "0%");
    EXPECT_EQ(cells(r.result, 67, 10, 4), "100%");
    EXPECT_EQ(cells(r.result, 20, 8, 10), "MAC01 text");
    EXPECT_EQ(cells(r.result, 20, 12, 10), "MAC02 text");
}

TEST(CopyMask, PercentageBeyondThreeHundredTwentySevenFiles) {
    Rig rig;
    std::string zeros(120, '0');
    CopyRun r = mask_at_failure(
        rig,
        {zeros + "|1|A.TXT", zeros + "|1|A.TXT", zeros + "|1|A.TXT", "0|1|BIG.DAT", "0|1|A.TXT"},
        8192);  // 361 entries of 13 bytes
    EXPECT_EQ(r.total, 362);
    EXPECT_EQ(cells(r.result, 40, 12, 5), "99 % ");
    EXPECT_EQ(cells(r.result, 38, 8, 15), "361   /   362  ");
    EXPECT_EQ(cells(r.result, 14, 10, 49), std::string(49, '\xDB'));
    EXPECT_EQ(r.result.ch(63, 10), 0xB0);
}

// Every file's lines start at the window's top, so the mask's frames and
// labels below stay whole however many files are copied.
TEST(CopyMask, LinesLeaveTheMaskReadable) {
    Rig rig;
    CopyRun r = mask_at_failure(rig, {"000000|1|A.TXT", "0|1|BIG.DAT"});
    for (int x = 6; x < 75; ++x) EXPECT_EQ(r.result.ch(x, 21), 0xC4) << "bottom edge, column " << x;
    for (int y = 22; y <= 25; ++y)
        EXPECT_EQ(cells(r.result, 1, y, 80).find("FCO04"), std::string::npos);
    EXPECT_EQ(r.result.ch(6, 7), 0xDA) << "upper box still framed";
    EXPECT_EQ(cells(r.result, 20, 8, 10), "MAC01 text") << "nothing scrolled";
    EXPECT_EQ(cells(r.result, 10, 10, 2), "0%") << "no line lands on the bar row";
    for (int row = 9; row <= 13; ++row)
        EXPECT_NE(cells(r.result, 6, row, 5), "FCO04") << "row " << row;
    EXPECT_EQ(cells(r.result, 6, 8, 5), "FCO04");
    for (int x = 7; x < 73; ++x) EXPECT_EQ(r.result.ch(x, 13), 0xC4) << "upper box bottom " << x;
}

TEST(Copy, EmptyOrMissingSectionCopiesNothing) {
    const char* scripts[] = {
        "[FILES]\n\n0|1|A.TXT\n[CONFIG]\n",  // empty first line
        "[files]\n0|1|A.TXT\n[CONFIG]\n",    // header in lower case: not the section
        "[FILES]\n[CONFIG]\n0|1|A.TXT\n",    // ends at once
    };
    for (const char* s : scripts) {
        Rig rig;
        rig.script(s);
        Rig::file(rig.disk1 / "A.TXT", "a\n");
        CopyRun r = run_copy(rig, {}, '1', "");
        ASSERT_TRUE(r.returned) << s;
        EXPECT_EQ(r.total, 0) << s;
        EXPECT_FALSE(fs::exists(rig.c / "VX" / "A.TXT")) << s;
    }
}

// A copy that fails is a file error: it ends with status 0 as the file-error
// exit and the full-drive box do.
TEST(CopyFailure, FullDiskIsReportedAndEndsAsTheOtherFileErrors) {
    Rig rig;
    rig.machine_extra = "[free]\nC = 4096\n";
    rig.script(files_script({"0|1|BIG.DAT", "0|1|SMALL.TXT"}));
    Rig::raw_file(rig.disk1 / "BIG.DAT", std::string(20000, 'b'));
    Rig::file(rig.disk1 / "SMALL.TXT", "s\n");
    CopyRun shown = run_copy(rig, {}, '1', "");
    EXPECT_TRUE(on_screen(shown.result, "GET04 text"));
    EXPECT_TRUE(on_screen(shown.result, "FCO09 text"));
    EXPECT_TRUE(on_screen(shown.result, "BIG.DAT"));
    EXPECT_TRUE(on_screen(shown.result, "FCO10 text"));

    CopyRun ended = run_copy(rig, {}, '1', "Enter");
    EXPECT_FALSE(ended.returned);
    EXPECT_EQ(ended.result.status, 0);
    EXPECT_FALSE(fs::exists(rig.c / "VX" / "SMALL.TXT")) << "nothing copied after the failure";
}

// A command interpreter whose COPY refuses "/v" (DOSBox's) gets the command
// once more without the switch; the copy error is only for a copy that fails
// both ways.
TEST(CopyRetry, WithoutTheVerifySwitchWhenTheFirstCopyDidNotArrive) {
    Rig rig;
    steprig::use_picky_shell(rig);
    rig.script(files_script({"0|1|A.TXT", "0|2|B.TXT"}));
    Rig::file(rig.disk1 / "A.TXT", "a\n");
    Rig::file(rig.disk2 / "B.TXT", "b\n");
    CopyRun r = run_copy(rig, {}, '1', "disk:2,Enter");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(Rig::read(rig.c / "VX" / "A.TXT"), "a\n");
    EXPECT_EQ(Rig::read(rig.c / "VX" / "B.TXT"), "b\n");
    EXPECT_EQ(steprig::picky_shell().lines,
              (std::vector<std::string>{"copy A.TXT C:\\VX /v >NUL", "copy A.TXT C:\\VX >NUL",
                                        "copy B.TXT C:\\VX /v >NUL", "copy B.TXT C:\\VX >NUL"}));

    Rig fails;
    steprig::use_picky_shell(fails, false);
    fails.script(files_script({"0|1|A.TXT"}));
    Rig::file(fails.disk1 / "A.TXT", "a\n");
    CopyRun shown = run_copy(fails, {}, '1', "");
    EXPECT_FALSE(shown.returned);
    EXPECT_TRUE(on_screen(shown.result, "FCO10 text"));
    EXPECT_EQ(steprig::picky_shell().lines.size(), 2u) << "tried once more, then the error";
}

// A log that cannot take the copy's entries (no room for the header, or room
// for nothing after it) ends with its own message before any file is copied, so
// no file arrives that the uninstaller would not know of.
TEST(CopyFailure, LogThatCannotBeWrittenIsToldAndNothingIsCopied) {
    for (long free : {0L, 8L}) {  // "[FILE]" and its CR LF take 8 bytes
        SCOPED_TRACE("free " + std::to_string(free));
        Rig rig;
        rig.texts["fehs4"] = steprig::text_of("fehs4");
        rig.machine_extra = "[free]\nC = " + std::to_string(free) + "\n";
        rig.script(files_script({"0|1|A.TXT"}));
        Rig::file(rig.disk1 / "A.TXT", "a\n");
        CopyRun r = run_copy(rig, {}, '1', "");
        EXPECT_FALSE(r.returned);
        EXPECT_TRUE(r.result.keys_exhausted);
        EXPECT_TRUE(on_screen(r.result, "FEHS4 text"));
        EXPECT_FALSE(fs::exists(rig.c / "VX" / "A.TXT"));
        EXPECT_EQ(log_of(rig), kLogStart + (free == 0 ? "" : "[FILE]\n"));
    }
}

}  // namespace
