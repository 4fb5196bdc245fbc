// The pieces of the selection list: display forms of an entry, the key reader,
// the help lines and the missing-selection box.
#pragma once

#include <string>

// Keys of the list as gettasteok returns them.
enum ListenTaste {
    LT_NICHTS = 0,
    LT_RUNTER = 1,
    LT_HOCH = 2,
    LT_ENDE = 3,
    LT_ANFANG = 4,
    LT_LEER = 5,
    LT_ALLE = 6,     // keypad +
    LT_KEINE = 7,    // keypad -
    LT_FERTIG = 13,  // F10
};

constexpr int LISTE_MAX = 22;     // entries of one list
constexpr int LISTE_BREITE = 32;  // display width passed to the form helpers

std::string nicht_markiert(const char* text);              // "   " + text
std::string markiert(const char* text, int breite);        // 0x10 0x10 ' ' + text cut
std::string mar_loeschen(const char* text, int anzahl);    // "   " + text from its 4th char
std::string leerloesch(const char* text, int anzahl);      // text from its 4th char
std::string laengeanpassen(const char* text, int breite);  // as is, or width + 1 chars
int gettasteok();
void hilfetext(int eintrag, const char* praefix);
void loescheinhalt(int x, int y, int anzahl, int zeilen, int hintergrund, int farbe);
void auswahl_meldung();
