// The path input line and the language menu.
#pragma once

#include <cstdint>

// Reads a path at (x, y), at most `laenge` characters, in 8.3 form; Enter ends it.
// Returns the typed text (upper case) in a buffer of its own, valid until the next call.
char* input(int x, int y, int laenge);
int menuwahl();  // 1..6
int gettaste();  // key code of the language menu; Esc ends the program

// A key code of an extended key (its character byte 0, or E0h with a scan code).
bool is_extended(uint16_t key);
// Waits for a key and reads it whole (both halves of an extended one).
void taste_ganz();
