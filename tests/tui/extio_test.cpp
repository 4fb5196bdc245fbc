// Screen primitives, checked on the cells a user would see.
#include "tui/extio.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "../support/case_name.h"
#include "pc/api.h"
#include "tui/maskeh.h"
#include "tui/sprach.h"
#include "tui_fixture.h"

namespace tuitest {
namespace {

// Calls the drawing primitives inside run() and checks the resulting cells, with columns and rows
// counted from 1. An attribute byte holds the background in its high half and the foreground in
// its low half, so 0x1E is 14 on 1. The primitives share the console's current attribute: what one
// leaves behind can colour the next, which is why an area is filled before its frame is drawn.
// Tests that compare whole screens take copies with video_now() at chosen moments.
constexpr uint8_t kShade = 0xB0, kLine = 0xC4, kBar = 0xB3;

class ExtioTest : public TuiTest {};

struct FrameCase {
    const char* name;
    // Number of rows: 2 leaves none between the top and bottom edges.
    int breite;
    uint8_t bottom_left_attr;  // lofarbe once side rows exist, else the colour set last
    // googletest finds this friend by argument lookup and prints the name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class FrameTest : public ExtioTest, public ::testing::WithParamInterface<FrameCase> {};

// A raised frame 10 wide at (5, 5) in white/black on a blue area.
TEST_P(FrameTest, CornersAndEdgesTakeTheirTones) {
    const FrameCase c = GetParam();
    auto r = run("", [&] {
        // Fills the area first: rahmen1 gets only the two foreground tones and draws on the
        // background left here, giving 0x1F for 15 on 1 and 0x10 for 0 on 1.
        platzresvieren(10, c.breite, 5, 5, 1);
        rahmen1(10, c.breite, 5, 5, 15, 0);
    });
    const int y2 = 5 + c.breite - 1;
    EXPECT_EQ(r.ch(5, 5), 0xDA);
    EXPECT_EQ(r.attr(5, 5), 0x1F);
    // Eight line cells lie between the corners at columns 5 and 14.
    EXPECT_EQ(chars_at(r, 6, 5, 8), std::string(8, char(kLine)));
    EXPECT_EQ(r.attr(6, 5), 0x1F);
    EXPECT_EQ(r.ch(14, 5), 0xBF);
    EXPECT_EQ(r.attr(14, 5), 0x10);  // top-right takes the bottom-right colour
    EXPECT_EQ(r.attr(6, y2), 0x10);
    EXPECT_EQ(r.ch(5, y2), 0xC0);
    EXPECT_EQ(r.attr(5, y2), c.bottom_left_attr);
    EXPECT_EQ(r.ch(14, y2), 0xD9);
    EXPECT_EQ(r.attr(14, y2), 0x10);
    // With two rows y2 is 6, so this loop does not run and no side cells are expected.
    for (int y = 6; y < y2; ++y) {
        EXPECT_EQ(r.ch(5, y), kBar);
        EXPECT_EQ(r.attr(5, y), 0x1F);
        EXPECT_EQ(r.ch(14, y), kBar);
        EXPECT_EQ(r.attr(14, y), 0x10);
        EXPECT_EQ(r.ch(9, y), ' ') << "interior untouched";
    }
}

// The bottom left corner depends on the height: five rows leave it in the light tone 0x1F, two
// rows leave it in the dark tone 0x10.
INSTANTIATE_TEST_SUITE_P(Heights, FrameTest,
                         ::testing::Values(FrameCase{"with_sides", 5, 0x1F},
                                           FrameCase{"no_side_rows", 2, 0x10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtioTest, ShadowLiesRightAndBelowTheBox) {
    auto r = run("", [] {
        con::text_attr(0x07);
        con::clear_screen();
        // Width 74 and height 4 at (4, 1) describe a box over columns 4 to 77 and rows 1 to 4. The
        // box itself is not drawn, so its cells must stay blank.
        schatten1(74, 4, 4, 1, 7);
    });
    for (int y = 1; y <= 6; ++y) {
        for (int x = 1; x <= 80; ++x) {
            // Two columns on the right, starting one row down, and one row below, starting one
            // column in. Both parts include the cell (78, 5).
            const bool side = (x == 78 || x == 79) && y >= 2 && y <= 5;
            const bool under = y == 5 && x >= 5 && x <= 78;
            EXPECT_EQ(r.ch(x, y), side || under ? kShade : ' ') << x << "," << y;
            if (side || under) {
                EXPECT_EQ(r.attr(x, y), 0x07);
            }
        }
    }
}

TEST_F(ExtioTest, PrimitivesLeaveTheAttributeTheyLastSet) {
    std::vector<int> seen;
    run("", [&] {
        platzresvieren(10, 3, 5, 5, 3);
        seen.push_back(con::attr());
        rahmen1(10, 3, 5, 5, 11, 0);  // drawn on the area's cyan
        seen.push_back(con::attr());
        schatten1(10, 3, 5, 5, 7);
        seen.push_back(con::attr());
        zeige("x", 1, 1, 14, 1);
        seen.push_back(con::attr());
        balke(5, 2, 2, 3);
        seen.push_back(con::attr());
    });
    // In order: the area sets 3 on 3, the frame ends in its dark tone on that cyan, the shadow
    // switches to a black background, the text sets 14 on 1, and the scroll bar ends with its
    // bright 11 on blue.
    EXPECT_EQ(seen, (std::vector<int>{0x33, 0x30, 0x07, 0x1E, 0x1B}));
}

struct CenterCase {
    const char* text;
    int column;
    friend void PrintTo(const CenterCase& c, std::ostream* os) { *os << c.text; }
};

class CenterTest : public ExtioTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(CenterTest, StartsHalfTheLengthLeftOfColumn40) {
    const CenterCase c = GetParam();
    auto r = run("", [&] {
        con::text_attr(0x07);
        con::clear_screen();
        // The cursor starts far to the right: center() has to replace the column but keep row 3.
        con::go_to(70, 3);
        center(c.text);
    });
    const std::string text = c.text;
    EXPECT_EQ(chars_at(r, c.column, 3, int(text.size())), text);
    // Text from column 1 has no cell to its left that could be checked.
    if (c.column > 1) {
        EXPECT_EQ(r.ch(c.column - 1, 3), ' ');
    }
}

// The half is rounded down: 5 characters give 40 - 2 = 38 and 6 give 40 - 3 = 37. The 85
// characters would give -2, so column 1 is used and the last five characters run on into row 4.
INSTANTIATE_TEST_SUITE_P(Lengths, CenterTest,
                         ::testing::Values(CenterCase{"ABCDE", 38}, CenterCase{"ABCDEF", 37},
                                           CenterCase{"An over-long header that is wider than "
                                                      "the screen itself starts at column 1 and "
                                                      "wraps",
                                                      1}),
                         [](const auto& i) {
                             // The names are built from the lengths 5, 6 and 85, which differ;
                             // googletest needs a distinct name for each case.
                             return vxsupport::case_name(
                                 "Length", std::to_string(std::string(i.param.text).size()));
                         });

TEST_F(ExtioTest, ClearFillsTheRectangleInTheCurrentAttribute) {
    auto r = run("", [] {
        con::text_attr(0x07);
        con::clear_screen();
        Hinter_Grund_Muster();
        // Set after the pattern, which leaves its own attribute behind; clear() takes whatever is
        // current.
        con::text_attr(0x4E);
        // Left, top, right, bottom, with both corners included. The loops below look beyond all
        // four sides to catch an overrun.
        clear(3, 2, 6, 4);
    });
    for (int y = 1; y <= 5; ++y) {
        for (int x = 1; x <= 8; ++x) {
            const bool inside = x >= 3 && x <= 6 && y >= 2 && y <= 4;
            EXPECT_EQ(r.ch(x, y), inside ? ' ' : kShade);
            EXPECT_EQ(r.attr(x, y), inside ? 0x4E : 0x17);
        }
    }
}

TEST_F(ExtioTest, BackgroundPatternCoversTheWholeScreen) {
    auto r = run("", [] { Hinter_Grund_Muster(); });
    // Includes the cell (80, 25), where plain console output would scroll the screen and move the
    // pattern up.
    for (int y = 1; y <= 25; ++y) {
        EXPECT_EQ(chars_at(r, 1, y, 80), std::string(80, char(kShade))) << y;
        EXPECT_EQ(r.attr(1, y), 0x17);
        EXPECT_EQ(r.attr(80, y), 0x17);
    }
}

TEST_F(ExtioTest, FooterBandLeavesColumn80OfRow25ToThePattern) {
    auto r = run("", [] {
        Hinter_Grund_Muster();
        endheader(1, 25);
    });
    EXPECT_EQ(r.ch(80, 23), ' ');
    // Only the background is compared, since a blank does not show its foreground.
    EXPECT_EQ(r.attr(80, 23) & 0x70, 0x10);
    EXPECT_EQ(r.ch(80, 24), ' ');
    EXPECT_EQ(r.attr(80, 24) & 0x70, 0x10);
    EXPECT_EQ(r.ch(80, 25), kShade);
    EXPECT_EQ(r.attr(80, 25), 0x17);
    // frame over rows 23-25, columns 1-79, light blue top and left
    EXPECT_EQ(r.ch(1, 23), 0xDA);
    EXPECT_EQ(r.attr(1, 23), 0x19);
    EXPECT_EQ(r.ch(79, 25), 0xD9);
    EXPECT_EQ(r.attr(79, 25), 0x10);
    EXPECT_EQ(r.ch(1, 24), kBar);
    EXPECT_EQ(r.ch(79, 24), kBar);
    const std::string legend = std::string(" entry ENTER : Selection O.K       ") + "\x19\x18" +
                               "  : Change Selection       ESC : EXIT";
    // Guards the expected text itself: 74 characters from column 2 end at column 75, just where
    // the last attribute check looks.
    ASSERT_EQ(legend.size(), 74u);
    EXPECT_EQ(chars_at(r, 2, 24, 74), legend);
    EXPECT_EQ(r.attr(2, 24), 0x1E);
    EXPECT_EQ(r.attr(75, 24), 0x1E);
}

TEST_F(ExtioTest, FooterBandWithMessageTakesFea00) {
    // This fixture writes no catalogue by itself, so the test supplies it before the program loads
    // its messages.
    write_file("language.tx$", kCatalogue);
    auto r = run("", [] {
        text_an_verketten(1);
        Hinter_Grund_Muster();
        endheaderf(1, 25);
    });
    EXPECT_EQ(chars_at(r, 2, 24, 37), " Space : Mark       Enter : Continue ");
    EXPECT_EQ(r.attr(2, 24), 0x1E);
}

TEST_F(ExtioTest, LanguageScreenTitleLinesAreBlackOnCyan) {
    auto r = run("", [] {
        platzresvieren(74, 4, 4, 1, 3);
        headermenu(5, 1);
    });
    const std::string thanks = "       *** Thank you for choosing a VANTREX product! *** ";
    EXPECT_EQ(chars_at(r, 5, 3, int(thanks.size())), thanks);
    EXPECT_EQ(r.attr(5, 3), 0x30);
    // Searched for anywhere in the row, so the exact column of the version and the name is left
    // open.
    EXPECT_NE(r.row(2).find("HD1.04"), std::string::npos);
    EXPECT_NE(r.row(2).find("VANTREX"), std::string::npos);
    EXPECT_EQ(r.attr(5, 2), 0x30);
    EXPECT_EQ(r.ch(77, 2), ' ') << "title stays inside the header box";
}

TEST_F(ExtioTest, LanguageHeadingAndRule) {
    auto r = run("", [] { hauptmenu(12, 8); });
    // The 23 characters of the heading are followed by 37 blanks, which makes a field of 60
    // columns.
    EXPECT_EQ(chars_at(r, 12, 8, 60), "CHOOSE YOUR  LANGUAGE !" + std::string(37, ' '));
    EXPECT_EQ(r.attr(12, 8), 0x1E);
    // The rule starts two columns left of the heading and covers columns 10 to 71; column 72 must
    // be free of it.
    EXPECT_EQ(chars_at(r, 10, 9, 62), std::string(62, char(kLine)));
    EXPECT_EQ(r.attr(10, 9), 0x19);
    EXPECT_NE(r.ch(72, 9), kLine);
}

TEST_F(ExtioTest, ButtonHighlightsFirstAndFourthCharacterAndCastsAShadow) {
    auto r = run("", [] {
        // A grey background lets the half-block shadow show up as black on grey, 0x70.
        con::text_attr(0x77);
        con::clear_screen();
        oben(10, 5, 11, 1, 2, "ABCDEF");
    });
    // The label is written from column 10, then its first character again at column 11, over the
    // B. The fourth character falls on its own place at column 13, so ABCDEF reads AACDEF.
    EXPECT_EQ(chars_at(r, 10, 5, 15), "AACDEF         ");
    EXPECT_EQ(r.attr(10, 5), 0x1B);
    EXPECT_EQ(r.attr(11, 5), 0x14);  // label[0] in CRED at x + 1
    EXPECT_EQ(r.attr(12, 5), 0x1B);
    EXPECT_EQ(r.attr(13, 5), 0x14);  // label[3] in CRED at x + 3
    EXPECT_EQ(r.attr(24, 5), 0x1B);
    // The lower half block beside the button and the upper half blocks under it form a shadow half
    // a row high, shifted one column to the right.
    EXPECT_EQ(r.ch(25, 5), 0xDC);
    EXPECT_EQ(r.attr(25, 5), 0x70);
    EXPECT_EQ(chars_at(r, 11, 6, 15), std::string(15, '\xDF'));
    EXPECT_EQ(r.attr(11, 6), 0x70);
    EXPECT_EQ(r.ch(10, 6), ' ');
}

TEST_F(ExtioTest, ShortButtonLabelHighlightsOnlyWhatItHas) {
    auto r = run("", [] {
        con::text_attr(0x77);
        con::clear_screen();
        oben(10, 5, 11, 3, 3, "OK");
    });
    // This kind starts the label at column 12. The repeated O then covers the K at column 13, and
    // the place of a fourth character would be column 15.
    EXPECT_EQ(chars_at(r, 10, 5, 15), "  OO           ");
    EXPECT_EQ(r.attr(13, 5), 0x34);
    EXPECT_EQ(r.attr(15, 5), 0x3B) << "no fourth character: nothing highlighted";
}

TEST_F(ExtioTest, ScrollBarTrackArrowsAndThumb) {
    // 17 rows from row 4: arrows at rows 4 and 20, the thumb at row 5 and the track on the 14 rows
    // between.
    auto r = run("", [] { balke(17, 9, 4, 3); });
    EXPECT_EQ(r.ch(9, 4), 0x1E);
    EXPECT_EQ(r.ch(9, 5), 0xDB);
    EXPECT_EQ(r.attr(9, 5), 0x1B);
    for (int y = 6; y <= 19; ++y) {
        EXPECT_EQ(r.ch(9, y), 0xB2);
        EXPECT_EQ(r.attr(9, y), 0x13);
    }
    EXPECT_EQ(r.ch(9, 20), 0x1F);
    EXPECT_EQ(r.attr(9, 20), 0x13);
}

TEST_F(ExtioTest, TitleBarsAndBlankField) {
    auto r = run("", [] {
        con::text_attr(0x70);
        con::clear_screen();
        con::go_to(1, 25);
        // Gives the bottom row some content, so that its clearing can be seen.
        con::put_string("bottom");
        oben(1, 1, 1, 7, 0, "");
        oben(9, 3, 3, 7, 1, "");
        oben(20, 10, 2, 4, 4, "");
    });
    EXPECT_EQ(chars_at(r, 1, 1, 80), std::string(80, '\xDB'));
    // A full block shows nothing but its foreground, so the background is not compared.
    EXPECT_EQ(r.attr(1, 1) & 0x0F, 1);
    EXPECT_EQ(chars_at(r, 1, 25, 6), "      ") << "kind 0 clears the bottom row";
    EXPECT_EQ(chars_at(r, 9, 3, 61), std::string(61, '\xDB'));
    EXPECT_NE(r.ch(70, 3), 0xDB);
    // The blank field is 19 columns wide, 20 to 38, and reaches over rows 10 and 11; column 39
    // keeps the old attribute.
    EXPECT_EQ(chars_at(r, 20, 11, 19), std::string(19, ' '));
    EXPECT_EQ(r.attr(20, 11), 0x42);
    EXPECT_EQ(r.attr(38, 10), 0x42);
    EXPECT_EQ(r.attr(39, 10), 0x70);
}

TEST_F(ExtioTest, SaveDrawRestoreGivesTheScreenBackCellForCell) {
    std::vector<uint8_t> before, after;
    run("", [&] {
        Hinter_Grund_Muster();
        zeige("some text", 3, 3, 14, 4);
        before = video_now();
        unsigned char* saved = videomemory(1, nullptr);
        platzresvieren(40, 10, 10, 5, 3);
        rahmen1(40, 10, 10, 5, 11, 0);
        schatten1(40, 10, 10, 5, 0);
        unsigned char* back = videomemory(2, saved);
        // The restore hands back the address it was given; the buffer is not read again after
        // that.
        EXPECT_EQ(back, saved);
        after = video_now();
    });
    EXPECT_EQ(after, before);
}

TEST_F(ExtioTest, NestedSavesRestoreInTurn) {
    std::vector<uint8_t> first, second, after_inner, after_outer;
    run("", [&] {
        Hinter_Grund_Muster();
        first = video_now();
        unsigned char* outer = videomemory(1, nullptr);
        platzresvieren(20, 5, 5, 5, 4);
        second = video_now();
        // Taken while the first save is still held. If both shared one buffer, the outer restore
        // below would bring back the second picture and not the first.
        unsigned char* inner = videomemory(1, nullptr);
        platzresvieren(20, 5, 30, 10, 2);
        videomemory(2, inner);
        after_inner = video_now();
        videomemory(2, outer);
        after_outer = video_now();
    });
    EXPECT_EQ(after_inner, second);
    EXPECT_EQ(after_outer, first);
}

TEST_F(ExtioTest, RestoreOfAFailedSaveLeavesTheScreen) {
    std::vector<uint8_t> before, after;
    run("", [&] {
        Hinter_Grund_Muster();
        before = video_now();
        // A null pointer stands for a save that failed: both calls must return null and draw
        // nothing.
        EXPECT_EQ(videomemory(2, nullptr), nullptr);
        EXPECT_EQ(videomemory(3, nullptr), nullptr);
        after = video_now();
    });
    EXPECT_EQ(after, before);
}

struct AdapterCase {
    const char* name;
    const char* machine;
    uint16_t segment;
    friend void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }
};

class AdapterTest : public ExtioTest, public ::testing::WithParamInterface<AdapterCase> {};

TEST_P(AdapterTest, VideoSegmentFollowsTheAdapter) {
    // Has to be set before run() starts the machine.
    machine_extra_ = GetParam().machine;
    uint16_t seg = 0;
    run("", [&] { seg = videomem(); });
    EXPECT_EQ(seg, GetParam().segment);
}

// Colour text memory lies at segment B800 and monochrome text memory at B000; the empty text
// leaves the default machine as it is.
INSTANTIATE_TEST_SUITE_P(Adapters, AdapterTest,
                         ::testing::Values(AdapterCase{"colour", "", 0xB800},
                                           AdapterCase{"mono", "[video]\nadapter = mono\n",
                                                       0xB000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtioTest, MonochromeColoursDrawBlackWhiteAndGrey) {
    machine_extra_ = "[video]\nadapter = mono\n";
    auto r = run("", [] {
        // The primitives read these shared colour variables when they draw, so they are changed
        // before the first call.
        CBLUE = 0;
        CLIGHTBLUE = 0;
        CRED = 15;
        Hinter_Grund_Muster();
        endheader(1, 25);
        oben(10, 5, 11, 0, 2, "ABCD");
    });
    // The same cells have 0x17, 0x19, 0x1E and 0x14 in colour. With blue and light blue set to 0
    // and red to 15 they become 0x07, 0x00, 0x0E and 0x0F.
    EXPECT_EQ(r.attr(1, 1), 0x07);
    EXPECT_EQ(r.attr(1, 23), 0x00);
    EXPECT_EQ(r.attr(2, 24), 0x0E);
    EXPECT_EQ(r.attr(11, 5), 0x0F);
}

}  // namespace
}  // namespace tuitest
