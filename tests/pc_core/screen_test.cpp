/*
 * Checks the text screen through its cells in video memory, its cursor and its attribute. Two ways
 * of writing are set against each other: `put` writes directly and does not scroll, while
 * `teletype` obeys control characters and scrolls at the bottom. Coordinates start at 1 for both
 * column and row. The fixture gives each test a new bus with a colour screen on it, and the mono
 * and attribute tests build their own. The last test needs no screen, since `screen_text` works on
 * a plain vector of cells.
 */
#include "pc/bios/screen.h"

#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "pc/bios/bda.h"
#include "pc/bus/bus.h"

namespace {

using pc::Screen;

class ScreenTest : public ::testing::Test {
  protected:
    pc::Bus bus;
    // The bus must stay declared above the screen: members are built in declaration order, and the
    // screen is constructed from the bus.
    Screen screen{bus, false};
    std::string row(int y) {
        std::string s;
        for (int x = 1; x <= 80; ++x) s += char(screen.ch(x, y));
        return s;
    }
};

TEST_F(ScreenTest, CellsLiveInVideoMemory) {
    screen.set_attribute(0x1E);
    screen.move_to(3, 2);
    screen.put('A');
    const uint8_t* vram = bus.ram() + 0xB8000;
    // Row 2, column 3 is cell 80 + 2 = 82, and a cell takes two bytes, so the character is at
    // offset 164 and its attribute at 165.
    EXPECT_EQ(vram[(80 + 2) * 2], 'A');
    EXPECT_EQ(vram[(80 + 2) * 2 + 1], 0x1E);
}

TEST(ScreenMono, PageAtB0000AndCrtPort3B4) {
    pc::Bus bus;
    pc::bda::init(bus, true);
    Screen screen(bus, true);
    screen.put('M');
    EXPECT_EQ(bus.ram()[0xB0000], 'M');
    EXPECT_EQ(pc::bda::get16(bus, pc::bda::crt_port), 0x03B4);
}

TEST_F(ScreenTest, DirectWriteWrapsToNextRow) {
    screen.move_to(79, 3);
    screen.put("xyz");
    EXPECT_EQ(screen.ch(79, 3), 'x');
    EXPECT_EQ(screen.ch(80, 3), 'y');
    EXPECT_EQ(screen.ch(1, 4), 'z');
    EXPECT_EQ(screen.x(), 2);
    EXPECT_EQ(screen.y(), 4);
}

TEST_F(ScreenTest, DirectWriteOfLastCellNeverScrolls) {
    screen.move_to(1, 1);
    screen.put("top");
    screen.move_to(1, 25);
    // Exactly 80 characters fill row 25. The cursor then has no next row to wrap to and stays on
    // column 80.
    screen.put(std::string(80, '\xB0'));
    EXPECT_EQ(row(1).substr(0, 3), "top");
    EXPECT_EQ(row(25), std::string(80, '\xB0'));
    // Further writes stay on the last cell; nothing lands outside the page.
    screen.put("QR");
    // Q lands on column 80 and R replaces it there; column 79 keeps its shade character.
    EXPECT_EQ(screen.ch(80, 25), 'R');
    EXPECT_EQ(screen.ch(79, 25), 0xB0);
    EXPECT_EQ(screen.x(), 80);
    EXPECT_EQ(screen.y(), 25);
    // 80 * 25 * 2 = 4000 is the offset of the first byte after the page.
    EXPECT_EQ(bus.ram()[0xB8000 + 4000], 0);
}

TEST_F(ScreenTest, DirectNewlineMovesDownAndReturnGoesToColumnOne) {
    screen.move_to(10, 24);
    // In a direct write, LF keeps the column: 'a' at column 10 leaves the cursor at 11, so 'b'
    // goes to column 11 of row 25. The second LF finds no row below and 'c' follows at column 12.
    // CR then puts 'd' in column 1.
    screen.put("a\nb\nc\rd");
    EXPECT_EQ(screen.ch(10, 24), 'a');
    EXPECT_EQ(screen.ch(11, 25), 'b');
    EXPECT_EQ(screen.ch(12, 25), 'c');  // no row below: stays on row 25
    EXPECT_EQ(screen.ch(1, 25), 'd');
}

TEST_F(ScreenTest, MoveOutsideTheScreenIsIgnored) {
    screen.move_to(5, 6);
    // Each pair is one step outside a different edge. The cursor keeps its old place rather than
    // being clamped to the edge.
    for (auto [x, y] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) screen.move_to(x, y);
    EXPECT_EQ(screen.x(), 5);
    EXPECT_EQ(screen.y(), 6);
}

TEST_F(ScreenTest, TeletypeScrollsWithGreyBlankRow) {
    screen.set_attribute(0x1F);
    screen.clear();
    screen.move_to(1, 1);
    for (int i = 0; i < 25; ++i) {
        screen.teletype(uint8_t('A' + i));
        screen.teletype('\r');
        screen.teletype('\n');
    }
    // 25 lines and a final line end: the first line has scrolled away.
    EXPECT_EQ(screen.ch(1, 1), 'B');
    // Only the 25th LF scrolls, so 'Y', the 25th letter, moves from row 25 up to row 24.
    EXPECT_EQ(screen.ch(1, 24), 'Y');
    EXPECT_EQ(screen.ch(1, 25), ' ');
    // The row that scrolls in takes grey on black, not the current attribute 0x1F.
    EXPECT_EQ(screen.attr(1, 25), 0x07);
    EXPECT_EQ(screen.attr(1, 24), 0x1F);  // teletype keeps the cell's attribute
    EXPECT_EQ(screen.y(), 25);
}

TEST_F(ScreenTest, TeletypeControls) {
    screen.move_to(1, 1);
    for (char c : std::string("ab\bc\td\a")) screen.teletype(uint8_t(c));
    // Backspace returns to column 2, where 'c' replaces 'b'. The tab goes from column 3 to column
    // 9, the next multiple of 8 plus 1, and 'd' lands there. The bell leaves no character.
    EXPECT_EQ(row(1).substr(0, 10), "ac      d ");
    screen.teletype('\n');  // a line end on its own starts the next line
    EXPECT_EQ(screen.x(), 1);
    EXPECT_EQ(screen.y(), 2);
    screen.move_to(80, 10);
    // Filling column 80 moves the cursor to the next row at once, without waiting for another
    // character.
    screen.teletype('x');
    EXPECT_EQ(screen.x(), 1);
    EXPECT_EQ(screen.y(), 11);
}

// One attribute calculation: begin with `start`, apply the colour and background that are set, and
// expect the resulting byte. Bits 0-3 hold the colour, bits 4-6 the background and bit 7 blink.
struct AttrCase {
    const char* what;
    uint8_t start;
    int colour;      // -1: not set
    int background;  // -1: not set
    uint8_t expected;
};

class AttributeRules : public ::testing::TestWithParam<AttrCase> {};

TEST_P(AttributeRules, Apply) {
    pc::Bus bus;
    Screen s(bus, false);
    const AttrCase& c = GetParam();
    s.set_attribute(c.start);
    // -1 skips the call, so a row can test one setter alone; 0 is a real colour and must not be
    // skipped.
    if (c.colour >= 0) s.text_colour(c.colour);
    if (c.background >= 0) s.text_background(c.background);
    EXPECT_EQ(s.attribute(), c.expected) << c.what;
}

// Setting the colour replaces bits 0-3 and blink: 4 + 128 is 0x84, which over 0x10 gives 0x94, and
// 7 over 0x9E drops blink to give 0x17. Setting the background replaces only bits 4-6: 3 over 0x8E
// gives 0xBE, and 9 is cut to 1, so 0x0F becomes 0x1F.
INSTANTIATE_TEST_SUITE_P(
    Screen, AttributeRules,
    ::testing::Values(AttrCase{"colour keeps the background", 0x17, 14, -1, 0x1E},
                      AttrCase{"colour + 128 blinks", 0x10, 4 + 128, -1, 0x94},
                      AttrCase{"colour clears blink", 0x9E, 7, -1, 0x17},
                      AttrCase{"colour ignores bits 4-6 of the value", 0x00, 0x7F, -1, 0x0F},
                      AttrCase{"background keeps colour and blink", 0x8E, -1, 3, 0xBE},
                      AttrCase{"background takes only 3 bits", 0x0F, -1, 9, 0x1F},
                      AttrCase{"both", 0x00, 0, 3, 0x30}),
    [](const auto& i) { return vxsupport::case_name(i.param.what); });

TEST_F(ScreenTest, ClearUsesCurrentAttributeAndHomesCursor) {
    screen.set_attribute(0x30);
    screen.move_to(40, 12);
    screen.clear();
    EXPECT_EQ(screen.attr(80, 25), 0x30);
    EXPECT_EQ(screen.ch(40, 12), ' ');
    EXPECT_EQ(screen.x(), 1);
    EXPECT_EQ(screen.y(), 1);
}

TEST_F(ScreenTest, FiftyRowModeUpdatesDataArea) {
    screen.set_rows(50);
    EXPECT_EQ(screen.rows(), 50);
    EXPECT_EQ(pc::bda::get8(bus, pc::bda::video_rows), 49);
    screen.move_to(1, 50);
    screen.put('z');
    EXPECT_EQ(screen.ch(1, 50), 'z');
    // The snapshot grows with the mode: 80 * 50 cells of two bytes are 8000 bytes.
    EXPECT_EQ(screen.snapshot().size(), 8000u);
    screen.set_rows(30);  // not a text mode: back to 25
    EXPECT_EQ(screen.rows(), 25);
}

TEST(ScreenText, RowsShowCp437AsUnicode) {
    std::vector<uint8_t> cells(160, 0);
    // Characters sit at the even offsets; 160 bytes make a single row of 80 cells.
    for (int i = 0; i < 80; ++i) cells[size_t(2 * i)] = ' ';
    cells[0] = 0xC9;  // double corner
    cells[2] = 0xB0;  // light shade
    cells[4] = 0x87;  // c cedilla
    cells[6] = 0x00;  // NUL shows blank
    auto rows = pc::screen_text(cells);
    ASSERT_EQ(rows.size(), 1u);
    // `substr` counts UTF-8 bytes, not characters: 3 + 3 + 2 for the first three cells, then two
    // blanks, the first of them from the NUL cell.
    EXPECT_EQ(rows[0].substr(0, 10), "\u2554\u2591\u00e7  ");
}

}  // namespace
