// Code page 437, the character set of the text screen, and its Unicode forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The glyph of a screen byte as a Unicode code point (0x00 shows as a blank).
char32_t cp437_glyph(uint8_t c);
// One code point as UTF-8.
std::string utf8_of(char32_t cp);
// The CP437 byte whose glyph is `cp`, if there is one (ASCII maps to itself).
std::optional<uint8_t> cp437_of(char32_t cp);
// Decodes the UTF-8 character at s[pos]; advances pos. Invalid bytes give U+FFFD.
char32_t next_utf8(const std::string& s, size_t& pos);

}  // namespace pc
