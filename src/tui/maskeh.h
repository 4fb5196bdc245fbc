// Title and footer bands of the installer's masks (they take message texts).
#pragma once

void headermenu(int spalte, int zeile);
void hauptmenu(int spalte, int zeile);
void headermenuf(int spalte, int zeile);
void endheader(int spalte, int zeile);
void endheaderf(int spalte, int zeile);
