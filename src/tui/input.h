// The path input line and the language menu.
#pragma once

// Reads a path at (x, y), at most `laenge` characters, in 8.3 form; Enter ends it.
// Returns the typed text (upper case) in a buffer of its own, valid until the next call.
char* input(int x, int y, int laenge);
int menuwahl();   // 1..6
int gettaste();   // key code of the language menu; Esc ends the program
