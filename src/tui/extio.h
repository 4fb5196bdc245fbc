// Screen primitives of the installer and uninstaller: fills, two-tone frames,
// shadows, background pattern, bars and buttons, scroll-bar track, screen save.
// Coordinates are 1-based; every primitive leaves the current attribute as it
// last set it, and callers rely on that.
#pragma once

#include <cstdint>

// Colours of every installer screen; the start-up sets 0, 0, 15 for monochrome.
extern int CBLUE;       // 1
extern int CLIGHTBLUE;  // 9
extern int CRED;        // 4
void reset_colours();   // 1, 9, 4 (each program run starts from these)

uint16_t videomem();
// mode 1: new 4000-byte copy of the text page (buffer ignored); mode 2: puts the
// buffer back on the screen, frees it, returns it.
unsigned char* videomemory(int mode, unsigned char* buffer);
// Frees a save without putting it back (nothing for a null buffer).
void screen_save_free(unsigned char* buffer);
// Saves made by videomemory(1) and not yet freed.
int screen_saves_held();

// A screen save that is freed however its scope is left: restore() puts it back,
// and a step that ends through an exit drops it unseen.
class ScreenSave {
  public:
    ScreenSave() : buffer_(videomemory(1, nullptr)) {}
    ~ScreenSave() { screen_save_free(buffer_); }
    ScreenSave(const ScreenSave&) = delete;
    ScreenSave& operator=(const ScreenSave&) = delete;
    void restore() {
        videomemory(2, buffer_);
        buffer_ = nullptr;
    }

  private:
    unsigned char* buffer_;
};
void show_string(const char* text);
void write_at(int x, int y, const char* text);  // the text at (x, y)
void clear(int x1, int y1, int x2, int y2);
void center(const char* text);
int min(int a, int b);
void Hinter_Grund_Muster();
void platzresvieren(int laenge, int breite, int xpos, int ypos, int farbe);
void rahmen1(int laenge, int breite, int xpos, int ypos, int lofarbe, int rufarbe);
void rahmen1b(int laenge, int breite, int xpos, int ypos, int farbe);
void schatten1(int laenge, int breite, int xpos, int ypos, int farbe);
// The header box that opens the masks: a cyan area over columns 4-77 of rows
// 1-4, its raised frame, and a shadow in the given attribute (7 or 9).
void kopfkasten(int schatten);
void oben(int x, int y, int farbe, int hintergrund, int art, const char* text);
void zeige(const char* text, int x, int y, int farbe, int hintergrund);
void balke(int laenge, int x, int y, int farbe);
