// UNINST's screens cell by cell: the background pattern, the raised two-tone
// frames with their corners, the shadows and the colours a user sees.
#include <gtest/gtest.h>

#include <cstdint>

#include "../startup/rig.h"

namespace {

using srig::Rig;

struct Cell {
    int x, y;
    uint8_t ch, attr;
};

void expect_cells(const pc::RunResult& r, std::initializer_list<Cell> cells) {
    for (const Cell& c : cells) {
        EXPECT_EQ(r.ch(c.x, c.y), c.ch) << "character at " << c.x << "," << c.y;
        EXPECT_EQ(r.attr(c.x, c.y), c.attr) << "attribute at " << c.x << "," << c.y;
    }
}

// Character codes of the frames and the pattern.
constexpr uint8_t SH = 0xB0, HO = 0xC4, VE = 0xB3, TL = 0xDA, TR = 0xBF, BL = 0xC0, BR = 0xD9;

TEST(UninstScreens, ConfirmationFramesShadowsAndColours) {
    Rig rig;
    const auto r = rig.uninstall("");  // waits for Y or N
    ASSERT_TRUE(r.keys_exhausted);
    expect_cells(r, {
                        // grey-on-blue pattern where nothing covers it
                        {1, 1, SH, 0x17},
                        {80, 5, SH, 0x17},
                        {78, 9, SH, 0x17},
                        {6, 21, SH, 0x17},
                        {80, 25, SH, 0x17},
                        // title box: light cyan top and left, black bottom and right;
                        // the top-right corner takes the dark colour, the bottom-left
                        // the light one
                        {4, 1, TL, 0x3B},
                        {5, 1, HO, 0x3B},
                        {77, 1, TR, 0x30},
                        {4, 2, VE, 0x3B},
                        {77, 2, VE, 0x30},
                        {4, 4, BL, 0x3B},
                        {5, 4, HO, 0x30},
                        {77, 4, BR, 0x30},
                        {5, 2, ' ', 0x33},
                        // its light blue shadow on black, right and below
                        {78, 2, SH, 0x09},
                        {79, 4, SH, 0x09},
                        {5, 5, SH, 0x09},
                        {79, 5, SH, 0x09},
                        // message window: blue, light blue / black frame
                        {6, 8, TL, 0x19},
                        {7, 8, HO, 0x19},
                        {75, 8, TR, 0x10},
                        {6, 9, VE, 0x19},
                        {75, 9, VE, 0x10},
                        {6, 19, BL, 0x19},
                        {7, 19, HO, 0x10},
                        {75, 19, BR, 0x10},
                        {7, 10, ' ', 0x11},
                        // its grey shadow on black
                        {76, 9, SH, 0x07},
                        {77, 9, SH, 0x07},
                        {7, 20, SH, 0x07},
                        {77, 20, SH, 0x07},
                        {78, 20, SH, 0x17},
                        // footer band: blue, framed over columns 1 to 79
                        {1, 23, TL, 0x19},
                        {2, 23, HO, 0x19},
                        {79, 23, TR, 0x10},
                        {1, 24, VE, 0x19},
                        {79, 24, VE, 0x10},
                        {1, 25, BL, 0x19},
                        {2, 25, HO, 0x10},
                        {79, 25, BR, 0x10},
                        {80, 23, ' ', 0x1E},
                        {80, 24, ' ', 0x1E},
                    });
}

TEST(UninstScreens, EndBoxAndProgressFieldFrames) {
    Rig rig;
    const auto r = rig.uninstall("Y");  // waits for the closing key
    ASSERT_TRUE(r.keys_exhausted);
    expect_cells(r, {
                        // the closing box over the message window, cyan
                        {6, 12, TL, 0x3B},
                        {7, 12, HO, 0x3B},
                        {75, 12, TR, 0x30},
                        {6, 13, VE, 0x3B},
                        {75, 13, VE, 0x30},
                        {6, 15, BL, 0x3B},
                        {7, 15, HO, 0x30},
                        {75, 15, BR, 0x30},
                        {7, 13, ' ', 0x33},
                        {20, 13, 'U', 0x30},
                        // the progress field below it, blue, the last name in white
                        {19, 16, TL, 0x19},
                        {20, 16, HO, 0x19},
                        {68, 16, TR, 0x10},
                        {19, 17, VE, 0x19},
                        {68, 17, VE, 0x10},
                        {19, 18, BL, 0x19},
                        {20, 18, HO, 0x10},
                        {68, 18, BR, 0x10},
                        {20, 17, 'C', 0x1F},
                        {7, 17, 'D', 0x1F},
                        // the message window and its shadow around both
                        {6, 16, VE, 0x19},
                        {75, 16, VE, 0x10},
                        {76, 12, SH, 0x07},
                        {6, 19, BL, 0x19},
                    });
}

// An installer run before it in the same session may have left the monochrome
// colours set; the uninstaller's screens are drawn in colour all the same.
TEST(UninstScreens, ColoursDoNotCarryOverFromAnEarlierRun) {
    CBLUE = 0;
    CLIGHTBLUE = 0;
    CRED = 15;
    Rig rig;
    const auto r = rig.uninstall("");
    reset_colours();
    expect_cells(r, {{1, 1, SH, 0x17}, {1, 23, TL, 0x19}, {1, 24, VE, 0x19}, {80, 24, ' ', 0x1E}});
}

}  // namespace
