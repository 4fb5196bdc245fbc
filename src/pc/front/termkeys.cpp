#include "pc/front/termkeys.h"

#include <array>

#include "pc/bios/keycodes.h"
#include "pc/front/cp437.h"

namespace pc {

namespace {

constexpr char esc = 0x1B;
constexpr char ctrl_d = 0x04;
constexpr char ctrl_e = 0x05;

TermKey key(uint16_t code) { return TermKey{TermKey::key, code}; }

// ESC [ n ~ : the number names the key.
uint16_t tilde_key(int n) {
    switch (n) {
        case 1:
        case 7:
            return keys::home;
        case 2:
            return keys::ins;
        case 3:
            return keys::del;
        case 4:
        case 8:
            return keys::end;
        case 5:
            return keys::pgup;
        case 6:
            return keys::pgdn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return keys::function_key(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return keys::function_key(n - 11);
        case 23:
        case 24:
            return keys::function_key(n - 12);
        default:
            return 0;
    }
}

// The final letter of ESC [ ... X or ESC O X.
uint16_t letter_key(char c) {
    switch (c) {
        case 'A':
            return keys::up;
        case 'B':
            return keys::down;
        case 'C':
            return keys::right;
        case 'D':
            return keys::left;
        case 'H':
            return keys::home;
        case 'F':
            return keys::end;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return keys::function_key(c - 'P' + 1);
        case 'Z':
            return 0x0F00;  // Shift-Tab
        case 'k':
            return keys::kp_plus;  // application keypad
        case 'm':
            return keys::kp_minus;
        case 'M':
            return keys::enter;
        default:
            return 0;
    }
}

// ESC [ params final. `i` is past the '['.
TermKey csi(std::string& in, size_t i, bool timed_out) {
    // Linux console F1..F5: ESC [ [ A..E
    if (i < in.size() && in[i] == '[') {
        if (i + 1 >= in.size()) {
            if (!timed_out) return TermKey{TermKey::incomplete};
            in.clear();
            return TermKey{};
        }
        char c = in[i + 1];
        in.erase(0, i + 2);
        if (c >= 'A' && c <= 'E') return key(keys::function_key(c - 'A' + 1));
        return TermKey{};
    }
    size_t j = i;
    while (j < in.size() && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
    if (j >= in.size()) {
        if (!timed_out) return TermKey{TermKey::incomplete};
        in.clear();
        return TermKey{};
    }
    std::string params = in.substr(i, j - i);
    char final = in[j];
    in.erase(0, j + 1);
    // Modifiers (";5" and so on) are dropped: a BIOS key without them.
    int first = 0;
    for (char c : params) {
        if (c == ';') break;
        first = first * 10 + (c - '0');
    }
    uint16_t code = final == '~' ? tilde_key(first) : letter_key(final);
    return code ? key(code) : TermKey{};
}

TermKey escape(std::string& in, bool timed_out) {
    if (in.size() == 1) {
        if (!timed_out) return TermKey{TermKey::incomplete};
        in.erase(0, 1);
        return key(keys::esc);
    }
    char c = in[1];
    if (c == '[') return csi(in, 2, timed_out);
    if (c == 'O') {
        if (in.size() < 3) {
            if (!timed_out) return TermKey{TermKey::incomplete};
            in.erase(0, 2);
            return TermKey{};
        }
        uint16_t code = letter_key(in[2]);
        in.erase(0, 3);
        return code ? key(code) : TermKey{};
    }
    if (c >= '0' && c <= '9') {  // Esc then a digit: F1..F9, 0 = F10
        in.erase(0, 2);
        return key(keys::function_key(c == '0' ? 10 : c - '0'));
    }
    // Anything else: the Esc on its own; the next byte is a key of its own.
    in.erase(0, 1);
    return key(keys::esc);
}

// A UTF-8 character: its CP437 byte, if the code page has it.
TermKey text(std::string& in, bool timed_out) {
    uint8_t b = uint8_t(in[0]);
    size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (in.size() < need && !timed_out) return TermKey{TermKey::incomplete};
    size_t pos = 0;
    char32_t cp = next_utf8(in, pos);
    in.erase(0, pos ? pos : 1);
    auto c = cp437_of(cp);
    return c ? key(keys::for_char(*c)) : TermKey{};
}

}  // namespace

TermKey decode_terminal_key(std::string& in, bool timed_out) {
    if (in.empty()) return TermKey{};
    char c = in[0];
    if (c == esc) return escape(in, timed_out);
    if (uint8_t(c) >= 0x80) return text(in, timed_out);
    in.erase(0, 1);
    switch (c) {
        case ctrl_d:
            return TermKey{TermKey::next_disk};
        case ctrl_e:
            return TermKey{TermKey::next_disc};
        case '\r':
        case '\n':
            return key(keys::enter);
        case 0x7F:
        case '\b':
            return key(keys::backspace);
        // Plain + and - serve as the keypad's (the selection lists want those).
        case '+':
            return key(keys::kp_plus);
        case '-':
            return key(keys::kp_minus);
        default:
            return key(keys::for_char(uint8_t(c)));
    }
}

}  // namespace pc
