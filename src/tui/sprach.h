// Message catalogue and language choice, and the fatal error exits.
#pragma once

#include <string>

#include "pc/api.h"

struct Zeile {
    char text[80];
    Zeile* next;
};

extern Zeile* anfang;  // head of the catalogue, null until loaded

int sprachauswahl();                   // 1..6; Esc ends the program (status 0)
void text_an_verketten(int sprache);   // loads language.tx$ block
const char* printvor(const char* id);  // "" when unknown; valid until the next call
void speicherfrei();                   // frees the catalogue
// The user cancelled: grey on a cleared screen, the catalogue freed, every stream
// closed (unless told otherwise), exit status 0.
[[noreturn]] void abbruch_ende(bool streams_schliessen = true);
// Equal without regard to case.
bool gleich_ohne_fall(const std::string& a, const std::string& b);
void datei_fehler(dos::FILE* f, const char* meldung);   // returns when f != nullptr
void speicher_fehler(void* node, const char* meldung);  // returns when node != nullptr

class c_desktop;
// The desktop on which the fatal exits call sichvideo (the installer's `install`).
void set_error_desktop(c_desktop* d);
