// CONFIG.SYS editing as the installer does it: contents x script lines x
// placements, the line end at the end of the file, the backup, the log, a
// second installation, two qualifying components and the start-up-menu variant.
#include "startup/config.h"

#include <gtest/gtest.h>

#include "rig.h"
#include "startup/change.h"

namespace {

using srig::Lauf;
using srig::Rig;

// What the script line with key A.SYS and message cmt01 becomes: the catalogue text behind "REM
// ", then the entry with # replaced by the installation path C:\VX.
const std::string E = "REM  CMT01 text\nDEVICE=C:\\VX\\A.SYS\n";
// The rig writes the first two lines before the run; the [CONFIG] heading is added by the editing,
// and the keys follow it.
const std::string LOG_HEAD = "[DIRECTORY]\nC:\\VX\n[CONFIG]\n";

// Runs the CONFIG.SYS step alone, without AUTOEXEC.BAT. The boot drive is determined before the
// file is edited.
void config_only(Lauf& l) {
    get_bootdrive();
    chg_config(l.flags);
}

struct Placement {
    const char* name;
    std::string before;  // CONFIG.SYS as the user has it
    std::string place;   // placement field of the script line
    std::string after;   // CONFIG.SYS afterwards
    // False where nothing is inserted: the key is then missing from the log, but the [CONFIG]
    // heading is still expected.
    bool logged = true;
};

// 205 characters with the anchor at the very end, so a search or copy that stopped early in the
// line would miss it or cut it off.
const std::string LONG = "REM " + std::string(190, 'x') + " anchorword";

// The empty lines in the results come from the end rule: "FILES=30\n" gains two, "FILES=30" gets
// its line end and one, and a file that already ends with an empty line gains one. With "last" the
// entry stands behind them, otherwise before them. A missing anchor sends "before" to the top and
// "after" to the end. An earlier entry is recognised by its key, so C:\OLD\A.SYS goes although its
// path differs.
const Placement kPlacements[] = {
    {"first", "DOS=HIGH\nFILES=30\n", "first", E + "DOS=HIGH\nFILES=30\n\n\n"},
    {"last", "DOS=HIGH\nFILES=30\n", "last", "DOS=HIGH\nFILES=30\n\n\n" + E},
    {"before_found", "DOS=HIGH\nFILES=30\n", "before=files", "DOS=HIGH\n" + E + "FILES=30\n\n\n"},
    {"after_found", "DOS=HIGH\nFILES=30\n", "after=files", "DOS=HIGH\nFILES=30\n" + E + "\n\n"},
    {"before_missing_goes_top", "DOS=HIGH\n", "before=himem", E + "DOS=HIGH\n\n\n"},
    {"after_missing_goes_end", "DOS=HIGH\n", "after=himem", "DOS=HIGH\n\n\n" + E},
    {"before_line_one", "DOS=HIGH\nFILES=30\n", "before=dos", E + "DOS=HIGH\nFILES=30\n\n\n"},
    {"anchor_only_in_comment", "REM himem first\nDOS=HIGH\n", "after=himem",
     "REM himem first\n" + E + "DOS=HIGH\n\n\n"},
    {"anchor_matches_any_case_of_line", "device=C:\\DOS\\HIMEM.SYS\nDOS=HIGH\n", "after=himem.sys",
     "device=C:\\DOS\\HIMEM.SYS\n" + E + "DOS=HIGH\n\n\n"},
    {"upper_case_anchor_never_matches", "FILES=30\n", "before=FILES", E + "FILES=30\n\n\n"},
    {"no_final_line_end", "DOS=HIGH\nFILES=30", "after=files=30",
     "DOS=HIGH\nFILES=30\n" + E + "\n"},
    {"empty_file_last", "", "last", "\n\n" + E},
    {"empty_file_first", "", "first", E + "\n\n"},
    {"ends_with_empty_line", "DOS=HIGH\n\n", "last", "DOS=HIGH\n\n\n" + E},
    {"unknown_placement_inserts_nothing", "DOS=HIGH\n", "middle", "DOS=HIGH\n\n\n", false},
    {"after_without_anchor_goes_end", "DOS=HIGH\n", "after", "DOS=HIGH\n\n\n" + E},
    {"before_without_anchor_goes_top", "DOS=HIGH\n", "before=", E + "DOS=HIGH\n\n\n"},
    {"earlier_copy_removed", "DEVICE=C:\\OLD\\A.SYS\nDOS=HIGH\n", "first", E + "DOS=HIGH\n\n\n"},
    {"old_comment_stays", "REM  old\nDEVICE=C:\\OLD\\A.SYS\nDOS=HIGH\n", "last",
     "REM  old\nDOS=HIGH\n\n\n" + E},
    {"long_line_kept_whole", LONG + "\nDOS=HIGH\n", "after=anchorword",
     LONG + "\n" + E + "DOS=HIGH\n\n\n"},
};

class PlacementTest : public ::testing::TestWithParam<Placement> {};

TEST_P(PlacementTest, InsertsAtTheNamedPlace) {
    const Placement& p = GetParam();
    Rig rig;
    // Fields: component numbers (0 = always), key, entry, placement, message ID.
    rig.script("0|A.SYS|DEVICE=#\\A.SYS|" + p.place + "|cmt01\n", "");
    rig.write_c("CONFIG.SYS", p.before);
    const auto r = rig.run(config_only);
    // 40 is what the test program returns once the body has come back, so the run was not cut
    // short by an error message.
    EXPECT_EQ(r.status, 40);
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), p.after);
    // text_c drops every CR, so the line ends have to be checked on the raw bytes.
    EXPECT_TRUE(srig::crlf_only(rig.bytes_c("CONFIG.SYS")));
    EXPECT_EQ(rig.text_c("VX\\UNINST.TXT"), LOG_HEAD + (p.logged ? "A.SYS\n" : ""));
    for (const char* work : {"CONFIG.$$$", "ZWISCHEN.$$$"}) EXPECT_FALSE(rig.exists_c(work));
}

INSTANTIATE_TEST_SUITE_P(Config, PlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Config, BackupHoldsTheFileBeforeTheFirstChange) {
    Rig rig;
    rig.script("0|A.SYS|DEVICE=#\\A.SYS|first|cmt01\n0|B.SYS|DEVICE=#\\B.SYS|last|cmt02\n", "");
    rig.write_c("CONFIG.SYS", "DOS=HIGH\nFILES=30");
    rig.run(config_only);
    // The backup already has the end rule applied (line end completed, one empty line added) but
    // contains neither entry; a copy taken again before the second entry would show A.SYS.
    EXPECT_EQ(rig.text_c("CONFIG.VX"), "DOS=HIGH\nFILES=30\n\n");
    // Just one empty line stands before B.SYS: the end rule is not applied again between two
    // entries of one run.
    EXPECT_EQ(rig.text_c("CONFIG.SYS"),
              E + "DOS=HIGH\nFILES=30\n\nREM  CMT02 text\nDEVICE=C:\\VX\\B.SYS\n");
    EXPECT_EQ(rig.text_c("VX\\UNINST.TXT"), LOG_HEAD + "A.SYS\nB.SYS\n");
}

TEST(Config, EmptySectionLeavesTheLogAlone) {
    Rig rig;
    rig.script("", "");
    rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
    rig.run(config_only);
    // No [CONFIG] heading here, unlike a section whose line merely inserts nothing.
    EXPECT_EQ(rig.text_c("VX\\UNINST.TXT"), "[DIRECTORY]\nC:\\VX\n");
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), "DOS=HIGH\n\n\n");  // the end rule runs all the same
}

TEST(Config, SecondInstallationKeepsOneEntryAndAddsAComment) {
    Rig rig;
    rig.script("0|A.SYS|DEVICE=#\\A.SYS|last|cmt01\n", "");
    rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
    rig.run(config_only);
    rig.run(config_only);
    // The second run drops the old DEVICE line but not its comment, adds two empty lines by the
    // end rule and appends the entry anew.
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), "DOS=HIGH\n\n\nREM  CMT01 text\n\n\n" + E);
}

struct Selection {
    const char* name;
    // Each character is a component number of its own: "12" means components 1 and 2, not twelve.
    std::string prefix;
    // A character other than "1" sets the flag to -1; components beyond the end of the string keep
    // 0.
    std::string selected;  // "1" at k-1 marks component k
    int passes;
};

// "3" with "001" sets flags 1 and 2 to -1 and flag 3 to 1, hence one pass; "00" qualifies twice
// without any selection.
const Selection kSelections[] = {
    {"always", "0", "", 1},        {"selected", "1", "1", 1},
    {"not_selected", "1", "0", 0}, {"two_selected", "12", "11", 2},
    {"one_of_two", "12", "01", 1}, {"non_digit_is_always", "x", "", 1},
    {"twice_always", "00", "", 2}, {"third_component", "3", "001", 1},
};

class SelectionTest : public ::testing::TestWithParam<Selection> {};

// Every qualifying number is one pass: the entry stands once, with one comment
// line per pass, and the log names the key once per pass.
TEST_P(SelectionTest, OnePassPerQualifyingNumber) {
    const Selection& s = GetParam();
    Rig rig;
    rig.script(s.prefix + "|A.SYS|DEVICE=#\\A.SYS|last|cmt01\n", "");
    rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
    rig.run(config_only, s.selected);
    std::string want = "DOS=HIGH\n\n\n";
    std::string log = LOG_HEAD;
    // With two passes the second removes the DEVICE line of the first and appends comment and
    // entry again, which leaves two comments followed by one entry.
    for (int i = 0; i < s.passes; ++i) {
        want += "REM  CMT01 text\n";
        log += "A.SYS\n";
    }
    if (s.passes) want += "DEVICE=C:\\VX\\A.SYS\n";
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), want);
    EXPECT_EQ(rig.text_c("VX\\UNINST.TXT"), log);
}

INSTANTIATE_TEST_SUITE_P(Config, SelectionTest, ::testing::ValuesIn(kSelections),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Config, LinesWithoutBarAndUnknownMessagesAreHandled) {
    Rig rig;
    // The line without a bar leaves no trace. An unknown or empty message ID still yields a REM
    // line, with no text, and an entry without # is taken over without the path.
    rig.script("just a note\n0|A.SYS|DEVICE=#\\A.SYS|last|nosuch\n0|B.SYS|DEVICE=B.SYS|last|\n",
               "");
    rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
    rig.run(config_only);
    EXPECT_EQ(rig.text_c("CONFIG.SYS"),
              "DOS=HIGH\n\n\nREM  \nDEVICE=C:\\VX\\A.SYS\nREM  \nDEVICE=B.SYS\n");
}

TEST(Config, EntryIsShownInTheEditingWindow) {
    Rig rig;
    rig.script("0|A.SYS|DEVICE=#\\A.SYS|last|cmt01\n", "");
    rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
    const auto r = rig.run([](Lauf& l) {
        config_only(l);
        con::bios_key_wait();  // the run ends here, showing the screen as left
    });
    // The last argument is the length of the expected text: 10 here, 18 for the entry below.
    EXPECT_EQ(srig::cells(r, 7, 8, 10), "CFG12 text");
    EXPECT_EQ(srig::cells(r, 6, 9, 18), "DEVICE=C:\\VX\\A.SYS");
}

// A CONFIG.SYS with a start-up menu: the entries go to its end under one
// [COMMON] line, in script order, whatever their placements.
TEST(ConfigMenu, ThreeEntriesUnderOneCommonBlock) {
    Rig rig;
    rig.script(
        "0|A.SYS|DEVICE=#\\A.SYS|last|cmt01\n0|B.SYS|DEVICE=#\\B.SYS|first|cmt02\n"
        "0|C.SYS|DEVICE=#\\C.SYS|after=dos|cmt03\n",
        "");
    // DOS=HIGH would match the third line's after=dos, so an honoured placement would show as an
    // entry inside [A].
    rig.write_c("CONFIG.SYS", "[MENU]\nMENUITEM=A\n[A]\nDOS=HIGH\n");
    rig.run([](Lauf& l) {
        get_bootdrive();
        chg_config_menu(l.flags);
    });
    EXPECT_EQ(rig.text_c("CONFIG.SYS"),
              "[MENU]\nMENUITEM=A\n[A]\nDOS=HIGH\n\n\n[COMMON]\n" + E +
                  "REM  CMT02 text\nDEVICE=C:\\VX\\B.SYS\nREM  CMT03 text\nDEVICE=C:\\VX\\C.SYS\n");
    // The log keeps its [CONFIG] heading in the menu variant too; [COMMON] appears in CONFIG.SYS
    // alone.
    EXPECT_EQ(rig.text_c("VX\\UNINST.TXT"), LOG_HEAD + "A.SYS\nB.SYS\nC.SYS\n");
}

TEST(ConfigMenu, NothingToInsertAddsNoCommonLine) {
    Rig rig;
    rig.script("1|A.SYS|DEVICE=#\\A.SYS|last|cmt01\n", "");
    rig.write_c("CONFIG.SYS", "[MENU]\nDOS=HIGH\n");
    rig.run(
        [](Lauf& l) {
            get_bootdrive();
            chg_config_menu(l.flags);
        },
        "0");
    // Component 1 is deselected by "0", so just the two empty lines of the end rule are added.
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), "[MENU]\nDOS=HIGH\n\n\n");
}

}  // namespace

namespace {

// An old editor's end mark (Ctrl-Z) after the last line: what follows it is
// not part of the file, and the entry still gets a line of its own.
TEST(Config, EndMarkAfterTheLastLine) {
    srig::Rig rig;
    rig.script("0|A.SYS|DEVICE=#\\A.SYS|last|cmt01\n", "");
    // Written raw because the end mark must directly follow the last line, which has no line end;
    // CR LF is therefore spelled out.
    rig.raw_c("CONFIG.SYS", "DOS=HIGH\r\nFILES=30\x1a");
    rig.run(config_only);
    // The mark is gone and FILES=30 is treated like any unfinished last line: a line end, one
    // empty line, then the entry.
    EXPECT_EQ(rig.bytes_c("CONFIG.SYS"), srig::dos_text("DOS=HIGH\nFILES=30\n\n" + E));
}

}  // namespace
