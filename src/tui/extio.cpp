// Screen primitives. Everything is drawn through the console layer at the
// cursor in the current attribute; no primitive restores the attribute, because
// the next one often draws on the background the previous one left set.
#include "tui/extio.h"

#include <cstring>
#include <new>
#include <string>

#include "pc/api.h"

int CBLUE = 1;
int CLIGHTBLUE = 9;
int CRED = 4;

void reset_colours() {
    CBLUE = 1;
    CLIGHTBLUE = 9;
    CRED = 4;
}

namespace {

int saves_held = 0;  // videomemory(1) buffers not yet freed

constexpr int kScreenBytes = 4000;  // 80 x 25 cells, character and attribute
constexpr int kWorkWidth = 130;     // the fills' work buffers hold 131 characters

constexpr char kShade = '\xB0';
constexpr char kDarkShade = '\xB2';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kBlock = '\xDB';
constexpr char kLowerHalf = '\xDC';
constexpr char kUpperHalf = '\xDF';
constexpr char kUpTriangle = '\x1E';
constexpr char kDownTriangle = '\x1F';

std::string run_of(char c, int n) {
    if (n < 0) n = 0;
    if (n > kWorkWidth) n = kWorkWidth;
    return std::string(size_t(n), c);
}

void put_at(int x, int y, const std::string& s) {
    con::go_to(x, y);
    con::put_string(s.c_str());
}

void put_char_at(int x, int y, char c) {
    con::go_to(x, y);
    con::put_char(static_cast<unsigned char>(c));
}

// The label's character at `index`, or nothing when the label is shorter.
void put_label_char(int x, int y, const char* label, size_t index) {
    if (std::strlen(label) > index) put_char_at(x, y, label[index]);
}

}  // namespace

void screen_save_free(unsigned char* buffer) {
    if (buffer == nullptr) return;
    delete[] buffer;
    --saves_held;
}

int screen_saves_held() { return saves_held; }

uint16_t videomem() { return con::video_segment(); }

// Without memory the save gives a null pointer and its restore leaves the
// screen as it is; nothing is ever written through a null buffer.
unsigned char* videomemory(int mode, unsigned char* buffer) {
    if (mode == 1) {
        auto* copy = new (std::nothrow) unsigned char[kScreenBytes];
        if (copy != nullptr) {
            con::read_video(copy, kScreenBytes);
            ++saves_held;
        }
        return copy;
    }
    if (mode == 2) {
        if (buffer != nullptr) {
            con::write_video(buffer, kScreenBytes);
            screen_save_free(buffer);
        }
        return buffer;
    }
    return nullptr;
}

void show_string(const char* text) { con::put_string(text); }

void write_at(int x, int y, const char* text) {
    con::go_to(x, y);
    con::put_string(text);
}

void clear(int x1, int y1, int x2, int y2) {
    const std::string blanks = run_of(' ', x2 - x1 + 1);
    for (int y = y1; y <= y2; ++y) {
        con::go_to(x1, y);
        show_string(blanks.c_str());
    }
}

// A text too long for the row starts at column 1 rather than off the screen.
void center(const char* text) {
    int x = 40 - int(std::strlen(text)) / 2;
    if (x < 1) x = 1;
    con::go_to(x, con::where_y());
    show_string(text);
}

int min(int a, int b) { return a < b ? a : b; }

void Hinter_Grund_Muster() {
    con::clear_screen();
    const std::string pattern = run_of(kShade, 80);
    for (int y = 1; y <= 25; ++y) {
        con::go_to(1, y);
        con::cursor(con::Cursor::off);
        con::text_colour(7);
        con::text_background(CBLUE);
        con::put_string(pattern.c_str());
    }
}

void platzresvieren(int laenge, int breite, int xpos, int ypos, int farbe) {
    con::text_colour(farbe);
    con::text_background(farbe);
    const std::string blanks = run_of(' ', laenge);
    for (int i = 0; i < breite; ++i) put_at(xpos, ypos + i, blanks);
}

// The order matters: the top-right corner takes the bottom-right colour and the
// bottom-left corner the colour set last, which gives the raised look.
void rahmen1(int laenge, int breite, int xpos, int ypos, int lofarbe, int rufarbe) {
    const int x2 = xpos + laenge - 1;
    const int y2 = ypos + breite - 1;
    const std::string edge = run_of(kHorizontal, laenge - 2);
    con::text_colour(lofarbe);
    put_at(xpos + 1, ypos, edge);
    put_char_at(xpos, ypos, kTopLeft);
    con::text_colour(rufarbe);
    put_at(xpos + 1, y2, edge);
    put_char_at(x2, ypos, kTopRight);
    for (int r = ypos + 1; r < y2; ++r) {
        con::text_colour(lofarbe);
        put_char_at(xpos, r, kVertical);
    }
    put_char_at(xpos, y2, kBottomLeft);
    for (int r = ypos + 1; r < y2; ++r) {
        con::text_colour(rufarbe);
        put_char_at(x2, r, kVertical);
    }
    put_char_at(x2, y2, kBottomRight);
}

void rahmen1b(int laenge, int /*breite*/, int xpos, int ypos, int farbe) {
    con::text_colour(farbe);
    put_at(xpos + 1, ypos, run_of(kHorizontal, laenge - 2));
}

void schatten1(int laenge, int breite, int xpos, int ypos, int farbe) {
    con::text_attr(farbe);
    const std::string side = run_of(kShade, 2);
    for (int i = 0; i < breite; ++i) put_at(xpos + laenge, ypos + i + 1, side);
    put_at(xpos + 1, ypos + breite, run_of(kShade, laenge));
}

void oben(int x, int y, int farbe, int hintergrund, int art, const char* text) {
    switch (art) {
        case 0:  // full-width title bar; the bottom row is cleared first
            con::text_colour(7);
            put_at(1, 25, run_of(' ', 80));
            con::text_colour(farbe);
            put_at(x, y, run_of(kBlock, 80));
            break;
        case 1:  // window title bar
            con::text_colour(farbe);
            put_at(x, y, run_of(kBlock, 61));
            break;
        case 2:  // button with its shadow
            con::text_colour(farbe);
            con::text_background(hintergrund);
            put_at(x, y, run_of(' ', 15));
            put_at(x, y, text);
            con::text_colour(CRED);
            put_label_char(x + 1, y, text, 0);
            put_label_char(x + 3, y, text, 3);
            con::text_background(7);
            con::text_colour(0);
            put_char_at(x + 15, y, kLowerHalf);
            put_at(x + 1, y + 1, run_of(kUpperHalf, 15));
            break;
        case 3:  // pressed button face, no shadow
            con::text_colour(farbe);
            con::text_background(hintergrund);
            put_at(x, y, run_of(' ', 15));
            put_at(x + 2, y, text);
            con::text_colour(CRED);
            put_label_char(x + 3, y, text, 0);
            put_label_char(x + 5, y, text, 3);
            break;
        case 4:  // blank two-row field under a button
            con::text_colour(farbe);
            con::text_background(hintergrund);
            put_at(x, y, run_of(' ', 19));
            put_at(x, y + 1, run_of(' ', 19));
            break;
        default:
            break;
    }
}

void zeige(const char* text, int x, int y, int farbe, int hintergrund) {
    con::text_background(hintergrund);
    con::text_colour(farbe);
    put_at(x, y, text);
}

void balke(int laenge, int x, int y, int farbe) {
    con::text_background(CBLUE);
    con::text_colour(farbe);
    for (int i = 0; i < laenge; ++i) put_char_at(x, y + i, kDarkShade);
    put_char_at(x, y, kUpTriangle);
    put_char_at(x, y + laenge - 1, kDownTriangle);
    con::text_colour(11);
    put_char_at(x, y + 1, kBlock);
}

void kopfkasten(int schatten) {
    platzresvieren(74, 4, 4, 1, 3);
    rahmen1(74, 4, 4, 1, 11, 0);
    schatten1(74, 4, 4, 1, schatten);
}
