// The change record changes.vx: the start-up file changes that the script
// proposes, written in the user's language for applying by hand.
#pragma once

#include <cstdint>
#include <string>

// 1 (for 1) or 2 (for 2) when [CONFIG] or [AUTOEXEC] respectively is not
// empty, else 0.
int inidatei_con_auto(int welche);
// The entry text of a script line with "#" expanded to the installation directory.
std::string inidatlesen(const std::string& zeile);
// With 0 the placement text of the line's placement ("" when it has none);
// with 1 the anchor after the "=".
std::string schl_wort(const std::string& zeile, int was);

// The CONFIG.SYS and AUTOEXEC.BAT parts; `andere_leer` puts the empty other
// part in front, as the record's layout wants when only one section has lines.
// The AUTOEXEC.BAT part points MSCDEX lines at the MSCDEX found on PATH
// (`env`), and with `mischen` tells an entry for MSCDEX that would go into an
// active call of C:\AUTOEXEC.BAT as the switch to add to that call.
std::string chang_con(int16_t* flags, bool andere_leer);
std::string chang_auto(int16_t* flags, bool andere_leer, char** env = nullptr, bool mischen = true);

// Writes installation directory + "\changes.vx" (nothing when both sections
// are empty); a failure ends the installer with "feh02". `mischen` is false for
// the start-up-menu variant, which merges nothing.
void chang_fp_erzeugen(int16_t* flags, char** env = nullptr, bool mischen = true);
