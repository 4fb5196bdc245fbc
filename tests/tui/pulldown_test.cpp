// Pull-down menu navigation, arrows, mode '1' and F1 help.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../support/case_name.h"
#include "pc/api.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/sprach.h"
#include "tui_fixture.h"

namespace tuitest {
namespace {

// The box at (20, 5) with items 10 bytes wide: right edge at column 33, the
// arrow column 32, item rows from row 8.
constexpr int kX = 20, kY = 5, kWidth = 10, kArrowColumn = 32, kFirstRow = 8;

// "Item 07  ": nine characters and the terminator fill a slot.
std::string item_text(int i) {
    // Builds two decimal digits, so i must stay between 0 and 99; beyond that the tens digit would
    // leave the range '0' to '9'.
    return "Item " + std::string(1, char('0' + i / 10)) + char('0' + i % 10) + "  ";
}

// Lays the items out as one block of fixed slots, the form pulldown() takes. The block starts
// zeroed and copy() writes at most 9 characters without a terminator, so the tenth byte of each
// slot stays 0 and ends its text. The extra byte keeps the block non-empty for a count of 0.
std::vector<char> items_of(int count) {
    std::vector<char> block(size_t(count) * kWidth + 1, '\0');
    for (int i = 0; i < count; ++i) item_text(i).copy(&block[size_t(i) * kWidth], kWidth - 1);
    return block;
}

class PulldownTest : public TuiTest {
  protected:
    // The start value -2 differs from every index and from the -1 of Esc, so a menu that never
    // returned can be told apart. The background is painted first so that cells outside the box
    // have known contents.
    int run_menu(const std::string& keys, int count, int visible, char mode = '2') {
        int chosen = -2;
        result_ = run(keys, [&] {
            Hinter_Grund_Muster();
            const auto items = items_of(count);
            chosen = pulldown(kX, kY, "Menu", items.data(), kWidth, count, visible, 1, mode);
        });
        return chosen;
    }
    pc::RunResult result_;
};

struct NavCase {
    const char* name;
    // With more items than visible rows the view can scroll; with fewer, the highlight must stop
    // at the last item, not at the last row.
    int count, visible;
    const char* keys;
    // Index of the chosen item counted from 0, or -1 after Esc.
    int result;
    int top;  // item shown on the first row
    bool up_arrow, down_arrow;
    friend void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }
};

class NavigationTest : public PulldownTest, public ::testing::WithParamInterface<NavCase> {};

// The screen is read after the menu has returned, which works because the box stays on it. Result,
// first visible item and both arrows together pin down the scroll position.
TEST_P(NavigationTest, ResultViewAndArrows) {
    const NavCase c = GetParam();
    EXPECT_EQ(run_menu(c.keys, c.count, c.visible), c.result);
    const auto& r = result_;
    EXPECT_EQ(chars_at(r, kX + 1, kFirstRow, 9), item_text(c.top));
    const int last_row = kFirstRow + c.visible - 1;
    // An arrow stands on a row only if items are hidden in that direction; otherwise its cell must
    // be blank, also after scrolling back.
    EXPECT_EQ(r.ch(kArrowColumn, kFirstRow), c.up_arrow ? 0x1E : ' ');
    EXPECT_EQ(r.ch(kArrowColumn, last_row), c.down_arrow ? 0x1F : ' ');
    // After Esc there is no chosen item whose row could be worked out.
    if (c.result >= 0) {
        // Turns the item index into a screen row: item 7 in a view that starts at item 5 is on row
        // 8 + 7 - 5 = 10.
        const int row = kFirstRow + c.result - c.top;
        EXPECT_EQ(chars_at(r, kX + 1, row, 9), item_text(c.result));
        EXPECT_EQ(r.attr(kX + 1, row), 0x31) << "highlight: blue on cyan";
    }
}

// PgDn first moves the highlight to the last visible row and from there moves the view by visible
// - 1 rows, so one old item stays in sight. With 10 items and 4 rows, repeated PgDn goes to item
// 3, then 6 with top 3, then 9 with top 6, and then stays. PgUp mirrors this: from item 4 with top
// 2 it goes to item 2, and the next one moves the view back by three, stopped at 0. Down on the
// last visible row scrolls by a single item.
INSTANTIATE_TEST_SUITE_P(
    Keys, NavigationTest,
    ::testing::Values(NavCase{"first_draw_shows_the_down_arrow", 10, 4, "Enter", 0, 0, false, true},
                      NavCase{"all_items_visible_no_arrows_pgdn_ignored", 4, 4,
                              "Down,Down,Down,Down,PgDn,Enter", 3, 0, false, false},
                      NavCase{"fourth_down_scrolls_by_one", 10, 4, "Down,Down,Down,Down,Enter", 4,
                              1, true, true},
                      NavCase{"pgdn_from_last_row_moves_three", 10, 4, "Down,Down,Down,PgDn,Enter",
                              6, 3, true, true},
                      NavCase{"pgdn_at_the_end_changes_nothing", 10, 4, "PgDn,PgDn,PgDn,PgDn,Enter",
                              9, 6, true, false},
                      NavCase{"down_on_the_last_item_stays", 10, 4, "PgDn,PgDn,PgDn,Down,Enter", 9,
                              6, true, false},
                      NavCase{"pgup_on_row_two_moves_only_the_highlight", 10, 4,
                              "Down,Down,Down,Down,Down,Up,PgUp,Enter", 2, 2, true, true},
                      NavCase{"pgup_on_row_zero_moves_the_view", 10, 4,
                              "Down,Down,Down,Down,Down,PgUp,PgUp,Enter", 0, 0, false, true},
                      NavCase{"up_scrolls_back_to_the_start", 10, 4,
                              "Down,Down,Down,Down,Up,Up,Up,Up,Enter", 0, 0, false, true},
                      NavCase{"enter_on_third_row_of_view_scrolled_by_five", 10, 4,
                              "Down,Down,Down,Down,Down,Down,Down,Down,Up,Enter", 7, 5, true, true},
                      NavCase{"esc_returns_minus_one", 10, 4, "Down,Down,Esc", -1, 0, false, true},
                      NavCase{"other_keys_are_ignored", 10, 4, "x,Left,Tab,Home,F2,Down,Enter", 1,
                              0, false, true},
                      NavCase{"short_list_in_a_taller_box_stops_at_its_last_item", 3, 5,
                              "Down,Down,Down,Down,PgDn,Enter", 2, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The box is 4 columns wider than an item slot and 4 rows taller than the list: 10 + 4 columns
// from 20 and 3 + 4 rows from 5 put the lower right corner at (33, 11).
TEST_F(PulldownTest, BoxFrameTitleRuleAndSeparator) {
    run_menu("Enter", 3, 3);
    const auto& r = result_;
    // columns 20..33, rows 5..11
    EXPECT_EQ(r.ch(20, 5), 0xDA);
    EXPECT_EQ(r.attr(20, 5), 0x19);
    EXPECT_EQ(r.ch(33, 11), 0xD9);
    EXPECT_EQ(chars_at(r, 21, 6, 4), "Menu");
    EXPECT_EQ(r.attr(21, 6), 0x1E);
    // The rule fills the 12 columns between the two side frames, 21 to 32.
    EXPECT_EQ(chars_at(r, 21, 7, 12), std::string(12, '\xC4'));
    EXPECT_EQ(r.attr(21, 7), 0x10) << "rule in the frame's black";
    for (int y = 8; y <= 10; ++y) {
        // The separator stands in column 31, between the item texts and the arrow column 32.
        EXPECT_EQ(r.ch(31, y), 0xB3);
        EXPECT_EQ(r.attr(31, y), 0x1E);
    }
    // Row 9 holds item 1, which is not highlighted because Enter took item 0.
    EXPECT_EQ(r.attr(21, 9), 0x1F) << "other items white on blue";
    // 0xB0 is the background pattern, so this box has no shadow, unlike the frame of the language
    // menu.
    EXPECT_EQ(r.ch(34, 6), 0xB0) << "nothing drawn right of the box";
}

TEST_F(PulldownTest, ModeOneTakesTheFirstItemWithoutAKey) {
    EXPECT_EQ(run_menu("", 10, 4, '1'), 0);
    // With an empty key list, asking for even one key would set this flag, so false shows that the
    // menu returned by itself.
    EXPECT_FALSE(result_.keys_exhausted);
    EXPECT_EQ(result_.ch(kArrowColumn, kFirstRow + 3), 0x1F);
    EXPECT_EQ(result_.attr(kArrowColumn, kFirstRow + 3), 0x1E) << "first draw: yellow arrows";
}

// The first draw uses yellow arrows, 0x1E. After Down the arrow is drawn again in white, 0x1F,
// although the view has not moved.
TEST_F(PulldownTest, LaterDrawsShowWhiteArrows) {
    run_menu("Down,Enter", 10, 4);
    EXPECT_EQ(result_.attr(kArrowColumn, kFirstRow + 3), 0x1F);
}

// The video memory is compared inside the running program, right before and right after the call,
// so a change anywhere on the page counts. A count of 0 returns -1, the same as Esc.
TEST_F(PulldownTest, EmptyMenuDrawsNothing) {
    std::vector<uint8_t> before, after;
    int chosen = -2;
    run("", [&] {
        Hinter_Grund_Muster();
        before = video_now();
        chosen = pulldown(kX, kY, "Menu", "", kWidth, 0, 4, 1, '2');
        after = video_now();
    });
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(after, before);
}

class PulldownHelpTest : public PulldownTest {
  protected:
    void SetUp() override {
        // Comes first because it creates the folder that write_file() writes into.
        PulldownTest::SetUp();
        write_file("language.tx$", kCatalogue);
        // The three-row menu has its topic between $$$11 and $$$22, the four-row menu between
        // $$$111 and $$$222.
        write_file("delo.tx$",
                   "eng&&anf\n$$$11\nthree-row help\n$$$22\n$$$111\nfour-row help\n$$$222\n");
    }
    int run_help_menu(const std::string& keys, int visible) {
        int chosen = -2;
        result_ = run(keys, [&] {
            // Must be done in the body, because each run starts with a freed catalogue.
            text_an_verketten(1);
            Hinter_Grund_Muster();
            const auto items = items_of(visible);
            chosen = pulldown(kX, kY, "Menu", items.data(), kWidth, visible, visible, 1, '2');
        });
        return chosen;
    }
};

struct HelpCase {
    int visible;
    const char* keys;
    int result;  // Esc reaches the menu only when no help viewer took it
    friend void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.keys; }
};

class HelpRowsTest : public PulldownHelpTest, public ::testing::WithParamInterface<HelpCase> {};

// The result shows who received Esc. If help opened, Esc closes it and the following keys still
// steer the menu; if F1 was ignored, Esc ends the menu with -1.
TEST_P(HelpRowsTest, F1OpensHelpOnlyForThreeOrFourRows) {
    const HelpCase c = GetParam();
    EXPECT_EQ(run_help_menu(c.keys, c.visible), c.result);
    EXPECT_EQ(result_.ch(kX, kY), 0xDA) << "the menu is back on the screen";
}

// With 4 rows, F1 opens help, Esc closes it, and Down and Enter choose item 1. With 2 or 5 rows
// the same Esc ends the menu.
INSTANTIATE_TEST_SUITE_P(
    Rows, HelpRowsTest,
    ::testing::Values(HelpCase{2, "F1,Esc", -1}, HelpCase{3, "F1,Esc,Enter", 0},
                      HelpCase{4, "F1,Esc,Down,Enter", 1}, HelpCase{5, "F1,Esc", -1}),
    [](const auto& i) {
        // Two cases share the keys "F1,Esc", so the row count goes into the name; gtest needs
        // different names within a suite.
        return vxsupport::case_name("Visible", std::to_string(i.param.visible), i.param.keys);
    });

// The keys end after F1, which leaves the help viewer on the screen to be read.
TEST_F(PulldownHelpTest, HelpShowsTheTopicOfTheMenuHeight) {
    auto r = run("F1", [&] {
        text_an_verketten(1);
        const auto items = items_of(4);
        pulldown(kX, kY, "Menu", items.data(), kWidth, 4, 4, 1, '2');
    });
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_EQ(chars_at(r, 11, 5, 13), "four-row help");
}

TEST_F(PulldownHelpTest, DriveAndDirectoryAreTheSameAfterHelp) {
    char cwd[80] = "";
    int drive = -1;
    // Must exist before the next line, since opening a file for writing creates no folders.
    std::filesystem::create_directories(dir_ / "SUB");
    write_file("SUB/delo.tx$", "eng&&anf\n$$$11\nhelp\n$$$22\n");
    run("F1,Esc,Enter", [&] {
        text_an_verketten(1);
        // Moves away from the root before the menu opens, so a help viewer that changed the
        // directory and did not return would be noticed.
        dos::chdir("C:\\SUB");
        const auto items = items_of(3);
        pulldown(kX, kY, "Menu", items.data(), kWidth, 3, 3, 1, '2');
        // Drive and directory belong to the running DOS program and are therefore read before the
        // body ends. Drives count from 0 for A:, so 2 is C:.
        drive = dos::getdisk();
        dos::getcwd(cwd, sizeof cwd);
    });
    EXPECT_EQ(drive, 2);
    EXPECT_STREQ(cwd, "C:\\SUB");
}

}  // namespace
}  // namespace tuitest
