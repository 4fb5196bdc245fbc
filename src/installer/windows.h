// Windows detection at start, and the Windows files.
#pragma once

#include <cstdint>

int win95janein();
int windows(int* major, int* minor);
void winmeldung(int code, int major, int minor, char** env);
int suchepfad(char** env);
int vergleiche(const char* dir, char** env);
int vertest();
int chg_windows(int16_t* flags);
int get_winpath(int sprache, char modus);
int win_copy(int16_t* flags, int sprache, char modus);
