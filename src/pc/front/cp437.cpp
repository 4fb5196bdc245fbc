/*
 * Translates between code page 437 bytes, Unicode code points and UTF-8 text through two fixed
 * glyph tables. Screen bytes go out through cp437_glyph and then utf8_of; typed text comes in
 * through next_utf8 and then cp437_of, which searches the same tables backwards, so the two
 * directions cannot disagree. The string form of cp437_to_utf8 differs from the single-byte form
 * in letting a few control characters through unchanged. Nothing here keeps state between calls.
 */
#include "pc/front/cp437.h"

#include <array>

#include "pc/front/headless.h"

namespace pc {

namespace {

// 0x00-0x1F and 0x7F show their glyphs on the screen; 0x20-0x7E are ASCII.
constexpr std::array<char16_t, 32> low = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by the byte minus 0x80, so the order of the entries is the mapping: byte 0xE1 reads
// entry 0x61, which is U+00DF.
constexpr std::array<char16_t, 128> high = {
    // 0x80: accented letters
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    // 0xB0: shades and box drawing
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0: Greek and mathematics
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// Controls that keep their meaning in standard output text.
bool is_text_control(uint8_t c) {
    // Without this test a line feed, 0x0A, would come out as its screen glyph U+25D9 and the text
    // would lose its line ends.
    return c == '\a' || c == '\b' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

char32_t cp437_glyph(uint8_t c) {
    if (c < 0x20) return low[c];
    if (c == 0x7F) return 0x2302;
    if (c < 0x80) return c;
    return high[c - 0x80];
}

// The lead byte tells the length and each further byte carries six bits: U+2591 gives E2 96 91.
std::string utf8_of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// Printable ASCII returns at once; the rest is a linear search. It starts at 1 because byte 0
// shows the same blank as the space. Control code points such as U+000A match no glyph and give
// nullopt.
std::optional<uint8_t> cp437_of(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return uint8_t(cp);
    for (int c = 1; c < 256; ++c) {
        if (c >= 0x20 && c < 0x7F) continue;
        if (cp437_glyph(uint8_t(c)) == cp) return uint8_t(c);
    }
    return std::nullopt;
}

// The caller must keep pos below s.size(). At least one byte is consumed on every call, even for
// bad input, so a loop over the string always ends.
char32_t next_utf8(const std::string& s, size_t& pos) {
    auto byte = [&](size_t i) { return uint8_t(s[i]); };
    uint8_t b = byte(pos++);
    if (b < 0x80) return b;
    // A byte from 0x80 to 0xBF cannot start a character, hence -1. A sequence cut off by the end
    // of the string is refused before any byte past it is read.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || pos + extra > s.size()) return 0xFFFD;
    // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three further bytes.
    char32_t cp = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        uint8_t c = byte(pos);
        // The offending byte is not consumed, so the next call decodes it as a start of its own.
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
        ++pos;
    }
    return cp;
}

std::string cp437_to_utf8(uint8_t c) { return utf8_of(cp437_glyph(c)); }

// Text of standard output: the controls stay controls, all else is a glyph.
std::string cp437_to_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        uint8_t c = uint8_t(ch);
        if (is_text_control(c)) {
            out += ch;
        } else {
            out += cp437_to_utf8(c);
        }
    }
    return out;
}

}  // namespace pc
