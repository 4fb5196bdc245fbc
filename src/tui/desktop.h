// Desktop, message windows and pull-down menus.
#pragma once

class c_desktop {
  public:
    c_desktop();   // text colour 15
    ~c_desktop();  // clears the screen, normal cursor, cursor back
    void c_make();
    void header(const char* text);
    void desk_win(int x1, int y1, int x2, int y2, int hintergrund);
    // Returns the chosen item (0-based) or -1 (Esc, or count 0). mode '1' takes item 0.
    int desk_pulldown(int x, int y, int breite, const char* titel, const char* items, int anzahl,
                      int sichtbar, int sprache, char modus);
    void sichvideo();

  private:
    unsigned char* screen_ = nullptr;
    int cursor_x_ = 1;
    int cursor_y_ = 1;
};

class c_window {
  public:
    c_window();
    ~c_window();  // puts back the screen saved by win_make (only when made)
    void win_make(int left, int top, int right, int bottom, const char* titel);
    void win_print(const char* text);
    void win_clear();
    void win_gotoxy(int dx, int dy);
    void desk_win(int x1, int y1, int x2, int y2, int hintergrund);
    bool made() const { return screen_ != nullptr; }

  private:
    void scroll_up();

    unsigned char* screen_ = nullptr;
    int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    int inner_width_ = 0, inner_height_ = 0;
    int print_x_ = 0, print_y_ = 0;
};

int pulldown(int x, int y, const char* titel, const char* items, int breite, int anzahl,
             int sichtbar, int sprache, char modus);
