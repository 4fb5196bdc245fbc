// The help viewer: paging, the scroll bar, the buttons and their keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "../support/case_name.h"
#include "pc/api.h"
#include "tui/extio.h"
#include "tui/hilfe1.h"
#include "tui/sprach.h"
#include "tui_fixture.h"

namespace tuitest {
namespace {

// Runs the help viewer on a small help file and checks its screen, its scrolling and the keys that
// close it. Each test gets a fresh catalogue and help file; show() then selects the message
// language, opens one topic by its start and end markers and feeds the keys. If the keys run out
// while the viewer waits, the result holds the screen as it stood at that moment. If the viewer
// returns first, a flag reports it, which is how closing is told from waiting.
std::string line_text(int i) {
    // Two digits give every line the same 7 characters, which the checks rely on; this works for
    // numbers up to 99.
    return "line " + std::string(1, char('0' + i / 10)) + char('0' + i % 10);
}

std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += line_text(i) + "\n";
    return s;
}

class HilfeTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        write_file("language.tx$", kCatalogue);
        // The topics cover the special cases: one with the same marker at both ends, one that fits
        // the box, one of 40 lines, one with no lines, and a last one that ends with the file.
        // There is no block for language 3.
        write_file("delo.tx$",
                   "* help texts\n"
                   "eng&&anf\n"
                   "$$$1\nrights help\n$$$1\n"
                   "$$$11\n" +
                       numbered(10) +
                       "$$$22\n"
                       "$$$111\n" +
                       numbered(40) +
                       "$$$222\n"
                       "$$$1111\n$$$2222\n"
                       "deu&&anf\n"
                       "$$$11\nZeile 1\n$$$22\n"
                       "$$$111\nletzte Zeile\n");
    }
    // Runs the viewer; `closed` tells whether it returned before the keys ran out.
    pc::RunResult show(const std::string& keys, int language, const char* start, const char* end,
                       bool* closed = nullptr) {
        // Stays false when the keys run out, because the program is then stopped inside hilfe().
        bool done = false;
        auto r = run(keys, [&] {
            // Comes before the viewer, whose heading and close key depend on the language loaded
            // here.
            text_an_verketten(language);
            hilfe(language, start, end);
            done = true;
        });
        if (closed != nullptr) *closed = done;
        return r;
    }
    // Counts the filled cells from row 5 down and requires track in the remaining ones, so a gap
    // in the filled part is reported too.
    static int mark_cells(const pc::RunResult& r) {
        int n = 0;
        while (n < 15 && r.ch(9, 5 + n) == 0xDB) ++n;
        for (int k = n; k < 15; ++k) EXPECT_EQ(r.ch(9, 5 + k), 0xB2) << "track below the marks";
        return n;
    }
};

struct PageCase {
    const char* name;
    int lines;  // topic of 10 or 40 lines
    const char* keys;
    int top;         // line shown on row 5
    int blank_from;  // first blank text row, 0 when all 15 rows hold lines
    int marks;       // filled bar cells from the top (15: the whole bar)
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class PagingTest : public HilfeTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PagingTest, TextAndBarWhileWaitingForTheNextKey) {
    const PageCase c = GetParam();
    const bool forty = c.lines == 40;
    auto r = show(c.keys, 1, forty ? "$$$111" : "$$$11", forty ? "$$$222" : "$$$22");
    // Makes sure that the viewer was still open, since the checks below read its waiting screen.
    ASSERT_TRUE(r.keys_exhausted);
    EXPECT_EQ(chars_at(r, 11, 5, 7), line_text(c.top));
    for (int row = 5; row <= 19; ++row) {
        const int line = c.top + row - 5;
        const bool blank = c.blank_from != 0 && row >= c.blank_from;
        if (blank) {
            EXPECT_EQ(chars_at(r, 11, row, 58), std::string(58, ' ')) << row;
            EXPECT_EQ(r.attr(11, row), 0x11);
        } else if (line <= c.lines) {
            EXPECT_EQ(chars_at(r, 11, row, 7), line_text(line)) << row;
            EXPECT_EQ(r.attr(11, row), 0x1E);
        }
    }
    EXPECT_EQ(mark_cells(r), c.marks);
    if (c.marks == 15) {
        EXPECT_EQ(r.attr(9, 12), 0x1B);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PagingTest,
    ::testing::Values(
        PageCase{"short_topic_shows_a_full_bar", 10, "", 1, 0, 15},
        PageCase{"short_topic_down_does_not_scroll", 10, "Down,Down", 1, 0, 15},
        PageCase{"short_topic_pgdn_does_not_scroll", 10, "PgDn", 1, 0, 15},
        PageCase{"long_topic_opens_at_its_start", 40, "", 1, 0, 1},
        PageCase{"down_fills_the_bar_as_it_reads", 40, "Down,Down,Down,Down,Down", 6, 0, 3},
        PageCase{"down_stops_with_line_26_on_top", 40,
                 "Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,"
                 "Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down,Down",
                 26, 0, 15},
        PageCase{"down_then_up", 40, "Down,Down,Up", 2, 0, 1},
        PageCase{"up_at_the_start_stays", 40, "Up", 1, 0, 1},
        PageCase{"pgdn_shows_lines_16_to_30", 40, "PgDn", 16, 0, 6},
        PageCase{"second_pgdn_shows_the_rest_and_a_full_bar", 40, "PgDn,PgDn", 31, 15, 15},
        PageCase{"third_pgdn_is_refused", 40, "PgDn,PgDn,PgDn", 31, 15, 15},
        PageCase{"pgup_goes_back_fifteen_lines", 40, "PgDn,PgDn,PgUp", 16, 0, 11},
        PageCase{"pgup_twice_is_back_at_the_start", 40, "PgDn,PgDn,PgUp,PgUp", 1, 0, 1},
        PageCase{"home_goes_to_the_start", 40, "PgDn,Home", 1, 0, 1},
        PageCase{"hot_key_of_line_down", 40, "D,D", 3, 0, 2},
        PageCase{"hot_key_of_line_up", 40, "D,D,U", 2, 0, 1},
        PageCase{"enter_on_the_focused_line_down_button", 40, "Tab,Enter,Enter", 3, 0, 2},
        PageCase{"enter_on_the_focused_line_up_button", 40, "Down,Down,Left,Enter", 2, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct CloseCase {
    const char* keys;
    bool closes;
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.keys; }
};

class CloseTest : public HilfeTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, KeysThatLeaveTheViewer) {
    bool closed = false;
    // Both markers carry a line feed here, while the other tests pass them without one.
    show(GetParam().keys, 1, "$$$11\n", "$$$22\n", &closed);
    EXPECT_EQ(closed, GetParam().closes);
}

// Hot keys are case sensitive: C closes and c does not. Enter acts on the focused button, so it
// closes at the start, scrolls after one Tab, and closes again once three Tabs have come full
// circle.
INSTANTIATE_TEST_SUITE_P(Keys, CloseTest,
                         ::testing::Values(CloseCase{"Esc", true}, CloseCase{"C", true},
                                           CloseCase{"Enter", true}, CloseCase{"c", false},
                                           CloseCase{"Tab,Enter", false},
                                           CloseCase{"Tab,Tab,Tab,Enter", true},
                                           CloseCase{"Right,Left,Enter", true},
                                           CloseCase{"x,F1,Space", false}),
                         [](const auto& i) { return vxsupport::case_name(i.param.keys); });

TEST_F(HilfeTest, ScreenLayout) {
    auto r = show("", 1, "$$$11", "$$$22");
    EXPECT_EQ(r.ch(1, 1), 0xDB);
    EXPECT_EQ(chars_at(r, 35, 1, 4), "HELP");
    EXPECT_EQ(r.attr(35, 1), 0x1E);
    EXPECT_EQ(chars_at(r, 27, 3, 10), "Help topic");
    EXPECT_EQ(r.attr(27, 3), 0x30);
    EXPECT_EQ(r.ch(9, 3), 0xDB);  // title bar over columns 9-69
    EXPECT_EQ(r.ch(69, 3), 0xDB);
    EXPECT_EQ(r.ch(2, 2), 0xDA);
    EXPECT_EQ(r.attr(2, 2), 0x7F);
    EXPECT_EQ(r.ch(79, 25), 0xD9);
    // The rule covers columns 3 to 78 and parts the text area from the buttons in row 23.
    EXPECT_EQ(chars_at(r, 3, 22, 76), std::string(76, '\xC4'));
    EXPECT_EQ(r.attr(3, 22), 0x70);
    // The frame from (10, 4) to (69, 20) leaves rows 5 to 19 and columns 11 to 68, hence the 15
    // text rows and 58 characters used throughout these tests.
    EXPECT_EQ(r.ch(10, 4), 0xDA);  // text box frame
    EXPECT_EQ(r.attr(10, 4), 0x19);
    EXPECT_EQ(r.ch(69, 20), 0xD9);
    EXPECT_EQ(r.attr(70, 10), 0x00);  // black shadow
    EXPECT_EQ(r.ch(9, 4), 0x1E);      // scroll bar arrows
    EXPECT_EQ(r.ch(9, 20), 0x1F);
    // Column 30 lies right of the short text in this row; the unused part is blue on blue.
    EXPECT_EQ(r.attr(30, 12), 0x11) << "text box blue";
}

struct FocusCase {
    const char* keys;
    int focused_column;
    friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.keys; }
};

class FocusTest : public HilfeTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusTest, OneButtonOnCyan) {
    auto r = show(GetParam().keys, 1, "$$$11", "$$$22");
    for (int column : {10, 33, 56}) {
        // Only the background tells the focused button, cyan against blue; foregrounds vary within
        // a label.
        const uint8_t back = r.attr(column + 2, 23) & 0x70;
        EXPECT_EQ(back, column == GetParam().focused_column ? 0x30 : 0x10) << column;
    }
}

// Tab and Right move one button on, Left one back, and both directions wrap. The hot keys D and U
// take the focus along to their own buttons.
INSTANTIATE_TEST_SUITE_P(Keys, FocusTest,
                         ::testing::Values(FocusCase{"", 10}, FocusCase{"Tab", 33},
                                           FocusCase{"Tab,Tab", 56}, FocusCase{"Tab,Tab,Tab", 10},
                                           FocusCase{"Left", 56}, FocusCase{"Right", 33},
                                           FocusCase{"D", 33}, FocusCase{"U", 56}),
                         [](const auto& i) {
                             // An empty key list would give an empty test name, so it gets a word
                             // of its own.
                             return vxsupport::case_name(*i.param.keys ? i.param.keys : "NoKeys");
                         });

TEST_F(HilfeTest, LanguagePicksItsOwnBlock) {
    auto r = show("", 2, "$$$11", "$$$22");
    EXPECT_EQ(chars_at(r, 11, 5, 7), "Zeile 1");
    // The topic text comes from the help file and this heading from the message catalogue, so both
    // must follow the language.
    EXPECT_EQ(chars_at(r, 27, 3, 10), "Hilfethema");
    bool closed = false;
    show("S", 2, "$$$11", "$$$22", &closed);
    EXPECT_TRUE(closed) << "the German close key";
}

TEST_F(HilfeTest, LastTopicWithoutEndMarkerShowsTheLastLineOnce) {
    auto r = show("", 2, "$$$111", "$$$222");
    EXPECT_EQ(chars_at(r, 11, 5, 12), "letzte Zeile");
    // The end of the file closes the topic; a reader that noticed it one step late would repeat
    // the last line here.
    EXPECT_EQ(chars_at(r, 11, 6, 12), std::string(12, ' '));
}

TEST_F(HilfeTest, RightsTopicOpensAndClosesWithTheSameLine) {
    auto r = show("", 1, "$$$1", "$$$1");
    EXPECT_EQ(chars_at(r, 11, 5, 11), "rights help");
    // The second marker has to end the topic: neither it nor the topic after it may appear in row
    // 6.
    EXPECT_EQ(chars_at(r, 11, 6, 11), std::string(11, ' '));
}

TEST_F(HilfeTest, TopicWithNoLinesShowsAnEmptyBox) {
    auto r = show("", 1, "$$$1111", "$$$2222");
    for (int row = 5; row <= 19; ++row) EXPECT_EQ(chars_at(r, 11, row, 58), std::string(58, ' '));
    // Nothing is left to scroll to, so the bar is full, just as for a topic that fits the box.
    EXPECT_EQ(mark_cells(r), 15);
}

TEST_F(HilfeTest, MissingLanguageGivesAnEmptyBoxThatCloses) {
    bool closed = false;
    auto r = run("Esc", [&] {
        text_an_verketten(1);
        // Called directly and not through show(), which uses one number for both: here the
        // messages are language 1 and the help text is language 3.
        hilfe(3, "$$$11", "$$$22");  // the file has no French block
        closed = true;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(chars_at(r, 11, 5, 58), std::string(58, ' '));
}

TEST_F(HilfeTest, LeavingSetsTheBlueBackground) {
    int attr = -1;
    run("Esc", [&] {
        text_an_verketten(1);
        hilfe(1, "$$$11", "$$$22");
        // Read right after the viewer returns, before anything else can change the attribute.
        attr = con::attr();
    });
    EXPECT_EQ(attr & 0x70, 0x10);
}

TEST_F(HilfeTest, MissingHelpFileEndsAfterAKey) {
    // Removes the file that the set-up has just written; the catalogue stays.
    std::filesystem::remove(dir_ / "delo.tx$");
    auto waiting = show("", 1, "$$$11", "$$$22");
    EXPECT_TRUE(waiting.keys_exhausted);
    EXPECT_EQ(chars_at(waiting, 1, 1, 29), " Fehler  bei offnen der datei");
    EXPECT_EQ(waiting.attr(1, 1), 0x07);
    // Starts as true, so that false can only come from show().
    bool closed = true;
    auto ended = show("x", 1, "$$$11", "$$$22", &closed);
    EXPECT_FALSE(closed);
    // The key ended the whole program with status 0; hilfe() did not return to its caller.
    EXPECT_FALSE(ended.keys_exhausted);
    EXPECT_EQ(ended.status, 0);
}

}  // namespace
}  // namespace tuitest
