// Selection list, component selection and option words.
#pragma once

#include <cstdint>

#include "selection/liste.h"  // the list's display forms, keys and help lines

// The 22 marks: 1 marked, -1 not marked, 0 unmarked by keypad minus.
struct Marks {
    int16_t v[22];
};
Marks ohne_auswahl();  // nothing marked

// mode 1: options from the script's first [FEATURES] line; otherwise single
// choice with a required selection. Entries are 80-byte slots.
Marks inhalt_fenster(char (*eintraege)[80], int anzahl, int modus, const char* praefix);

Marks features();
int antraege_leer_jn();
Marks auswaehlen(const char* praefix);
void hinter_maske();
void fenstzeige(int anzahl);
int option();
