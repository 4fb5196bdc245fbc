// The change step: whether it is needed, its menu (apply, record only,
// cancel, preview), the change record's layouts, the preview, the start-up
// menu detection and the creation of missing start-up files.
#include "startup/change.h"

#include <gtest/gtest.h>

#include "rig.h"
#include "startup/record.h"
#include "tui/extio.h"
#include "tui/sprach.h"

namespace {

using srig::Lauf;
using srig::Rig;

// A script entry has five fields between bars: the component digits, a name, the command, the
// place in the file and the catalogue ID of its comment. Digit 0 applies whatever is selected, "#"
// becomes the installation directory and cmt01 reads "CMT01 text". This one therefore ends up as
// DEVICE=C:\VX\A.SYS below a REM line, placed after the user's DOS= line.
const std::string CON_A = "0|A.SYS|DEVICE=#\\A.SYS|after=dos|cmt01\n";
const std::string AUTO_X = "0|X.EXE|#\\X.EXE|last|cmt02\n";

// ---- Is the step needed? ---------------------------------------------------

struct Needed {
    const char* name;
    // Character k of `selected`, counted from 0, sets the flag of component k+1: '1' gives 1 and
    // anything else gives -1. Components past the end of the string keep 0, so "" selects nothing.
    std::string config, autoexec, selected;
    int want;
};

// The component field is read digit by digit. "31" with the selection "100" means components 3 and
// 1: flag 3 is -1 but flag 1 is 1, so the entry applies. An empty line ends a section, which is
// why an entry below one does not count.
const Needed kNeeded[] = {
    {"both_empty", "", "", "", 0},
    {"always_line", CON_A, "", "", 1},
    {"component_not_selected", "1|A|A|last|cmt01\n", "", "0", 0},
    {"component_selected", "1|A|A|last|cmt01\n", "", "1", 1},
    {"autoexec_only", "", "2|X|X|last|cmt01\n", "01", 1},
    {"second_digit_selected", "31|A|A|last|cmt01\n", "", "100", 1},
    {"line_without_bar_is_no_entry", "0\n", "", "", 0},
    {"empty_first_line_hides_entries", "\n0|A|A|last|cmt01\n", "", "", 0},
};

class StepNeeded : public ::testing::TestWithParam<Needed> {};

TEST_P(StepNeeded, TellsWhetherAnyLineApplies) {
    const Needed& n = GetParam();
    Rig rig;
    rig.script(n.config, n.autoexec);
    // The body runs inside the virtual PC, so its result comes back as printed text in `r.out` and
    // not as a return value.
    const auto r =
        rig.run([](Lauf& l) { dos::printf("needed=%d\n", chg_startup(l.flags)); }, n.selected);
    EXPECT_NE(r.out.find("needed=" + std::to_string(n.want)), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Change, StepNeeded, ::testing::ValuesIn(kNeeded),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- The step's menu --------------------------------------------------------

void step(Lauf& l, char modus) { chg_cfg(l.flags, 1, l.env, modus); }

// googletest builds a new fixture, and with it a new drive directory, for each test. Several
// `choose` calls within one test share that directory, so a later run starts from the files the
// earlier one left.
class Menu : public ::testing::Test {
  protected:
    Rig rig;
    void SetUp() override {
        rig.script(CON_A, AUTO_X);
        rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
        rig.write_c("AUTOEXEC.BAT", "@ECHO OFF\n");
    }
    // Mode '2' brings up the menu. `keys` is a comma-separated list, and a run that wants another
    // key after the last one stops there with `keys_exhausted` set, leaving its screen to be
    // examined.
    pc::RunResult choose(const std::string& keys) {
        return rig.run([](Lauf& l) { step(l, '2'); }, "", keys);
    }
    // The exact text pins the placement as well as the entries: after=dos goes straight below
    // DOS=HIGH, ahead of the empty lines, while "last" goes below an empty line at the end.
    // `text_c` drops the CRs, so line ends are not tested here.
    bool applied() const {
        return rig.text_c("CONFIG.SYS") ==
                   "DOS=HIGH\nREM  CMT01 text\nDEVICE=C:\\VX\\A.SYS\n\n\n" &&
               rig.text_c("AUTOEXEC.BAT") == "@ECHO OFF\n\nREM  CMT02 text\nC:\\VX\\X.EXE\n";
    }
    bool untouched() const {
        return rig.text_c("CONFIG.SYS") == "DOS=HIGH\n" &&
               rig.text_c("AUTOEXEC.BAT") == "@ECHO OFF\n";
    }
};

TEST_F(Menu, ApplyChangesTheFilesWithoutARecord) {
    const auto r = choose("Enter");
    // 40 is what `startup_main` returns after the body, so it proves that the step came back
    // normally instead of ending the program.
    EXPECT_EQ(r.status, 40);
    EXPECT_TRUE(applied());
    EXPECT_FALSE(rig.exists_c("VX\\CHANGES.VX"));
}

TEST_F(Menu, RecordOnlyLeavesTheStartUpFiles) {
    const auto r = choose("Down,Enter");
    EXPECT_EQ(r.status, 40);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(rig.exists_c("VX\\CHANGES.VX"));
    // CONFIG.VX is the backup of CONFIG.SYS; its absence shows that editing was not even begun.
    EXPECT_FALSE(rig.exists_c("CONFIG.VX"));
}

TEST_F(Menu, CancelEndsTheInstallerWithStatusZero) {
    const auto r = choose("Down,Down,Enter");
    // Status 0 instead of 40 means the step ended the program itself and `startup_main` never
    // reached its return.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(rig.exists_c("VX\\CHANGES.VX"));
}

// However the step ends (its cancel exit, a run that stops while the menu or
// the preview waits, or its normal return) no screen save and no catalogue
// outlives the run.
TEST_F(Menu, NothingOutlivesTheRunOnAnyEnd) {
    // The count is compared with its value before the runs, not with zero, so saves held by
    // anything earlier in the process cannot upset the test.
    const int held = screen_saves_held();
    for (const char* keys : {"Down,Down,Enter", "", "Down,Down,Down,Enter", "Enter"}) {
        SCOPED_TRACE(keys);
        choose(keys);
        EXPECT_EQ(screen_saves_held(), held);
        EXPECT_EQ(anfang, nullptr);
    }
}

TEST_F(Menu, EscShowsTheMenuAgain) {
    // Had either Esc closed the step or chosen an item, Enter would not reach the apply item and
    // the files would differ from `applied`.
    choose("Esc,Esc,Enter");
    EXPECT_TRUE(applied());
}

TEST_F(Menu, PreviewThenApply) {
    // The preview has one page here, so "x" closes it. The last Enter then applies, which also
    // shows that the menu comes back with its first item chosen and not the preview item.
    choose("Down,Down,Down,Enter,x,Enter");
    EXPECT_TRUE(applied());
}

TEST_F(Menu, AutomaticModeAppliesWithoutAKey) {
    // No keys are supplied, so any wait for one would set `keys_exhausted`.
    const auto r = rig.run([](Lauf& l) { step(l, '1'); });
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_TRUE(applied());
}

TEST_F(Menu, MenuShowsItsItemsAndTheExplanation) {
    const auto r = choose("");  // the run ends while the menu waits
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_TRUE(srig::on_screen(r, "CFG02 text"));
    // The numbers given to `cells` are column, row and length.
    EXPECT_EQ(srig::cells(r, 6, 6, 10), "CFG01 text");
    EXPECT_EQ(srig::cells(r, 5, 7, 10), "CFG03 text");
    EXPECT_EQ(srig::cells(r, 25, 11, 10), "CFG08 text");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(srig::cells(r, 25, 13 + i, 10), "CFG0" + std::to_string(4 + i) + " text");
}

TEST_F(Menu, PreviewLeavesNoTrace) {
    const auto first = choose("");
    // The preview covers the menu and must restore it completely, including the chosen item: the
    // whole screen is compared with that of a run which never opened the preview.
    const auto again = choose("Down,Down,Down,Enter,x");  // ends at the menu shown again
    EXPECT_EQ(first.cells, again.cells);
}

TEST_F(Menu, PreviewShowsCommentsAndEntries) {
    rig.env = {"PATH=C:\\DOS"};
    // The file only has to exist in a PATH directory. "#\MSCDEX.EXE" is then shown as
    // C:\DOS\MSCDEX.EXE, while "#" in the other entries stays C:\VX.
    rig.raw_c("DOS\\MSCDEX.EXE", "MZ");
    rig.script(CON_A + "2|B.SYS|B.SYS|last|cmt03\n",
               AUTO_X + "0|M|#\\MSCDEX.EXE /D:X|last|cmt04\n");
    const auto r = choose("Down,Down,Down,Enter");  // ends in the preview
    EXPECT_TRUE(srig::on_screen(r, "SCO03 text"));
    EXPECT_EQ(srig::cells(r, 5, 5, 10), "CFG12 text");
    EXPECT_EQ(srig::cells(r, 4, 6, 14), "REM CMT01 text");
    // The text is 18 characters long and 19 cells are read, so the trailing blank proves that
    // nothing follows the entry.
    EXPECT_EQ(srig::cells(r, 4, 7, 19), "DEVICE=C:\\VX\\A.SYS ");
    EXPECT_EQ(srig::cells(r, 4, 8, 10), std::string(10, ' '));  // B.SYS is not selected
    EXPECT_EQ(srig::cells(r, 5, 14, 10), "SCO02 text");
    EXPECT_EQ(srig::cells(r, 4, 15, 14), "REM CMT02 text");
    EXPECT_EQ(srig::cells(r, 4, 16, 12), "C:\\VX\\X.EXE ");
    EXPECT_EQ(srig::cells(r, 4, 17, 14), "REM CMT04 text");
    EXPECT_EQ(srig::cells(r, 4, 18, 22), "C:\\DOS\\MSCDEX.EXE /D:X");
}

TEST(Preview, EmptySectionsSayNothingToShow) {
    Rig rig;
    // The two windows are empty for different reasons: [CONFIG] has no entry at all, and the
    // [AUTOEXEC] entry belongs to component 1, which the selection "0" turns off. Both must give
    // the same message.
    rig.script("", "1|X|X|last|cmt01\n");
    const auto r = rig.run([](Lauf& l) { step(l, '2'); }, "0", "Down,Down,Down,Enter");
    EXPECT_EQ(srig::cells(r, 4, 6, 10), "SCO01 text");
    EXPECT_EQ(srig::cells(r, 4, 7, 10), std::string(10, ' '));
    EXPECT_EQ(srig::cells(r, 4, 15, 10), "SCO01 text");
}

// Ten entries of 100 characters in each file: the preview pages its windows
// (six rows each) and wraps every line at the frame, so each character of every
// entry is seen on one of its pages.
class LongPreview : public ::testing::Test {
  protected:
    // An entry of 100 characters takes rows of 74 and 26, plus one for its comment. Ten entries
    // make 30 rows, or 5 pages of 6. Changing the entry length or count means recalculating
    // `kPages`.
    static constexpr int kRows = 6, kWidth = 74, kPages = 5;  // 10 x (comment + 2 rows)
    Rig rig;
    std::vector<std::string> config, autoexec;  // the entry texts

    // The filler letter differs from entry to entry, so a row of the wrong entry is noticed, and
    // the end mark shows that the tail was not cut off. The length is exactly 100 only while `i`
    // has one digit: 97 characters, then "E", the digit and "!".
    static std::string entry(const std::string& start, int i) {
        std::string text = start + std::to_string(i) + " ";
        while (text.size() < 97) text += char('a' + i);
        return text + "E" + std::to_string(i) + "!";
    }
    void SetUp() override {
        std::string con, aut;
        for (int i = 0; i < 10; ++i) {
            config.push_back(entry("DEVICE=C:\\VX\\D.SYS /N:", i));
            autoexec.push_back(entry("C:\\VX\\P.EXE /N:", i));
            con += "0|K" + std::to_string(i) + "|" + config.back() + "|last|cmt01\n";
            aut += "0|K" + std::to_string(i) + "|" + autoexec.back() + "|last|cmt02\n";
        }
        rig.script(con, aut);
        rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
        rig.write_c("AUTOEXEC.BAT", "@ECHO OFF\n");
    }
    // `more` must be empty or begin with a comma, as it is appended directly to the keys that open
    // the preview. `pages(2)` gives ",PgDn,PgDn" and `pages(0)` gives "", which stays on page 1.
    pc::RunResult preview(const std::string& more) {
        return rig.run([](Lauf& l) { step(l, '2'); }, "", "Down,Down,Down,Enter" + more);
    }
    static std::string pages(int n, const char* key = "PgDn") {
        std::string keys;
        for (int i = 0; i < n; ++i) keys += std::string(",") + key;
        return keys;
    }
    // The rows a window shows over all its pages: comment, then the entry cut
    // at the window's width.
    static std::vector<std::string> rows_of(const std::vector<std::string>& texts,
                                            const std::string& comment) {
        std::vector<std::string> rows;
        for (const std::string& t : texts) {
            rows.push_back(comment);
            for (size_t i = 0; i < t.size(); i += kWidth) rows.push_back(t.substr(i, kWidth));
        }
        // Short rows are padded to the full width because `cells` returns the blanks too; the
        // 26-character remainder of an entry needs 48 of them.
        for (auto& r : rows) r.resize(kWidth, ' ');
        return rows;
    }
};

TEST_F(LongPreview, EveryLineIsShownWholeOnItsPage) {
    const auto want_config = rows_of(config, "REM CMT01 text");
    const auto want_autoexec = rows_of(autoexec, "REM CMT02 text");
    // This must stop the test on a mismatch: the loops below index up to row 29 and would read
    // past the vector if it were shorter.
    ASSERT_EQ(want_config.size(), size_t(kRows * kPages));
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        // A run yields just its final screen, so each page needs a run of its own that stops
        // there.
        const auto r = preview(pages(page));
        ASSERT_TRUE(r.keys_exhausted) << "the preview is still open";
        const std::string number = " " + std::to_string(page + 1) + "/5 ";
        // The number is set against the right end of the frame: " 1/5 " has 5 cells and starts at
        // column 72, ending at 76. Both windows carry it and turn their pages together.
        EXPECT_EQ(srig::cells(r, 77 - int(number.size()), 5, int(number.size())), number);
        EXPECT_EQ(srig::cells(r, 77 - int(number.size()), 14, int(number.size())), number);
        EXPECT_NE(srig::cells(r, 3, 21, 76).find("SCO04 text"), std::string::npos);
        EXPECT_EQ(srig::cells(r, 5, 5, 10), "CFG12 text");
        EXPECT_EQ(srig::cells(r, 5, 14, 10), "SCO02 text");
        for (int row = 0; row < kRows; ++row) {
            EXPECT_EQ(srig::cells(r, 4, 6 + row, kWidth), want_config[size_t(page * kRows + row)]);
            EXPECT_EQ(srig::cells(r, 4, 15 + row, kWidth),
                      want_autoexec[size_t(page * kRows + row)]);
        }
    }
}

TEST_F(LongPreview, KeysPageBackAndForthAndEndTheLastPage) {
    const auto menu = rig.run([](Lauf& l) { step(l, '2'); }, "", "");
    const auto first = preview("");
    // PgUp (or Up) goes back a page; on the first page it stays.
    EXPECT_EQ(preview(",PgDn,PgDn,PgUp,Up").cells, first.cells);
    EXPECT_EQ(preview(",PgUp").cells, first.cells);
    // Any other key shows the next page; after the last page the menu is back.
    EXPECT_EQ(preview(",x,Enter,Space,Down").cells, preview(pages(4)).cells);
    EXPECT_EQ(preview(pages(5)).cells, menu.cells);
    EXPECT_EQ(preview(",Esc").cells, menu.cells);  // Esc ends it at once
    // Seen through, the changes are applied as shown.
    preview(pages(5) + ",Enter");
    // All the runs share one drive. The earlier ones stop in the preview or at the menu without
    // editing, so the applying run has to come last.
    const std::string cfg = rig.text_c("CONFIG.SYS");
    for (const std::string& c : config) EXPECT_NE(cfg.find(c), std::string::npos) << c;
}

TEST(Preview, OnePageShowsNoPageNumbers) {
    Rig rig;
    rig.script(CON_A, AUTO_X);
    const auto r = rig.run([](Lauf& l) { step(l, '2'); }, "", "Down,Down,Down,Enter");
    // C4 is the horizontal line of the DOS character set. Columns 70 to 76 are where a page number
    // would stand.
    EXPECT_EQ(srig::cells(r, 70, 5, 7), std::string(7, '\xC4'));  // the plain frame
    EXPECT_EQ(srig::cells(r, 3, 21, 76).find("SCO04 text"), std::string::npos);
}

// ---- The change record ------------------------------------------------------

const std::string CON_PART = "CCO08 text CCO06 text [dos]\n   DEVICE=C:\\VX\\A.SYS\n";
// The four entries cover the place names last, before=, an unknown word and first. For the unknown
// word "odd" the record leaves the place empty, hence the "CCO08 text " with nothing after its
// blank in `AUTO_PART`.
const std::string AUTO_LINES =
    "0|X.EXE|#\\X.EXE|last|cmt02\n0|Y|Y.EXE|before=path|cmt02\n0|Z|#\\Z|odd|cmt02\n"
    "0|M|#\\MSCDEX.EXE|first|cmt02\n";
const std::string AUTO_PART =
    "CCO08 text CCO04 text\n   C:\\VX\\X.EXE\nCCO08 text CCO07 text [path]\n   Y.EXE\n"
    "CCO08 text \n   C:\\VX\\Z\nCCO08 text CCO05 text\n   C:\\VX\\MSCDEX.EXE\n";

struct Layout {
    const char* name;
    std::string config, autoexec;
    std::string record;  // "" = no file
};

// CCO03 heads the CONFIG.SYS part, CCO01 the AUTOEXEC.BAT part, and CCO02 stands in for a part
// without entries. A part whose section is empty is moved to the front; one whose entries merely
// do not qualify keeps its place and has one empty line less after it. The digits "00" match
// twice, so that entry is recorded twice.
const Layout kLayouts[] = {
    {"both", CON_A + "1|B|B|last|cmt01\n", AUTO_LINES,
     "\nCCO03 text\n\n" + CON_PART + "\nCCO01 text\n\n" + AUTO_PART},
    {"config_only", CON_A, "", "\nCCO01 text\n\nCCO02 text\n\nCCO03 text\n\n" + CON_PART},
    {"autoexec_only", "", AUTO_LINES, "\nCCO03 text\n\nCCO02 text\n\nCCO01 text\n\n" + AUTO_PART},
    {"neither", "", "", ""},
    {"config_without_qualifying_entry", "1|B|B|last|cmt01\n", AUTO_X,
     "\nCCO03 text\n\nCCO02 text\nCCO01 text\n\nCCO08 text CCO04 text\n   C:\\VX\\X.EXE\n"},
    {"two_numbers_two_entries", "00|A|A|first|cmt01\n", "",
     "\nCCO01 text\n\nCCO02 text\n\nCCO03 text\n\nCCO08 text CCO05 text\n   A\n"
     "CCO08 text CCO05 text\n   A\n"},
};

class RecordLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(RecordLayout, WritesThePartsInTheirOrder) {
    const Layout& lay = GetParam();
    Rig rig;
    rig.env = {"PATH=C:\\DOS"};
    rig.raw_c("DOS\\MSCDEX.EXE", "MZ");  // the record names the installation directory
    rig.script(lay.config, lay.autoexec);
    // The record is written by a direct call, without `chg_cfg`. "#\MSCDEX.EXE" is expected as
    // C:\VX here even though PATH leads to a copy, whereas `RecordMscdex` goes through `chg_cfg`
    // and expects C:\DOS.
    rig.run([](Lauf& l) { chang_fp_erzeugen(l.flags); }, "0");
    if (lay.record.empty()) {
        EXPECT_FALSE(rig.exists_c("VX\\CHANGES.VX"));
    } else {
        EXPECT_EQ(rig.text_c("VX\\CHANGES.VX"), lay.record);
        // `text_c` has removed the CRs, so the line ends need this separate check on the bytes.
        EXPECT_TRUE(srig::crlf_only(rig.bytes_c("VX\\CHANGES.VX")));
    }
}

INSTANTIATE_TEST_SUITE_P(Change, RecordLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& i) { return std::string(i.param.name); });

// The record follows AUTOEXEC.BAT editing for MSCDEX: "#" is the MSCDEX found
// on PATH, and an entry for MSCDEX that would go into an active call of the
// user's is told as the switch to add to that call (or as already there).
struct MscdexRecord {
    const char* name;
    std::string lines, autoexec, entries;
};

const std::string MSCDEX_1 = "0|MSCDEX.EXE /D:VXCD001|#\\MSCDEX.EXE /D:VXCD001 /M:10|last|cmt01\n";
const std::string MSCDEX_2 = "0|MSCDEX.EXE /D:VXCD002|#\\MSCDEX.EXE /D:VXCD002 /M:10|last|cmt01\n";

// Entries build on each other in the record although AUTOEXEC.BAT is not edited. With two entries
// and one call, the second is told against the call as the first would leave it, already holding
// /D:VXCD001. Without a call, the first becomes a new line and the second a switch to add to that
// line. A merge names just the /D: switch, not /M:10.
const MscdexRecord kMscdexRecords[] = {
    {"active_call", MSCDEX_1, "@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:MSCD000\n",
     "CCO09 text /D:VXCD001\n   C:\\DOS\\MSCDEX.EXE /D:MSCD000\n"},
    {"no_call_names_the_mscdex_found", MSCDEX_1, "@ECHO OFF\n",
     "CCO08 text CCO04 text\n   C:\\DOS\\MSCDEX.EXE /D:VXCD001 /M:10\n"},
    {"commented_call", MSCDEX_1, "REM C:\\DOS\\MSCDEX.EXE /D:MSCD000\n",
     "CCO08 text CCO04 text\n   C:\\DOS\\MSCDEX.EXE /D:VXCD001 /M:10\n"},
    {"switch_already_there", MSCDEX_1, "C:\\DOS\\MSCDEX.EXE /D:MSCD000 /D:VXCD001\n",
     "CCO10 text\n   C:\\DOS\\MSCDEX.EXE /D:MSCD000 /D:VXCD001\n"},
    {"two_entries_one_call", MSCDEX_1 + MSCDEX_2, "C:\\DOS\\MSCDEX.EXE /D:MSCD000\n",
     "CCO09 text /D:VXCD001\n   C:\\DOS\\MSCDEX.EXE /D:MSCD000\n"
     "CCO09 text /D:VXCD002\n   C:\\DOS\\MSCDEX.EXE /D:MSCD000 /D:VXCD001\n"},
    {"two_entries_no_call", MSCDEX_1 + MSCDEX_2, "",
     "CCO08 text CCO04 text\n   C:\\DOS\\MSCDEX.EXE /D:VXCD001 /M:10\n"
     "CCO09 text /D:VXCD002\n   C:\\DOS\\MSCDEX.EXE /D:VXCD001 /M:10\n"},
};

class RecordMscdex : public ::testing::TestWithParam<MscdexRecord> {};

TEST_P(RecordMscdex, TellsTheMergeAndTheMscdexFound) {
    const MscdexRecord& m = GetParam();
    Rig rig;
    rig.env = {"PATH=C:\\DOS"};
    rig.raw_c("DOS\\MSCDEX.EXE", "MZ");
    rig.script("", m.lines);
    rig.write_c("AUTOEXEC.BAT", m.autoexec);
    const std::string before = rig.bytes_c("AUTOEXEC.BAT");
    // The user answers "No" to the changes: only the record is written.
    rig.run([](Lauf& l) { chg_cfg(l.flags, 1, l.env, '2'); }, "", "Down,Enter");
    EXPECT_EQ(rig.text_c("VX\\CHANGES.VX"),
              "\nCCO03 text\n\nCCO02 text\n\nCCO01 text\n\n" + m.entries);
    EXPECT_EQ(rig.bytes_c("AUTOEXEC.BAT"), before);
}

INSTANTIATE_TEST_SUITE_P(Change, RecordMscdex, ::testing::ValuesIn(kMscdexRecords),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Start-up menu and missing files ---------------------------------------

struct MenuLine {
    const char* name;
    std::string config;
    int want;  // 0: a start-up menu
};

// The line must consist of [MENU] alone. Upper or lower case, blanks before it and a missing final
// line end are accepted, but even a single blank after it is not.
const MenuLine kMenuLines[] = {
    {"plain", "[MENU]\nMENUITEM=A\n", 0},
    {"lower_case_indented", "DOS=HIGH\n  [menu]\n", 0},
    {"last_line_without_end", "DOS=HIGH\n[Menu]", 0},
    {"trailing_blank", "[MENU] \n", 1},
    {"more_text", "[MENU]x\n", 1},
    {"in_a_comment", "REM [MENU]\n", 1},
    {"none", "DOS=HIGH\n", 1},
};

class MenuDetection : public ::testing::TestWithParam<MenuLine> {};

TEST_P(MenuDetection, FindsAWholeMenuLine) {
    Rig rig;
    rig.script("", "");
    rig.write_c("CONFIG.SYS", GetParam().config);
    const auto r = rig.run([](Lauf&) {
        get_bootdrive();
        dos::printf("menu=%d\n", menu_in_con_suchen());
    });
    EXPECT_NE(r.out.find("menu=" + std::to_string(GetParam().want)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Change, MenuDetection, ::testing::ValuesIn(kMenuLines),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Change, StartUpMenuGetsCommonBlockTopOfAutoexecAndARecord) {
    Rig rig;
    rig.script(CON_A, AUTO_X);
    rig.write_c("CONFIG.SYS", "  [menu]\nMENUITEM=A\n[A]\nDOS=HIGH\n");
    rig.write_c("AUTOEXEC.BAT", "@ECHO OFF\n");
    rig.run([](Lauf& l) { step(l, '1'); });
    // With a start-up menu, after=dos is not followed although a DOS= line exists, since that line
    // belongs to the block [A] alone. The entry goes into a [COMMON] block at the end, which DOS
    // processes for every menu choice.
    EXPECT_EQ(rig.text_c("CONFIG.SYS"),
              "  [menu]\nMENUITEM=A\n[A]\nDOS=HIGH\n\n\n[COMMON]\nREM  CMT01 text\n"
              "DEVICE=C:\\VX\\A.SYS\n");
    // The place "last" is overridden too: the entry goes to the top, ahead of @ECHO OFF. Echo is
    // still on there, so each inserted line needs its own "@" to stay off the screen.
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"), "@REM CMT02 text\n@C:\\VX\\X.EXE\n@ECHO OFF\n\n\n");
    // The plain apply writes no record; with a start-up menu it is written in addition to the
    // changes.
    EXPECT_TRUE(rig.exists_c("VX\\CHANGES.VX"));
}

TEST(Change, MissingStartUpFilesAreCreatedFirst) {
    Rig rig;
    rig.script(CON_A, AUTO_X);
    rig.run([](Lauf& l) { step(l, '1'); });
    // A created file starts with a line of blanks. There is no DOS= line for after=dos to find, so
    // the entry goes to the end instead of being dropped.
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), "           \n\nREM  CMT01 text\nDEVICE=C:\\VX\\A.SYS\n");
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT"), "           \nREM  CMT02 text\nC:\\VX\\X.EXE\n");
}

}  // namespace
