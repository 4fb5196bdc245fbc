/*
 * Trims, lowers and reads hexadecimal words by ASCII rules alone, independent of the C locale.
 */
#include "pc/machine/text.h"

namespace pc::text {

namespace {

char lower_char(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

int hex_digit(char c) {
    c = lower_char(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string trim(std::string_view s, std::string_view blanks) {
    const size_t a = s.find_first_not_of(blanks);
    // Without this, substr would get npos as its start and throw.
    if (a == std::string_view::npos) return "";
    return std::string(s.substr(a, s.find_last_not_of(blanks) - a + 1));
}

std::string lower(std::string s) {
    for (char& c : s) c = lower_char(c);
    return s;
}

std::optional<uint16_t> parse_hex_word(std::string_view s) {
    std::string v = lower(trim(s));
    if (v.starts_with("0x")) v.erase(0, 2);
    if (v.ends_with("h")) v.pop_back();
    // At most four digits remain, so value stays within FFFF and fits the result: "0x378" and
    // "378h" both arrive here as "378" and give 888.
    if (v.empty() || v.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : v) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + unsigned(d);
    }
    return uint16_t(value);
}

}  // namespace pc::text
