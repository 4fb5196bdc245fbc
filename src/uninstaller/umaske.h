// The uninstaller's own screen primitives: the installer's shapes with the
// fixed colours blue 1 and light blue 9 and built-in English texts.
#pragma once

namespace uninst {

void Hinter_Grund_Muster();
void platzresvieren(int laenge, int breite, int xpos, int ypos, int farbe);
void rahmen1(int laenge, int breite, int xpos, int ypos, int lofarbe, int rufarbe);
void schatten1(int laenge, int breite, int xpos, int ypos, int farbe);
void headermenuf(int spalte, int zeile);
void endheader(int spalte, int zeile);
void endheaderf(int spalte, int zeile);

// Text at (x, y) in the current attribute.
void schreibe(int x, int y, const char* text);

}  // namespace uninst
