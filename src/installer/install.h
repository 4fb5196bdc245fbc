// The installer's own dialogs on the installation state: the yes/no/cancel
// question, the rights screen, the missing-file exit, and the target-directory
// step with its free-space check.
#pragma once

#include <cstdint>

// "J", "N", "B" or "E".
const char* jn_abfrage(const char* titel, int sprache, char modus);
void show_copyright(int sprache, char modus);
void fexists(const char* name);  // returns, or ends with exit status 1
// 1: Esc (call again); 0: the installation directory is set.
int get_path(int sprache, int16_t* flags, char modus);
int32_t ini_freiplz(const char* startdir, int startdrive);
void hd_pruefen(int32_t needed, int drive);
