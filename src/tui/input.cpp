// The path input line (DOS 8.3 limits per path component) and the language
// menu of the first screen.
#include "tui/input.h"

#include <cctype>
#include <cstring>
#include <string>

#include "pc/api.h"
#include "tui/extio.h"

namespace {

// Reads a path from the keyboard while holding each component to its length limits, and runs the
// language menu. input checks a typed character against path_character and a Limits object before
// it shows and stores it, and only then lets the Limits count it. menuwahl redraws its lines, asks
// gettaste for a small code and turns that into a move or a choice. The typed text lives in one
// static buffer, so a new call to input overwrites the last result.
constexpr int kMaxInput = 130;
constexpr int kNameLimit = 8;
constexpr int kExtensionLimit = 4;  // the dot and three characters

// The high byte is the scan code and the low byte the character, which is 0 for the cursor keys.
constexpr uint16_t kDown = 0x5000, kUp = 0x4800, kEnd = 0x4F00, kPgDn = 0x5100;
constexpr uint16_t kHome = 0x4700, kPgUp = 0x4900, kEnter = 0x1C0D, kEsc = 0x011B;
constexpr uint8_t kDelScan = 0x53;

// Counters of the component being typed. Characters before the first '\'
// (a drive "C:") do not count toward the name.
struct Limits {
    bool after_backslash = false;
    int name = 0;
    int extension = 0;
    int dots = 0;

    // Only tests; take does the counting and must follow for an accepted character. The dot is
    // exempt from the name limit, so a full name of 8 can still get an extension.
    bool accepts(char c) const {
        if (c != '\\' && extension >= kExtensionLimit) return false;
        if (c != '\\' && c != '.' && name >= kNameLimit) return false;
        return true;
    }
    void take(char c) {
        if (c == '\\') {
            after_backslash = true;
            name = extension = dots = 0;
        } else if (c == '.') {
            // Without this reset a name of 8 would block its own extension. For \README.TXT the
            // name counts to 6, the dot sets extension to 1, and TXT brings it to 4, the limit.
            name = 0;
            if (++dots == 1) extension = 1;
        } else {
            if (after_backslash && dots == 0) ++name;
            if (dots == 1) ++extension;
        }
    }
};

// After a Backspace the counters are those of the remaining text as if it had
// been typed afresh: the extension back from its dot, the name back from its '\'.
Limits limits_of(const char* text, int len) {
    Limits l;
    // Replaying is needed because take discards counts: once the dot is removed from \PROGRAMS.
    // the name must stand at 8 again, not at 0.
    for (int i = 0; i < len; ++i) l.take(text[i]);
    return l;
}

// Expects upper case; input converts before it asks.
bool path_character(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '\\' || c == ':' ||
           c == '_' || c == '-';
}

void chime() {
    con::sound(440);
    con::delay(100);
    con::sound(340);
    con::delay(100);
    con::sound(240);
    con::delay(100);
    con::nosound();
}

constexpr int kLanguages = 6;
// In the order of the menu numbers 1 to 6 and of the letter codes 5 to 10 from gettaste. The
// strings are split after \x87 because a hex escape would otherwise swallow the following a as
// another digit.
const char* const kLanguageLines[kLanguages] = {
    "E.. English    Installation in english language     \n",
    "D.. Deutsch    Installation in deutscher Sprache    \n",
    "F.. Fran\x87"
    "ais   Installation en langue fran\x87"
    "aise     \n",
    "N.. Nederlands Installatie in het nederlands        \n",
    "I.. Italiano   Installazione in lingua italiana    \n",
    "S.. Espa\xA4"
    "ol    Instalaci\xA2"
    "n en lengua espa\xA4"
    "ola       \n",
};

void draw_language_line(int n, bool highlighted) {
    const int row = 8 + 2 * n;
    const int back = highlighted ? 3 : CBLUE;
    con::text_background(back);
    con::text_colour(highlighted ? 0 : 15);
    con::go_to(15, row);
    con::put_string(kLanguageLines[n - 1]);
    con::text_background(CBLUE);
    con::text_colour(0);
    con::go_to(12, row);
    con::put_char(0x10);
    // The arrow was drawn on plain blue, so the line's own background is set again before its
    // first letter is repainted in the hot-key colour.
    con::text_background(back);
    con::text_colour(CRED);
    con::go_to(15, row);
    con::put_char(static_cast<unsigned char>(kLanguageLines[n - 1][0]));
}

}  // namespace

char* input(int x, int y, int laenge) {
    static char text[kMaxInput + 1];
    if (laenge > kMaxInput) laenge = kMaxInput;
    if (laenge < 0) laenge = 0;
    int len = 0;
    Limits limits;
    text[0] = '\0';

    // Drops keys pressed earlier, so they do not end up in the path.
    con::flush_keys();
    con::cursor(con::Cursor::solid);
    con::go_to(x, y);
    for (;;) {
        const uint16_t key = con::bios_key_wait();
        if (is_extended(key)) {
            if ((key >> 8) == kDelScan) {
                con::go_to(x, y);
                // One blank more than the field also clears the cell where the cursor stands after
                // a full entry.
                con::put_string(std::string(size_t(laenge + 1), ' ').c_str());
                con::go_to(x, y);
                len = 0;
                text[0] = '\0';
                limits = Limits{};
            }
            continue;
        }
        const int ch = key & 0xFF;
        // Esc is ignored here: Enter alone ends the input, and the result may be an empty text.
        if (ch == 27) continue;
        if (ch == 13) break;
        if (ch == 8) {
            if (len == 0) {
                chime();
                continue;
            }
            text[--len] = '\0';
            con::go_to(x + len, y);
            con::put_char(' ');
            con::go_to(x + len, y);
            limits = limits_of(text, len);
            continue;
        }
        const char c = static_cast<char>(std::toupper(ch));
        // A length of 0 refuses every character. A refused one leaves the text, the screen and the
        // counters unchanged.
        if (len >= laenge || !path_character(c) || !limits.accepts(c)) {
            chime();
            continue;
        }
        con::go_to(x + len, y);
        con::put_char(static_cast<unsigned char>(c));
        text[len++] = c;
        text[len] = '\0';
        limits.take(c);
    }
    con::cursor(con::Cursor::off);
    return text;
}

int gettaste() {
    const uint16_t key = con::bios_key_wait();
    switch (key) {
        case kDown:
            return 1;
        case kUp:
            return 2;
        case kEnd:
        case kPgDn:
            return 3;
        case kHome:
        case kPgUp:
            return 4;
        case kEnter:
            return 13;
        // The whole code is compared, scan code and lower-case letter, so a capital gives 0 like
        // an unknown key.
        case 0x1265:
            return 5;  // e
        case 0x2064:
            return 6;  // d
        case 0x2166:
            return 7;  // f
        case 0x316E:
            return 8;  // n
        case 0x1769:
            return 9;  // i
        case 0x1F73:
            return 10;  // s
        case kEsc:
            con::text_background(0);
            con::text_colour(7);
            con::clear_screen();
            dos::exit(0);
        default:
            return 0;
    }
}

int menuwahl() {
    int n = 1;
    for (;;) {
        for (int i = 1; i <= kLanguages; ++i) draw_language_line(i, i == n);
        const int key = gettaste();
        if (key == 13) return n;
        // A letter chooses at once, without Enter: 5 gives language 1 and 10 gives language 6.
        if (key >= 5 && key <= 10) return key - 4;
        // Both directions wrap around: 6 % 6 + 1 is 1, and going up from 1 leads to 6.
        if (key == 1) n = n % kLanguages + 1;
        if (key == 2) n = n == 1 ? kLanguages : n - 1;
        if (key == 3) n = kLanguages;
        if (key == 4) n = 1;
    }
}

bool is_extended(uint16_t key) {
    const uint8_t lo = key & 0xFF;
    // The scan code tells an extended key such as 53E0h from the character E0h itself.
    return lo == 0 || (lo == 0xE0 && (key >> 8) != 0);
}

void taste_ganz() {
    // A first 0 announces an extended key; unless its second half is read too, the next read would
    // take it for a new key.
    if (con::get_key() == 0) con::get_key();
}
