// The shared text helpers that the machine file readers and devices use.
#include "pc/machine/text.h"

#include <gtest/gtest.h>

namespace {

// A word may have spaces around it and either a 0x prefix or an h suffix, but needs at least one
// digit and must fit 16 bits, so "12345" is refused. The optional result keeps a valid 0 apart
// from a refusal.
TEST(Text, HexWordsInEveryWrittenForm) {
    struct Case {
        const char* text;
        int value;  // -1: refused
    } cases[] = {
        {"378", 0x378},     {"378h", 0x378}, {"378H", 0x378}, {"0x3e0", 0x3E0}, {"0X3E0", 0x3E0},
        {" FFFF ", 0xFFFF}, {"0", 0},        {"", -1},        {"h", -1},        {"0x", -1},
        {"12345", -1},      {"3G0", -1},     {"-1", -1},      {"37 8", -1},     {"0x0x1", -1},
    };
    for (const Case& c : cases) {
        const auto w = pc::text::parse_hex_word(c.text);
        if (c.value < 0)
            EXPECT_FALSE(w) << c.text;
        else
            EXPECT_EQ(w, std::optional<uint16_t>(uint16_t(c.value))) << c.text;
    }
}

TEST(Text, TrimAndLower) {
    EXPECT_EQ(pc::text::trim(" \tA B\t "), "A B");
    EXPECT_EQ(pc::text::trim(" \t "), "");
    // By default only spaces and tabs are trimmed; a caller that wants CR removed has to name it.
    EXPECT_EQ(pc::text::trim("x\r"), "x\r");
    EXPECT_EQ(pc::text::trim("x\r", " \t\r"), "x");
    EXPECT_EQ(pc::text::lower("CdBoard-ID \x8E"), "cdboard-id \x8E");  // ASCII only
}

}  // namespace
