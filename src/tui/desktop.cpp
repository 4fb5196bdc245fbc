// The installer's desktop, its message windows and its pull-down menu.
#include "tui/desktop.h"

#include <cstring>
#include <string>

#include "pc/api.h"
#include "tui/extio.h"
#include "tui/hilfe1.h"
#include "tui/sprach.h"

namespace {

constexpr size_t kTextLimit = 135;
constexpr size_t kFooterLimit = 119;

std::string limited(const char* text, size_t n) {
    if (text == nullptr) return {};
    return std::string(text, strnlen(text, n));
}

}  // namespace

c_desktop::c_desktop() { con::text_colour(15); }

// The screen saved by c_make is not put back: the installer always ends on a
// cleared black screen.
c_desktop::~c_desktop() {
    con::text_background(0);
    con::text_colour(15);
    con::clear_screen();
    con::cursor(con::Cursor::normal);
    con::go_to(cursor_x_, cursor_y_);
    screen_save_free(screen_);
    screen_ = nullptr;
}

void c_desktop::c_make() {
    con::cursor(con::Cursor::off);
    screen_save_free(screen_);
    screen_ = videomemory(1, nullptr);
    cursor_x_ = con::where_x();
    cursor_y_ = con::where_y();
    con::clear_screen();
    const std::string pattern(80, '\xB0');
    for (int y = 1; y <= 25; ++y) {
        con::go_to(1, y);
        con::cursor(con::Cursor::off);
        con::text_colour(7);
        con::text_background(CBLUE);
        show_string(pattern.c_str());
    }
    con::text_background(CBLUE);
    con::text_colour(14);
    clear(1, 23, 80, 24);
    rahmen1(79, 3, 1, 23, CLIGHTBLUE, 0);
    con::text_colour(14);
    con::go_to(2, 24);
    show_string(limited(printvor("des01"), kFooterLimit).c_str());
    con::text_colour(15);
    con::go_to(1, 1);
}

void c_desktop::header(const char* text) {
    // The text may be the lookup buffer, which the next lookup overwrites.
    const std::string own = limited(text, kTextLimit);
    desk_win(4, 1, 77, 4, 3);
    con::text_colour(14);
    rahmen1(74, 4, 4, 1, 11, 0);
    con::text_colour(15);
    con::go_to(1, 2);
    center(printvor("des02"));
    con::go_to(1, 3);
    center(own.c_str());
    con::text_background(0);
    con::text_colour(15);
    schatten1(74, 4, 4, 1, 7);
}

void c_desktop::desk_win(int x1, int y1, int x2, int y2, int hintergrund) {
    con::text_background(hintergrund);
    con::text_colour(15);
    clear(x1, y1, x2, y2);
    con::go_to(x1, y1);
}

int c_desktop::desk_pulldown(int x, int y, int breite, const char* titel, const char* items,
                             int anzahl, int sichtbar, int sprache, char modus) {
    const std::string own = limited(titel, kTextLimit);
    ScreenSave saved;
    const int chosen = pulldown(x, y, own.c_str(), items, breite, anzahl, sichtbar, sprache, modus);
    saved.restore();
    con::cursor(con::Cursor::off);
    return chosen;
}

// The earlier save is of no further use, so it is freed rather than dropped.
void c_desktop::sichvideo() {
    screen_save_free(screen_);
    screen_ = videomemory(1, nullptr);
    cursor_x_ = 80;
    cursor_y_ = 25;
}

c_window::c_window() {}

c_window::~c_window() {
    if (screen_ == nullptr) return;
    videomemory(2, screen_);
    screen_ = nullptr;
    con::text_background(CBLUE);
    con::text_colour(15);
}

// Made twice (the start-up steps reuse one window), the window keeps its first
// save, so that its destruction still brings back the screen it first covered.
void c_window::win_make(int left, int top, int right, int bottom, const char* titel) {
    std::string own = limited(titel, kTextLimit);
    con::cursor(con::Cursor::off);
    if (screen_ == nullptr) screen_ = videomemory(1, nullptr);
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    schatten1(width, height, left, top, 7);
    desk_win(left, top, right, bottom, CBLUE);
    rahmen1(width, height, left, top, CLIGHTBLUE, 0);
    // The title stays on the top edge, between the corners.
    const int room = right - left - 2;
    if (room >= 0 && int(own.size()) > room) own.resize(size_t(room));
    con::text_colour(14);
    con::go_to(left + 1, top);
    con::put_char(' ');
    con::go_to(left + 2, top);
    con::put_string(own.c_str());
    left_ = left;
    right_ = right;
    top_ = top;
    bottom_ = bottom;
    inner_width_ = right - left - 1;
    inner_height_ = bottom - top - 1;
    print_x_ = left + 1;
    print_y_ = top + 1;
}

// A line wider than the window is cut at the right frame; printing below the
// last inner row scrolls the window's inside up by a row, so the newest lines
// stay visible and the frame and the screen around it stay intact.
void c_window::win_print(const char* text) {
    con::text_colour(7);
    std::string own = limited(text, kTextLimit);
    if (print_y_ > bottom_ - 1 && print_y_ > top_ + 1 && inner_width_ > 0) {
        scroll_up();
        print_y_ = bottom_ - 1;
    }
    const int room = right_ - print_x_;
    if (room <= 0) {
        ++print_y_;
        return;
    }
    if (int(own.size()) > room) own.resize(size_t(room));
    con::go_to(print_x_, print_y_);
    show_string(own.c_str());
    ++print_y_;
}

void c_window::win_clear() {
    con::cursor(con::Cursor::off);
    clear(left_ + 1, top_ + 1, right_ - 1, bottom_ - 1);
    print_x_ = left_ + 1;
    print_y_ = top_ + 1;
}

void c_window::win_gotoxy(int dx, int dy) {
    print_x_ = left_ + dx;
    print_y_ = top_ + dy;
}

void c_window::desk_win(int x1, int y1, int x2, int y2, int hintergrund) {
    con::text_background(hintergrund);
    con::text_colour(15);
    clear(x1, y1, x2, y2);
    con::go_to(x1, y1);
}

// Moves inner rows 2..n up by one and blanks the last inner row in the
// current attribute.
void c_window::scroll_up() {
    if (left_ < 1 || right_ > 80 || top_ < 1 || bottom_ > 25) return;
    unsigned char page[4000];
    con::read_video(page, sizeof page);
    const int x1 = left_ + 1, x2 = right_ - 1;
    const auto cell = [](int x, int y) { return size_t(((y - 1) * 80 + (x - 1)) * 2); };
    for (int y = top_ + 1; y < bottom_ - 1; ++y)
        std::memcpy(&page[cell(x1, y)], &page[cell(x1, y + 1)], size_t(x2 - x1 + 1) * 2);
    con::write_video(page, sizeof page);
    clear(x1, bottom_ - 1, x2, bottom_ - 1);
}

namespace {

constexpr uint16_t kDown = 0x5000, kUp = 0x4800, kPgDn = 0x5100, kPgUp = 0x4900;
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kF1 = 0x3B00;
enum MenuKey { key_down = 1, key_up = 2, key_pgdn = 3, key_pgup = 4, key_enter = 13, key_esc = 27 };
enum Arrows { arrows_none = 0, arrows_down = 1, arrows_both = 2, arrows_up = 3 };

struct Menu {
    int x, y;
    const char* titel;
    const char* items;
    int breite, anzahl, sichtbar, sprache;
    char modus;
    int top = 0;  // first visible item
    int row = 0;  // highlight row within the view
    int arrows = arrows_none;

    int right() const { return x + breite + 3; }
    int bottom() const { return y + sichtbar + 3; }
    // Rows the highlight may reach: a short list does not fill its box.
    int rows() const { return min(sichtbar, anzahl); }
    // Item i, at most one slot wide even when its terminator is missing.
    std::string item(int i) const {
        const char* p = items + size_t(i) * size_t(breite);
        return std::string(p, strnlen(p, size_t(breite)));
    }
};

void put_at(int x, int y, const std::string& s) {
    con::go_to(x, y);
    con::put_string(s.c_str());
}

void draw_frame(const Menu& m) {
    const int right = m.right(), bottom = m.bottom();
    con::text_colour(CBLUE);
    con::text_background(CBLUE);
    clear(m.x, m.y, right, bottom);
    con::text_colour(14);
    rahmen1(m.breite + 4, m.sichtbar + 4, m.x, m.y, CLIGHTBLUE, 0);
    put_at(m.x + 1, m.y + 2, std::string(size_t(m.breite + 2), '\xC4'));
    con::text_colour(14);
    put_at(m.x + 1, m.y + 1, limited(m.titel, size_t(m.breite + 2)));
    for (int r = m.y + 3; r < bottom; ++r) put_at(right - 2, r, "\xB3");
}

void pulldown_show(const Menu& m, bool first) {
    if (first) draw_frame(m);
    const int right = m.right(), bottom = m.bottom();
    put_at(right - 1, m.y + 3, " ");
    put_at(right - 1, bottom - 1, " ");
    if (m.arrows == arrows_down || m.arrows == arrows_both) put_at(right - 1, bottom - 1, "\x1F");
    if (m.arrows == arrows_both || m.arrows == arrows_up) put_at(right - 1, m.y + 3, "\x1E");
    con::text_colour(15);
    for (int i = 0; i < m.sichtbar && m.top + i < m.anzahl; ++i)
        put_at(m.x + 1, m.y + 3 + i, m.item(m.top + i));
    con::text_colour(CBLUE);
    con::text_background(3);
    put_at(m.x + 1, m.y + 3 + m.row, m.item(m.top + m.row));
    con::text_colour(15);
    con::text_background(CBLUE);
}

// F1 opens the topic that belongs to menus of this height; the help viewer may
// leave another drive or directory current, so both are put back.
void menu_help(const Menu& m, int drive, const char* dir) {
    ScreenSave saved;
    if (m.sichtbar == 3) hilfe(m.sprache, "$$$11\n", "$$$22\n");
    if (m.sichtbar == 4) hilfe(m.sprache, "$$$111\n", "$$$222\n");
    dos::setdisk(drive);
    dos::chdir("\\");
    if (dir[0] != '\0') dos::chdir(dir);
    saved.restore();
}

int pulldown_gettaste(const Menu& m) {
    if (m.modus == '1') {
        con::delay(1);
        return key_enter;
    }
    const int drive = dos::getdisk();
    char dir[80] = "";
    if (dos::getcurdir(0, dir) != 0) dir[0] = '\0';
    for (;;) {
        switch (con::bios_key_wait()) {
            case kDown:
                return key_down;
            case kUp:
                return key_up;
            case kPgDn:
                return key_pgdn;
            case kPgUp:
                return key_pgup;
            case kEnter:
                return key_enter;
            case kEsc:
                return key_esc;
            case kF1:
                menu_help(m, drive, dir);
                break;
            default:
                break;
        }
    }
}

int arrows_going_down(const Menu& m) {
    return m.top < m.anzahl - m.sichtbar ? arrows_both : arrows_up;
}

int arrows_going_up(const Menu& m) { return m.top > 0 ? arrows_both : arrows_down; }

void move(Menu& m, int key) {
    const int last_row = m.rows() - 1;
    switch (key) {
        case key_down:
            if (m.row < last_row) {
                ++m.row;
            } else if (m.top < m.anzahl - m.sichtbar) {
                ++m.top;
                m.arrows = arrows_going_down(m);
            }
            break;
        case key_up:
            if (m.row > 0) {
                --m.row;
            } else if (m.top > 0) {
                --m.top;
                m.arrows = arrows_going_up(m);
            }
            break;
        case key_pgdn:
            if (m.row < last_row) {
                m.row = last_row;
            } else {
                m.top += min(m.sichtbar - 1, m.anzahl - m.top - m.row - 1);
                m.arrows = arrows_going_down(m);
            }
            break;
        case key_pgup:
            if (m.row > 0) {
                m.row = 0;
            } else {
                m.top -= min(m.sichtbar - 1, m.top);
                m.arrows = arrows_going_up(m);
            }
            break;
        default:
            break;
    }
}

}  // namespace

int pulldown(int x, int y, const char* titel, const char* items, int breite, int anzahl,
             int sichtbar, int sprache, char modus) {
    if (anzahl <= 0 || breite < 1 || items == nullptr) return -1;
    Menu m{x, y, titel, items, breite, anzahl, sichtbar < 1 ? 1 : sichtbar, sprache, modus};
    m.arrows = m.anzahl != m.sichtbar ? arrows_down : arrows_none;
    if (m.anzahl < m.sichtbar) m.arrows = arrows_none;
    pulldown_show(m, true);
    m.arrows = arrows_down;
    int key;
    while ((key = pulldown_gettaste(m)) != key_enter && key != key_esc) {
        move(m, key);
        if (m.anzahl <= m.sichtbar) m.arrows = arrows_none;
        pulldown_show(m, false);
    }
    con::flush_keys();
    return key == key_esc ? -1 : m.top + m.row;
}
