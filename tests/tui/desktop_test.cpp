// The desktop and its message windows.
#include "tui/desktop.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/api.h"
#include "tui/extio.h"
#include "tui/sprach.h"
#include "tui_fixture.h"

namespace tuitest {
namespace {

// Checks the desktop and its windows by running small programs on an emulated 80 by 25 text screen
// and comparing character and attribute cells afterwards. A program that needs messages first
// selects a language with text_an_verketten, because the footer and header texts come from the
// catalogue written before each test. Destructors change the screen, so a picture of a live
// desktop or window is copied with video_now() inside the program, while the result of run() shows
// what is left at its end.
class DesktopTest : public TuiTest {
  protected:
    void SetUp() override {
        TuiTest::SetUp();
        write_file("language.tx$", kCatalogue);
    }
};

TEST_F(DesktopTest, MadeDesktopIsPatternWithFooterBand) {
    std::vector<uint8_t> page;
    run("", [&] {
        text_an_verketten(1);
        c_desktop d;
        d.c_make();
        // Copied while d is alive: its destructor clears the screen before run() returns.
        page = video_now();
        EXPECT_EQ(con::where_x(), 1);
        EXPECT_EQ(con::where_y(), 1);
        EXPECT_EQ(con::attr() & 0x0F, 15);
    });
    // The pattern fills rows 1 to 22; the footer band takes rows 23 to 25.
    for (int y = 1; y <= 22; ++y) {
        EXPECT_EQ(char_in(page, 1, y), 0xB0);
        EXPECT_EQ(attr_in(page, 80, y), 0x17);
    }
    // The band stops short of the bottom right cell, which keeps the pattern although column 80 is
    // blank in row 24.
    EXPECT_EQ(char_in(page, 80, 25), 0xB0);
    EXPECT_EQ(char_in(page, 1, 23), 0xDA);
    EXPECT_EQ(attr_in(page, 1, 23), 0x19);
    EXPECT_EQ(char_in(page, 80, 24), ' ');
    const std::string footer = "F1 Help   ESC Cancel";
    for (size_t i = 0; i < footer.size(); ++i) {
        EXPECT_EQ(char_in(page, 2 + int(i), 24), uint8_t(footer[i]));
        EXPECT_EQ(attr_in(page, 2 + int(i), 24), 0x1E);
    }
}

TEST_F(DesktopTest, DestroyedDesktopLeavesAClearedBlackScreen) {
    // r holds the screen after d has gone out of scope, so no snapshot is needed here.
    auto r = run("", [] {
        text_an_verketten(1);
        c_desktop d;
        d.c_make();
        d.header("Step");
    });
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(r.ch(x, y), ' ') << x << "," << y;
            // The mask 0x70 keeps the background bits; the foreground of a blank cell is invisible
            // and left open.
            ASSERT_EQ(r.attr(x, y) & 0x70, 0) << x << "," << y;
        }
    }
}

TEST_F(DesktopTest, HeaderCentresBothLinesWhiteOnCyan) {
    std::vector<uint8_t> page;
    run("", [&] {
        text_an_verketten(1);
        c_desktop d;
        d.c_make();
        d.header(printvor("mai08"));  // the lookup buffer itself
        page = video_now();
    });
    auto text = [&](int x, int y, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += char(char_in(page, x + int(i), y));
        return s;
    };
    // "VANTREX Setup": 13 characters from column 40 - 6; the second line 17 from 40 - 8.
    EXPECT_EQ(text(34, 2, 13), "VANTREX Setup");
    // A blank just before the title proves that it starts at column 34 and not earlier.
    EXPECT_EQ(char_in(page, 33, 2), ' ');
    EXPECT_EQ(attr_in(page, 34, 2), 0x3F);
    EXPECT_EQ(text(32, 3, 17), "Second title line");
    EXPECT_EQ(attr_in(page, 32, 3), 0x3F);
    // The header box spans columns 4 to 77 and rows 1 to 4. Its light top left and black bottom
    // right edges make it look raised.
    EXPECT_EQ(char_in(page, 4, 1), 0xDA);
    EXPECT_EQ(attr_in(page, 4, 1), 0x3B);
    EXPECT_EQ(char_in(page, 77, 4), 0xD9);
    EXPECT_EQ(attr_in(page, 77, 4), 0x30);
    EXPECT_EQ(char_in(page, 78, 2), 0xB0);
    EXPECT_EQ(attr_in(page, 78, 2), 0x07);  // shadow
    EXPECT_EQ(attr_in(page, 5, 5), 0x07);
    EXPECT_EQ(attr_in(page, 4, 5), 0x17) << "pattern left of the shadow";
}

TEST_F(DesktopTest, WindowFrameShadowAndTitle) {
    std::vector<uint8_t> page;
    run("", [&] {
        Hinter_Grund_Muster();
        c_window w;
        // The four numbers are corners, not sizes: left 10, top 6, right 30, bottom 10. Text
        // therefore has columns 11 to 29 and rows 7 to 9.
        w.win_make(10, 6, 30, 10, "Title");
        w.win_print("first");
        w.win_print("second");
        page = video_now();
    });
    EXPECT_EQ(char_in(page, 10, 6), 0xDA);
    EXPECT_EQ(attr_in(page, 10, 6), 0x19);
    EXPECT_EQ(char_in(page, 11, 6), ' ');
    const std::string title = "Title";
    for (size_t i = 0; i < title.size(); ++i) {
        EXPECT_EQ(char_in(page, 12 + int(i), 6), uint8_t(title[i]));
        EXPECT_EQ(attr_in(page, 12 + int(i), 6), 0x1E);
    }
    EXPECT_EQ(char_in(page, 17, 6), 0xC4) << "no blank after the title";
    EXPECT_EQ(char_in(page, 30, 10), 0xD9);
    EXPECT_EQ(char_in(page, 31, 7), 0xB0);  // shadow, two columns
    EXPECT_EQ(attr_in(page, 32, 10), 0x07);
    EXPECT_EQ(attr_in(page, 11, 11), 0x07);
    EXPECT_EQ(attr_in(page, 10, 11), 0x17) << "shadow starts one column right";
    EXPECT_EQ(char_in(page, 11, 7), 'f');
    EXPECT_EQ(attr_in(page, 11, 7), 0x17);
    EXPECT_EQ(char_in(page, 11, 8), 's');
}

TEST_F(DesktopTest, DestroyedWindowPutsBackEveryCellItCovered) {
    std::vector<uint8_t> before, after;
    run("", [&] {
        Hinter_Grund_Muster();
        // Text inside the later window area, so that the restore has to bring back more than a
        // uniform pattern.
        zeige("under the window", 12, 8, 14, 4);
        before = video_now();
        {
            // The inner block ends the window's life before the second snapshot is taken.
            c_window w;
            w.win_make(10, 6, 40, 12, "Box");
            w.win_print("text");
            w.win_clear();
            w.win_print("more");
            // Lands at (1, 1), outside the window and its shadow. The comparison below still
            // expects it gone, so the restore has to cover the whole screen.
            zeige("drawn over it", 1, 1, 15, 2);
        }
        after = video_now();
        EXPECT_EQ(con::attr(), 0x1F);
    });
    EXPECT_EQ(after, before);
}

TEST_F(DesktopTest, WindowNeverMadeLeavesTheScreenAlone) {
    std::vector<uint8_t> before, after;
    run("", [&] {
        Hinter_Grund_Muster();
        before = video_now();
        { c_window w; }
        // The destructor has run without a win_make, so there is no saved picture that it could
        // put back.
        after = video_now();
    });
    EXPECT_EQ(after, before);
}

TEST_F(DesktopTest, GotoxyMovesThePrintPosition) {
    std::vector<uint8_t> page;
    run("", [&] {
        c_window w;
        w.win_make(10, 6, 40, 12, "Box");
        // Positions count from 1 inside the frame: column 10 + 5 = 15, row 6 + 3 = 9.
        w.win_gotoxy(5, 3);
        w.win_print("here");
        page = video_now();
    });
    EXPECT_EQ(char_in(page, 15, 9), 'h');
}

// More lines than rows scroll the window's inside; wide lines stop at the frame.
TEST_F(DesktopTest, OverfullWindowKeepsItsFrameAndShowsTheNewestLines) {
    std::vector<uint8_t> page;
    run("", [&] {
        Hinter_Grund_Muster();
        c_window w;
        w.win_make(10, 6, 30, 10, "Log");  // three inner rows, 19 columns
        for (int i = 1; i <= 5; ++i) w.win_print(("line " + std::to_string(i)).c_str());
        w.win_print("a line that is much wider than the window");
        page = video_now();
    });
    auto row_text = [&](int y) {
        std::string s;
        for (int x = 11; x <= 29; ++x) s += char(char_in(page, x, y));
        return s;
    };
    // The trailing blanks show that scrolling leaves no remains of earlier text in the row.
    EXPECT_EQ(row_text(7), "line 4             ");
    EXPECT_EQ(row_text(8), "line 5             ");
    EXPECT_EQ(row_text(9), "a line that is much");
    EXPECT_EQ(char_in(page, 30, 9), 0xB3);
    EXPECT_EQ(char_in(page, 20, 10), 0xC4);
    EXPECT_EQ(char_in(page, 20, 11), 0xB0) << "shadow row untouched";
    EXPECT_EQ(char_in(page, 31, 9), 0xB0);
}

TEST_F(DesktopTest, DeskPulldownLeavesTheScreenAsItFoundIt) {
    std::vector<uint8_t> before, after;
    // Differs from the expected result, so a run that stops inside the menu fails the check.
    int chosen = -2;
    run("Down,Enter", [&] {
        text_an_verketten(1);
        c_desktop d;
        d.c_make();
        d.header("Question");
        before = video_now();
        // Each entry is 11 characters and a terminating zero, so the entries lie 12 bytes apart
        // behind the one address passed.
        const char items[3][12] = {"Yes        ", "No         ", "Cancel     "};
        chosen = d.desk_pulldown(24, 10, 12, "Title", &items[0][0], 3, 3, 1, '2');
        after = video_now();
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(after, before);
}

TEST_F(DesktopTest, FatalExitEndsWithStatus0AfterAKey) {
    auto r = run("x", [] {
        text_an_verketten(1);
        c_desktop d;
        // Registers the desktop before the failing call; d is still alive when the error exit
        // takes place.
        set_error_desktop(&d);
        d.c_make();
        datei_fehler(nullptr, "The file cannot be opened");
    });
    EXPECT_EQ(r.status, 0);
    // The one key was enough: the program ended by itself instead of waiting for more input.
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_EQ(r.attr(1, 1) & 0x70, 0);
}

TEST_F(DesktopTest, FatalExitShowsItsTextGreyOnBlack) {
    auto r = run("", [] {
        Hinter_Grund_Muster();
        speicher_fehler(nullptr, "Not enough memory");
    });
    // With no key to read, the program is stopped while it waits, which keeps the message on the
    // screen for the checks below.
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_EQ(chars_at(r, 1, 1, 17), "Not enough memory");
    EXPECT_EQ(r.attr(1, 1), 0x07);
    EXPECT_EQ(r.ch(1, 2), ' ');
    // A cell far from the message has lost the blue of the pattern (0x17), so the whole screen was
    // repainted.
    EXPECT_EQ(r.attr(40, 20), 0x07);
}

TEST_F(DesktopTest, ErrorChecksReturnWhenTheOpenOrAllocationWorked) {
    bool returned = false;
    auto r = run("", [&] {
        int node = 0;
        dos::FILE* f = dos::fopen("language.tx$", "r");
        datei_fehler(f, "unused");
        speicher_fehler(&node, "unused");
        dos::fclose(f);
        // The flag is needed because the fatal exit also ends with status 0; the status alone
        // would not tell the two apart.
        returned = true;
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace tuitest
