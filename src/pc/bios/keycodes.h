// BIOS key codes of the US keyboard: scan code in the high byte, character in
// the low byte. Extended keys (arrows, F-keys) have character 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc::keys {

constexpr uint16_t enter = 0x1C0D, esc = 0x011B, tab = 0x0F09, space = 0x3920, backspace = 0x0E08;
constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr uint16_t home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100;
constexpr uint16_t ins = 0x5200, del = 0x5300;
constexpr uint16_t kp_plus = 0x4E2B, kp_minus = 0x4A2D;
constexpr uint16_t f1 = 0x3B00;  // F1..F10 are 3B00h..4400h
constexpr uint16_t f11 = 0x8500, f12 = 0x8600;
// Ctrl-Break: what the BIOS puts into the buffer for it (the front-ends give
// it for the terminal's Ctrl-C); the keyboard also raises the break.
constexpr uint16_t ctrl_break = 0x0000;
// Ctrl-2 (Ctrl-@): the NUL character, which must not read as Ctrl-Break.
constexpr uint16_t ctrl_at = 0x0300;

constexpr uint16_t function_key(int n) {  // 1..12
    return n <= 10 ? uint16_t(f1 + ((n - 1) << 8)) : uint16_t(f11 + ((n - 11) << 8));
}

// The code a key with this character gives (its real scan code; Shift and Ctrl
// forms included). Characters above 7Fh come with scan code 0, as typed on the
// numeric pad with Alt.
uint16_t for_char(uint8_t c);

// "Enter", "PgDn", "F7", "KP+", ... without regard to case.
std::optional<uint16_t> for_name(const std::string& name);

}  // namespace pc::keys
