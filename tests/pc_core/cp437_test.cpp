/*
 * Checks the mapping between code page 437 bytes and UTF-8 in both directions, for single bytes,
 * whole strings and a cut-off sequence.
 */
#include "pc/front/cp437.h"

#include <gtest/gtest.h>

#include "pc/front/headless.h"

namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
    // A glyph listed twice would type or show the wrong character.
    for (int c = 1; c < 256; ++c) {
        std::string utf8 = pc::cp437_to_utf8(uint8_t(c));
        size_t pos = 0;
        char32_t cp = pc::next_utf8(utf8, pos);
        // The position must reach the end: one byte becomes exactly one code point, with nothing
        // left over.
        EXPECT_EQ(pos, utf8.size()) << c;
        EXPECT_EQ(pc::cp437_of(cp), uint8_t(c)) << "byte " << c;
    }
}

TEST(Cp437, GlyphsOfTheKitsScreens) {
    struct {
        uint8_t byte;
        const char* utf8;
    } cases[] = {{0xB0, "\u2591"}, {0xB2, "\u2593"}, {0xC4, "\u2500"}, {0xB3, "\u2502"},
                 {0xDA, "\u250c"}, {0xBF, "\u2510"}, {0xC0, "\u2514"}, {0xD9, "\u2518"},
                 {0xDB, "\u2588"}, {0xDC, "\u2584"}, {0xDF, "\u2580"}, {0x1E, "\u25b2"},
                 {0x1F, "\u25bc"}, {0x18, "\u2191"}, {0x19, "\u2193"}, {0x10, "\u25ba"},
                 {0x87, "\u00e7"}, {0xA4, "\u00f1"}, {0xA2, "\u00f3"}, {'A', "A"}};
    for (const auto& c : cases) EXPECT_EQ(pc::cp437_to_utf8(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, StandardOutputTextKeepsItsControls) {
    // Tab, CR and LF pass through as controls, while 01h in the same string still becomes its
    // glyph, U+263A.
    EXPECT_EQ(pc::cp437_to_utf8(std::string("a\tb\r\n\x87\x01")), "a\tb\r\n\u00e7\u263a");
}

TEST(Cp437, BrokenUtf8GivesReplacement) {
    // C3h opens a two-byte sequence whose second byte is absent. The position still moves on by
    // one, so a loop over such text comes to an end.
    std::string bad = "\xC3";
    size_t pos = 0;
    EXPECT_EQ(pc::next_utf8(bad, pos), char32_t(0xFFFD));
    EXPECT_EQ(pos, 1u);
}

}  // namespace
