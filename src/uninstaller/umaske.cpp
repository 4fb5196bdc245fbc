#include "uninstaller/umaske.h"

#include <string>

#include "pc/api.h"

namespace uninst {

namespace {

constexpr int BLAU = 1;
constexpr int HELLBLAU = 9;
constexpr char SCHATTEN = char(0xB0);
constexpr char WAAGRECHT = char(0xC4);
constexpr char SENKRECHT = char(0xB3);

void reihe(int x, int y, int n, char c) { schreibe(x, y, std::string(size_t(n), c).c_str()); }

void fussband(int spalte, int zeile, const char* legende) {
    con::text_background(BLAU);
    con::text_colour(14);
    reihe(1, 23, 80, ' ');
    reihe(1, 24, 80, ' ');
    rahmen1(79, 3, 1, 23, HELLBLAU, 0);
    con::text_colour(14);
    schreibe(spalte + 1, zeile - 1, legende);
}

}  // namespace

void schreibe(int x, int y, const char* text) {
    con::go_to(x, y);
    con::put_string(text);
}

void Hinter_Grund_Muster() {
    con::clear_screen();
    for (int y = 1; y <= 25; ++y) {
        con::go_to(1, y);
        con::cursor(con::Cursor::off);
        con::text_colour(7);
        con::text_background(BLAU);
        reihe(1, y, 80, SCHATTEN);
    }
}

void platzresvieren(int laenge, int breite, int xpos, int ypos, int farbe) {
    con::text_colour(farbe);
    con::text_background(farbe);
    for (int i = 0; i < breite; ++i) reihe(xpos, ypos + i, laenge, ' ');
}

void rahmen1(int laenge, int breite, int xpos, int ypos, int lofarbe, int rufarbe) {
    const int x2 = xpos + laenge - 1;
    const int y2 = ypos + breite - 1;
    con::text_colour(lofarbe);
    reihe(xpos + 1, ypos, laenge - 2, WAAGRECHT);
    reihe(xpos, ypos, 1, char(0xDA));
    con::text_colour(rufarbe);
    reihe(xpos + 1, y2, laenge - 2, WAAGRECHT);
    reihe(x2, ypos, 1, char(0xBF));  // takes the bottom-right colour
    for (int r = ypos + 1; r <= y2 - 1; ++r) {
        con::text_colour(lofarbe);
        reihe(xpos, r, 1, SENKRECHT);
    }
    reihe(xpos, y2, 1, char(0xC0));  // in the colour set last
    for (int r = ypos + 1; r <= y2 - 1; ++r) {
        con::text_colour(rufarbe);
        reihe(x2, r, 1, SENKRECHT);
    }
    reihe(x2, y2, 1, char(0xD9));
}

void schatten1(int laenge, int breite, int xpos, int ypos, int farbe) {
    con::text_attr(farbe);
    for (int i = 0; i < breite; ++i) reihe(xpos + laenge, ypos + i + 1, 2, SCHATTEN);
    reihe(xpos + 1, ypos + breite, laenge, SCHATTEN);
}

void headermenuf(int spalte, int zeile) {
    con::text_background(3);
    con::text_colour(0);
    schreibe(spalte, zeile + 1,
             "VANTREX uninstall of the install program  (C) 1997 VANTREX  HD1.04");
    schreibe(spalte, zeile + 2, "*** Thank you for choosing a VANTREX product! ***");
}

void endheader(int spalte, int zeile) {
    const std::string legende = std::string(" entry ENTER : Selection O.K       ") + char(0x19) +
                                char(0x18) + "  : Change Selection       ESC : EXIT";
    fussband(spalte, zeile, legende.c_str());
}

void endheaderf(int spalte, int zeile) {
    fussband(spalte, zeile, "       Y=YES                                          N=NO");
}

}  // namespace uninst
