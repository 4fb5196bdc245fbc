/*
 * Looks up BIOS key codes by character or by key name, using constant tables and no other state. A
 * character is tried against the keys with fixed codes, then the control letters, then the plain
 * and shifted halves of the layout. A name is lowercased, compared with the name table and only
 * then read as a function key.
 */
#include "pc/bios/keycodes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "pc/machine/text.h"

namespace pc::keys {

namespace {

// Both characters share the scan code, since Shift changes only the low byte: a gives 1E61h and A
// gives 1E41h.
struct CharKey {
    char plain;
    char shifted;
    uint8_t scan;
};

// The US layout, one entry per key that types a character.
constexpr std::array<CharKey, 47> layout = {{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
}};

struct NamedKey {
    const char* name;
    uint16_t code;
};

// Names must be lower case here, because for_name lowers only its input. Several names may share a
// code.
constexpr std::array<NamedKey, 22> names = {{
    {"enter", enter},
    {"esc", esc},
    {"tab", tab},
    {"space", space},
    {"backspace", backspace},
    {"del", del},
    {"ins", ins},
    {"up", up},
    {"down", down},
    {"left", left},
    {"right", right},
    {"home", home},
    {"end", end},
    {"pgup", pgup},
    {"pgdn", pgdn},
    {"kp+", kp_plus},
    {"kp-", kp_minus},
    {"escape", esc},
    {"delete", del},
    {"return", enter},
    {"ctrl-break", ctrl_break},
    {"ctrl-c", ctrl_break},  // as in the terminal
}};

}  // namespace

uint16_t for_char(uint8_t c) {
    switch (c) {
        case '\r':
            return enter;
        case '\n':
            return 0x1C0A;  // Ctrl-Enter
        case '\t':
            return tab;
        case '\b':
            return backspace;
        case 0x1B:
            return esc;
        case ' ':
            return space;
        default:
            break;
    }
    if (c >= 0x80) return c;
    if (c == 0) return ctrl_at;
    // Backspace, Tab, line feed and Enter (8, 9, 10, 13) have returned above, so they don't become
    // Ctrl-H, I, J and M. Character 3 finds c, scan code 2Eh, and gives 2E03h.
    if (c >= 1 && c <= 26) {  // Ctrl-A .. Ctrl-Z: the letter's scan code
        char letter = char('a' + c - 1);
        for (const auto& k : layout)
            if (k.plain == letter) return uint16_t(k.scan << 8 | c);
    }
    for (const auto& k : layout) {
        if (k.plain == char(c) || k.shifted == char(c)) return uint16_t(k.scan << 8 | c);
    }
    // Characters 1Ch to 1Fh and 7Fh match no entry and keep scan code 0.
    return c;
}

std::optional<uint16_t> for_name(const std::string& name) {
    const std::string low = text::lower(name);
    for (const auto& k : names)
        if (low == k.name) return k.code;
    if (low.size() >= 2 && low[0] == 'f' && std::all_of(low.begin() + 1, low.end(), ::isdigit)) {
        int n = std::atoi(low.c_str() + 1);
        // A leading zero is refused, so "f07" is no key, while "f11" gives 8500h. The range check
        // keeps function_key within its 1..12.
        if (low[1] != '0' && n >= 1 && n <= 12) return function_key(n);
    }
    return std::nullopt;
}

}  // namespace pc::keys
