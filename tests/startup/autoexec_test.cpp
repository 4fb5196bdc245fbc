// AUTOEXEC.BAT editing: placements with the "@" forms at the top, the line end
// rule, the choice of the MSCDEX directory by DOS date, the merge into an
// existing MSCDEX call, and the start-up-menu variant.
#include "startup/autoexec.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>

#include "rig.h"
#include "startup/change.h"
#include "startup/mscdex.h"

namespace {

using srig::Lauf;
using srig::Rig;

// Checks how AUTOEXEC.BAT is edited: a test gives a Rig script lines and a start file, runs the
// editing inside the virtual PC and compares the file read back. A script line holds component
// numbers, a key, the entry text, a placement and a comment ID; lines containing the key go out
// first, then the entry goes in under its REM line, with "#" turned into a directory. Tables drive
// the placements, the choice of the MSCDEX directory and the merge; single tests cover backup and
// log, a second run and the start-up-menu variant.
const std::string A = "REM  CMT01 text\nC:\\VX\\X.EXE\n";
// At the top no ECHO OFF has run yet, and DOS would print lines that lack the "@".
const std::string A_TOP = "@REM  CMT01 text\n@C:\\VX\\X.EXE\n";

// What the change step does before it calls the editing.
void autoexec_only(Lauf& l) {
    // No result of these two calls is handed on, so whatever the editing needs from them comes
    // through shared state; they have to come first.
    mscdex_datum_neu();
    get_bootdrive();
    chg_autoexec(l.flags, l.env);
}

struct Placement {
    const char* name;
    std::string before, place, after;
};

const std::string BAT = "@ECHO OFF\nPATH=C:\\DOS\n";
const std::string BLANKS = "           ";

// One line end is added after the old text whether or not it has one: with "last", BAT already
// ends in \n and an empty line appears before the entry, while BLANKS has none and the entry
// follows directly. A "before" text that is not found falls back to the top, an "after" text to
// the end. An unknown placement inserts nothing, yet the line end is still added.
const Placement kPlacements[] = {
    {"first_has_at_forms", BAT, "first", A_TOP + BAT + "\n"},
    {"last", BAT, "last", BAT + "\n" + A},
    {"before_found", BAT, "before=path", "@ECHO OFF\n" + A + "PATH=C:\\DOS\n\n"},
    {"before_line_one_has_at_forms", BAT, "before=@echo", A_TOP + BAT + "\n"},
    {"after_found", BAT, "after=path", BAT + A + "\n"},
    {"before_missing_goes_top", BAT, "before=win", A_TOP + BAT + "\n"},
    {"after_missing_goes_end", BAT, "after=win", BAT + "\n" + A},
    {"after_last_line_without_line_end", "@ECHO OFF\nPATH=C:\\DOS", "after=path", BAT + A},
    {"unknown_placement", BAT, "somewhere", BAT + "\n"},
    {"created_file_first", BLANKS, "first", A_TOP + BLANKS + "\n"},
    {"created_file_last", BLANKS, "last", BLANKS + "\n" + A},
};

class AutoexecPlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(AutoexecPlacement, InsertsAtTheNamedPlace) {
    const Placement& p = GetParam();
    Rig rig;
    rig.script("", "0|X.EXE|#\\X.EXE|" + p.place + "|cmt01\n");
    rig.write_c("AUTOEXEC.BAT", p.before);
    rig.run(autoexec_only);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"), p.after);
    EXPECT_TRUE(srig::crlf_only(rig.bytes_c("AUTOEXEC.BAT")));
    EXPECT_FALSE(rig.exists_c("AUTOEXEC.$$$"));
    EXPECT_FALSE(rig.exists_c("ZWISCHEN.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Autoexec, AutoexecPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Autoexec, BackupAndLog) {
    Rig rig;
    rig.script("", "0|X.EXE|#\\X.EXE|last|cmt01\n");
    rig.write_c("AUTOEXEC.BAT", "@ECHO OFF");
    rig.run(autoexec_only);
    // The backup is not a byte copy: the file written above has no line end, the backup has one.
    EXPECT_EQ(rig.text_c("AUTOEXEC.VX"), "@ECHO OFF\n");
    EXPECT_EQ(rig.text_c("VX\\UNINST.TXT"), "[DIRECTORY]\nC:\\VX\n[AUTOEXEC]\nX.EXE\n");
}

// ---- The MSCDEX directory -------------------------------------------------

void dated(const Rig& rig, const std::string& dir, int year) {
    rig.raw_c(dir + "\\MSCDEX.EXE", "MZ");
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 1994 is stored as 94 and month 5 is June.
    t.tm_year = year - 1900;
    t.tm_mon = 5;
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    // Equal years give equal file times, which the same-date rows of the table depend on.
    utimbuf u{std::mktime(&t), std::mktime(&t)};
    utime(Rig::at(rig.c, dir + "\\MSCDEX.EXE").c_str(), &u);
}

struct Mscdex {
    const char* name;
    std::string path;                                 // PATH value
    std::vector<std::pair<std::string, int>> copies;  // directory on C:, year
    std::string text;                                 // entry text of the script line
    std::string dir;                                  // what "#" became
};

// The newest copy wins. On equal dates a later PATH directory beats an earlier one and C:\VX beats
// PATH: DOS and TOOLS, both 1994, give C:\TOOLS; DOS 1996 with TOOLS 1994 gives C:\DOS. With no
// copy at all "#" becomes C:\VX. The name in the entry counts when written all upper or all lower
// case, so Mscdex.exe gets C:\VX although DOS holds a copy.
const Mscdex kMscdex[] = {
    {"none_anywhere", "C:\\DOS", {}, "#\\MSCDEX.EXE /D:VXCD001", "C:\\VX"},
    {"on_path_only", "C:\\DOS", {{"DOS", 1994}}, "#\\MSCDEX.EXE /D:VXCD001", "C:\\DOS"},
    {"same_date_later_wins",
     "C:\\DOS;C:\\TOOLS",
     {{"DOS", 1994}, {"TOOLS", 1994}},
     "#\\MSCDEX.EXE /D:VXCD001",
     "C:\\TOOLS"},
    {"newest_on_path_wins",
     "C:\\DOS;C:\\TOOLS",
     {{"DOS", 1996}, {"TOOLS", 1994}},
     "#\\MSCDEX.EXE /D:VXCD001",
     "C:\\DOS"},
    {"own_copy_as_new_wins",
     "C:\\DOS",
     {{"DOS", 1994}, {"VX", 1994}},
     "#\\MSCDEX.EXE /D:VXCD001",
     "C:\\VX"},
    {"own_copy_older",
     "C:\\DOS",
     {{"DOS", 1996}, {"VX", 1994}},
     "#\\MSCDEX.EXE /D:VXCD001",
     "C:\\DOS"},
    {"own_copy_newer",
     "C:\\DOS",
     {{"DOS", 1994}, {"VX", 1996}},
     "#\\MSCDEX.EXE /D:VXCD001",
     "C:\\VX"},
    {"path_piece_blanks_and_backslash",
     " c:\\dos\\ ;",
     {{"DOS", 1994}},
     "#\\MSCDEX.EXE /D:VXCD001",
     "C:\\DOS"},
    {"lower_case_name_counts", "C:\\DOS", {{"DOS", 1994}}, "#\\mscdex.exe /D:VXCD001", "C:\\DOS"},
    {"mixed_case_name_is_no_mscdex_line",
     "C:\\DOS",
     {{"DOS", 1994}},
     "#\\Mscdex.exe /D:VXCD001",
     "C:\\VX"},
    {"missing_directory_passed_over",
     "C:\\NONE;C:\\DOS",
     {{"DOS", 1994}},
     "#\\MSCDEX.EXE /D:VXCD001",
     "C:\\DOS"},
};

class MscdexDirectory : public ::testing::TestWithParam<Mscdex> {};

TEST_P(MscdexDirectory, HashBecomesTheNewestCopy) {
    const Mscdex& m = GetParam();
    Rig rig;
    rig.env = {"PATH=" + m.path};
    for (const auto& [dir, year] : m.copies) dated(rig, dir, year);
    rig.script("", "0|VXCD|" + m.text + "|last|cmt01\n");
    rig.write_c("AUTOEXEC.BAT", "@ECHO OFF\n");
    rig.run(autoexec_only);
    std::string want = m.text;
    want.replace(0, 1, m.dir);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"), "@ECHO OFF\n\nREM  CMT01 text\n" + want + "\n");
}

INSTANTIATE_TEST_SUITE_P(Autoexec, MscdexDirectory, ::testing::ValuesIn(kMscdex),
                         [](const auto& i) { return std::string(i.param.name); });

// An empty piece of PATH names no directory: a copy in the root of the
// current drive is not taken for it.
TEST(Autoexec, EmptyPathPieceNamesNoDirectory) {
    Rig rig;
    // PATH has an empty piece before its first ";" and another after its last. Joined with
    // "\MSCDEX.EXE" such a piece would name the root of A:, where the only copy lies.
    rig.env = {"PATH=;C:\\NONE;"};
    Rig::raw(rig.a / "MSCDEX.EXE", "MZ");  // the root of the current drive A:
    rig.script("", "0|VXCD|#\\MSCDEX.EXE /D:VXCD001|last|cmt01\n");
    rig.write_c("AUTOEXEC.BAT", "@ECHO OFF\n");
    rig.run(autoexec_only);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"),
              "@ECHO OFF\n\nREM  CMT01 text\nC:\\VX\\MSCDEX.EXE /D:VXCD001\n");
}

// ---- Merging into an MSCDEX call -------------------------------------------

const std::string KEY = "MSCDEX.EXE /D:VXCD001";
// Only the first switch of the entry text is merged into a call: /D:VXCD001 is appended, /L:E is
// not. The key holds .EXE and that switch side by side, so MSCDEX.EXE /D:MSCD001 does not contain
// it and stays in the file for the merge.
const std::string LINE = "0|" + KEY + "|#\\MSCDEX.EXE /D:VXCD001 /L:E|last|cmt01\n";
const std::string NEW = "REM  CMT01 text\nC:\\VX\\MSCDEX.EXE /D:VXCD001 /L:E\n";

struct Merge {
    const char* name;
    std::string key_line, before, after;
};

// A call is active unless its line starts, after blanks or an "@", with ";" or with REM in any
// letter case, even with no blank behind it as in REMMSCDEX. One active call is enough to keep the
// new lines out; with remarks alone NEW goes in whole.
const Merge kMerges[] = {
    {"active_call_gets_the_switch", LINE, "@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:MSCD001 /M:10\n",
     "@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:MSCD001 /M:10 /D:VXCD001\n\n"},
    {"lower_case_call_merged", LINE, "c:\\dos\\mscdex /d:mscd001\n",
     "c:\\dos\\mscdex /d:mscd001 /D:VXCD001\n\n"},
    {"call_with_the_switch_is_kept", LINE, "C:\\DOS\\MSCDEX /d:vxcd001\n",
     "C:\\DOS\\MSCDEX /d:vxcd001\n\n"},
    {"two_calls_both_merged", LINE, "MSCDEX /D:A\nMSCDEX /D:B\n",
     "MSCDEX /D:A /D:VXCD001\nMSCDEX /D:B /D:VXCD001\n\n"},
    {"rem_call_left_alone", LINE, "REM C:\\DOS\\MSCDEX.EXE /D:MSCD001\n",
     "REM C:\\DOS\\MSCDEX.EXE /D:MSCD001\n\n" + NEW},
    {"at_rem_call_left_alone", LINE, "@rem MSCDEX /D:A\n", "@rem MSCDEX /D:A\n\n" + NEW},
    {"indented_rem_left_alone", LINE, "   Rem MSCDEX /D:A\n", "   Rem MSCDEX /D:A\n\n" + NEW},
    {"semicolon_left_alone", LINE, ";MSCDEX /D:A\n", ";MSCDEX /D:A\n\n" + NEW},
    {"remark_prefix_left_alone", LINE, "REMMSCDEX /D:A\n", "REMMSCDEX /D:A\n\n" + NEW},
    {"no_call_inserts", LINE, "@ECHO OFF\n", "@ECHO OFF\n\n" + NEW},
    // A key of "MSCDEX" alone takes every MSCDEX line out before the merge looks.
    {"bare_key_replaces_the_call", "0|MSCDEX|#\\MSCDEX.EXE /D:VXCD001|last|cmt01\n",
     "@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:MSCD001\n",
     "@ECHO OFF\n\nREM  CMT01 text\nC:\\VX\\MSCDEX.EXE /D:VXCD001\n"},
    // Without "/" the switch is empty and every active call counts as providing it.
    {"no_switch_means_provided", "0|MSCDEX.EXE /X|#\\MSCDEX.EXE|last|cmt01\n",
     "C:\\DOS\\MSCDEX.EXE /D:A\n", "C:\\DOS\\MSCDEX.EXE /D:A\n\n"},
};

class MscdexMerge : public ::testing::TestWithParam<Merge> {};

TEST_P(MscdexMerge, MergesOnlyIntoActiveCalls) {
    const Merge& m = GetParam();
    Rig rig;
    rig.script("", m.key_line);
    rig.write_c("AUTOEXEC.BAT", m.before);
    rig.run(autoexec_only);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"), m.after);
    EXPECT_TRUE(srig::crlf_only(rig.bytes_c("AUTOEXEC.BAT")));
}

INSTANTIATE_TEST_SUITE_P(Autoexec, MscdexMerge, ::testing::ValuesIn(kMerges),
                         [](const auto& i) { return std::string(i.param.name); });

// Both runs log the merged switch beside the key: the second run's log
// replaces the first's, and the uninstaller must still find the word.
TEST(Autoexec, MergedCallIsLeftAsItIsOnTheSecondRun) {
    Rig rig;
    rig.script("", LINE);
    rig.write_c("AUTOEXEC.BAT", "C:\\DOS\\MSCDEX.EXE /D:MSCD001\n");
    rig.run(autoexec_only);
    rig.run(autoexec_only);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"), "C:\\DOS\\MSCDEX.EXE /D:MSCD001 /D:VXCD001\n\n\n");
    const std::string run = "[AUTOEXEC]\n" + KEY + "\nMSCDEX|/D:VXCD001\n";
    EXPECT_EQ(rig.text_c("VX\\UNINST.TXT"), "[DIRECTORY]\nC:\\VX\n" + run + run);
}

// The switch is logged only where it stands as a word of its own in an active
// call: a call that has the entry by its key, or the switch inside a longer
// word, gives the uninstaller no word to take out.
TEST(Autoexec, MergeEntryOnlyForTheSwitchAsAWord) {
    struct Case {
        std::string autoexec;
        bool logged;
    };
    const Case cases[] = {
        {"C:\\DOS\\MSCDEX.EXE /D:X\n", true},
        {"C:\\DOS\\MSCDEX.EXE /M:4 /D:VXCD001\n", true},
        {"C:\\DOS\\MSCDEX.EXE /D:VXCD0012\n", false},
        {"REM C:\\DOS\\MSCDEX.EXE\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoexec);
        Rig rig;
        rig.script("", LINE);
        rig.write_c("AUTOEXEC.BAT", c.autoexec);
        rig.run(autoexec_only);
        const std::string log = rig.text_c("VX\\UNINST.TXT");
        EXPECT_EQ(log.find("MSCDEX|/D:VXCD001\n") != std::string::npos, c.logged) << log;
    }
}

// ---- Start-up-menu variant --------------------------------------------------

void menu_only(Lauf& l) {
    mscdex_datum_neu();
    get_bootdrive();
    chg_autoexec_menu(l.flags, l.env);
}

TEST(AutoexecMenu, ThreeEntriesAtTheTopInScriptOrder) {
    Rig rig;
    // The placements are ignored here: last, after=path and nowhere all lead to the top, in script
    // order. REM is followed by one blank, not by two as in the plain editing.
    rig.script("",
               "0|A.EXE|#\\A.EXE|last|cmt01\n0|B.EXE|#\\B.EXE|after=path|cmt02\n"
               "0|C.EXE|#\\C.EXE|nowhere|cmt03\n");
    rig.write_c("AUTOEXEC.BAT", BAT);
    rig.run(menu_only);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"),
              "@REM CMT01 text\n@C:\\VX\\A.EXE\n@REM CMT02 text\n@C:\\VX\\B.EXE\n"
              "@REM CMT03 text\n@C:\\VX\\C.EXE\n" +
                  BAT + "\n\n");
}

// The second entry's key takes the first entry's lines out, so the file is
// shorter than the entry's place: the entry goes to the end instead of being lost.
TEST(AutoexecMenu, ShortWorkCopyStillGetsTheEntry) {
    Rig rig;
    // The key "1" occurs in both lines of the first entry, @REM CMT01 text and @C:\VX\A1.EXE, so
    // both go out and only empty lines are left before the second entry.
    rig.script("", "0|A1|#\\A1.EXE|last|cmt01\n0|1|#\\B.EXE|last|cmt02\n");
    rig.write_c("AUTOEXEC.BAT", "");
    rig.run(menu_only);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"), "\n\n@REM CMT02 text\n@C:\\VX\\B.EXE\n");
}

}  // namespace
