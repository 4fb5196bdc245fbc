// Small text helpers shared by the machine file readers, the devices and DOS.
// ASCII only, as DOS and the machine file know it. Upper case of DOS names is
// dospath::upper (pc/dos/paths.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::text {

// `s` without the leading and trailing characters found in `blanks`.
std::string trim(std::string_view s, std::string_view blanks = " \t");
std::string lower(std::string s);
// "378", "378h", "0x378" (any case, blanks around allowed): one to four
// hexadecimal digits; nullopt for anything else.
std::optional<uint16_t> parse_hex_word(std::string_view s);

}  // namespace pc::text
