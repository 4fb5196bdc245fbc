// The help viewer: one topic of delo.tx$ in a 15-row text box with three push
// buttons and a scroll bar that fills up as the user reads on.
#include "tui/hilfe1.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "pc/api.h"
#include "tui/extio.h"
#include "tui/sprach.h"

// Loads one topic of the help file into a linked list and lets the user page through it until a
// key closes the view. hilfe draws the window, empties the list, fills it through
// hilfe_text_an_verketten, drops the marker line and gives the line count to a Pager, whose
// methods redraw text and bar. anfanghilfe is the head of the list and zei2 its tail while lines
// are appended. The list must be emptied before a load, because appending continues whatever list
// is there; it is freed again on the way out.
Hilfezeile* anfanghilfe = nullptr;
Hilfezeile* zei1 = nullptr;
Hilfezeile* zei2 = nullptr;

namespace {

// Same size as the text field of Hilfezeile, so one read fits an entry uncut. A longer file line
// arrives in pieces, each with an entry and a row of its own.
constexpr int kReadBuffer = 65;  // one read takes at most 64 characters
constexpr int kPageRows = 15;
constexpr int kBarColumn = 9;
constexpr int kBarTop = 5;  // first of the 15 cells between the arrows
constexpr int kTextColumn = 11;
constexpr const char* kLanguageMarkers[] = {"eng&&anf\n", "deu&&anf\n", "fra&&anf\n",
                                            "ned&&anf\n", "ita&&anf\n", "esp&&anf\n"};

// A null or empty marker becomes a bare line end, which stands for an empty line of the file.
std::string with_line_end(const char* marker) {
    std::string s = marker != nullptr ? marker : "";
    if (s.empty() || s.back() != '\n') s += '\n';
    return s;
}

// The fatal file-error path: grey on black, the text, a key, exit status 0.
void help_file_error() { datei_fehler(nullptr, " Fehler  bei offnen der datei"); }

// Not returning is what lets append_help_line use its pointer after the null test.
[[noreturn]] void help_memory_error(const char* text) {
    con::text_colour(14);
    con::text_background(CBLUE);
    con::put_string(text);
    con::bios_key_wait();
    dos::exit(0);
}

// The successor is fetched before the delete, since the entry cannot be read afterwards. An empty
// list passes straight through.
void free_help_lines() {
    zei1 = anfanghilfe;
    while (zei1 != nullptr) {
        zei2 = zei1->next;
        delete zei1;
        zei1 = zei2;
    }
    anfanghilfe = zei1 = zei2 = nullptr;
}

// Links the new entry behind zei2, which is read only when the list has a head. The count does
// nothing but choose the error text: 0 means the first entry failed.
void append_help_line(const char* text, int count) {
    auto* line = new (std::nothrow) Hilfezeile;
    if (line == nullptr)
        help_memory_error(count == 0 ? "keine speicher" : "\n\nFEHLER : kein speicher");
    std::strncpy(line->text, text, sizeof line->text - 1);
    line->text[sizeof line->text - 1] = '\0';
    line->next = nullptr;
    if (anfanghilfe == nullptr) {
        anfanghilfe = line;
    } else {
        zei2->next = line;
    }
    zei2 = line;
}

// The position's cell: row 5 + trunc(p * 15 / T), kept inside the bar.
int bar_row(int p, int t) {
    // With t = 41, position 16 gives 240 / 41 = 5, so row 10. Position 41 gives 15, one cell too
    // far, and is cut to 14, row 19.
    int c = t > 0 ? p * kPageRows / t : 0;
    if (c >= kPageRows) c = kPageRows - 1;
    if (c < 0) c = 0;
    return kBarTop + c;
}

void bar_cell(int row, bool mark) {
    con::text_background(CBLUE);
    con::text_colour(mark ? 11 : 3);
    con::go_to(kBarColumn, row);
    con::put_char(mark ? 0xDB : 0xB2);
}

void balkeposzeige(int p, int t) { bar_cell(bar_row(p, t), true); }
void balkeposloesche(int p, int t) { bar_cell(bar_row(p, t), false); }

void balkenvollleer(int voll) {
    for (int c = 0; c < kPageRows; ++c) bar_cell(kBarTop + c, voll == 1);
}

// The cells below the cell of m, from the bottom one up, back to track.
void track_below(int m, int t) {
    for (int row = kBarTop + kPageRows - 1; row > bar_row(m, t); --row) bar_cell(row, false);
}

// Writes from the cursor, so the caller must place it first. 58 blanks from column 11 end at
// column 68, just inside the frame at columns 10 and 69.
void zeileloeschen() {
    con::text_colour(CBLUE);
    con::text_background(CBLUE);
    con::put_string(std::string(58, ' ').c_str());
}

void write_help_line(int row, const Hilfezeile* line) {
    std::string text = line->text;
    // The stored line end is dropped so that printing cannot move the cursor on. The colours are
    // set again because zeileloeschen leaves blue on blue.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    con::text_colour(14);
    con::text_background(CBLUE);
    con::go_to(kTextColumn, row);
    con::put_string(text.c_str());
}

// Counts from 1. A number past the end gives null, and show_page then writes no rows.
const Hilfezeile* line_at(int n) {
    const Hilfezeile* line = anfanghilfe;
    for (int i = 1; line != nullptr && i < n; ++i) line = line->next;
    return line;
}

// Rows 5..19 from line t; returns the number of rows written. The first page
// goes straight over the freshly drawn box, later ones blank each row first.
int show_page(int t, bool blank_rows = true) {
    const Hilfezeile* line = line_at(t);
    int k = 0;
    // Stops at the end of the list and leaves the rows below as they were; page_down uses the
    // returned count to blank them.
    for (; k < kPageRows && line != nullptr; ++k, line = line->next) {
        if (blank_rows) {
            con::go_to(kTextColumn, 4 + 1 + k);
            zeileloeschen();
        }
        write_help_line(4 + 1 + k, line);
    }
    return k;
}

// Wipes the button with its shadow, shows the face one column further right for 70 ms, then draws
// it back with the shadow in the focused colours.
void tasteblinke(int x, int y, const char* text) {
    const std::string label = text;
    oben(x, y, 7, 7, 4, "");
    oben(x + 1, y, 11, 3, 3, label.c_str());
    con::delay(70);
    oben(x, y, 7, 7, 4, "");
    oben(x, y, 11, 3, 2, label.c_str());
}

void button(int x, int farbe, int hintergrund, const char* id) {
    oben(x, 23, farbe, hintergrund, 2, printvor(id));
}

void unfocused_button(int f) {
    if (f == 1) button(10, 11, 1, "hil02");
    if (f == 2) button(33, 11, 1, "mak04");
    if (f == 3) button(56, 11, 1, "mak03");
}

void draw_buttons(int f) {
    // All three are drawn unfocused first, then the one with the focus is painted over its plain
    // form.
    for (int i = 1; i <= 3; ++i) unfocused_button(i);
    if (f == 1) button(10, 0, 3, "mak02");
    if (f == 2) button(33, 11, 3, "hil01");
    if (f == 3) button(56, 11, 3, "hil03");
}

void hilffenster(const char* titel) {
    // printvor is called again before the title is drawn, so a copy keeps it independent of those
    // calls.
    const std::string title = titel;
    con::text_colour(8);
    con::text_background(7);
    con::clear_screen();
    oben(1, 1, 1, 7, 0, "");
    rahmen1(78, 24, 2, 2, 15, 0);
    rahmen1b(78, 0, 2, 22, 0);
    zeige(printvor("mak01"), 35, 1, 14, 1);
    platzresvieren(60, 17, 10, 4, CBLUE);
    schatten1(60, 18, 10, 3, 0);
    // 17 rows from row 4 put the arrows on rows 4 and 20, which leaves rows 5 to 19 for the 15
    // cells that bar_row addresses.
    balke(17, kBarColumn, 4, 3);
    oben(9, 3, 3, 3, 1, "");
    zeige(title.c_str(), 27, 3, 0, 3);
    // rahmen1 sets only the foreground, and zeige has just left background 3, so the blue must be
    // set again here.
    con::text_background(CBLUE);
    rahmen1(60, 17, 10, 4, CLIGHTBLUE, 0);
    button(10, 0, 3, "mak02");
    button(56, 11, 1, "mak03");
    button(33, 11, 1, "mak04");
    con::text_background(CBLUE);
    // Adding 128 sets the blink bit. The text stands in the box while the topic is being loaded.
    con::text_colour(CRED + 128);
    con::go_to(14, 6);
    con::put_string(printvor("fco05"));
}

char hot_key(const char* id) { return printvor(id)[0]; }

// The pager's state: top line t, mark position m, last drawn mark l, focus f.
struct Pager {
    // The extra 1 makes t < total - kPageRows mean that a line is still hidden below the page. It
    // also keeps the divisor in bar_row above zero for an empty topic.
    int total;  // T: help lines + 1
    int t = 1, m = 1, l = 1, f = 1;
    bool filled_by_down = false, filled_by_pgdn = false;

    void line_down() {
        balkeposzeige(m, total);
        l = m;
        if (t < total - kPageRows) {
            ++t;
            ++m;
            balkeposzeige(m, total);
            l = m;
            show_page(t);
        } else {
            filled_by_down = true;
            balkenvollleer(1);
            l = total;
        }
    }
    void line_up() {
        // A filled bar has marks below the current position; they go back to track before the mark
        // moves.
        if (filled_by_down || filled_by_pgdn) track_below(m, total);
        --m;
        --t;
        // Erase before drawing: neighbouring positions can share a cell, as 5 and 4 do with total
        // 41, and the other order would wipe the new mark.
        balkeposloesche(l, total);
        balkeposzeige(m, total);
        l = m;
        // Already at the first line, so the step is undone for both t and m.
        if (t == 0) {
            ++m;
            t = 1;
        }
        show_page(t);
    }
    void home() {
        m = t = 1;
        balkenvollleer(0);
        balkeposzeige(0, total);
        l = 1;
        show_page(1);
    }
    void page_down() {
        // The last line is already on the page. With 40 lines the pages start at 1, 16 and 31; the
        // last one writes 10 rows and blanks 5.
        if (t >= total - kPageRows) return;
        ++t;
        ++m;
        // Marks the positions skipped over as well, so that the bar has no gaps.
        for (int p = m; p <= m + 13; ++p) balkeposzeige(p, total);
        t += 14;
        m += 14;
        l = m;
        const int written = show_page(t);
        if (written < kPageRows) {
            for (int k = written; k < kPageRows; ++k) {
                con::go_to(kTextColumn, 4 + 1 + k);
                zeileloeschen();
            }
            filled_by_pgdn = true;
            balkenvollleer(1);
        }
    }
    void page_up() {
        if (t == 1) {
            balkenvollleer(0);
            balkeposzeige(1, total);
            l = 1;
            return;
        }
        --m;
        --t;
        balkeposloesche(l, total);
        track_below(m, total);
        m -= 14;
        l = m;
        t = t > kPageRows ? t - 14 : 1;
        if (t == 1) {
            balkenvollleer(0);
            balkeposzeige(1, total);
            l = 1;
        }
        show_page(t);
    }
    void focus(int step) {
        // Adding 3 keeps the dividend from going negative: focus 1 with step -1 gives 2 % 3 + 1 =
        // 3.
        f = (f - 1 + step + 3) % 3 + 1;
        draw_buttons(f);
    }
};

int count_help_lines() {
    int n = 0;
    for (const Hilfezeile* line = anfanghilfe; line != nullptr; line = line->next) ++n;
    return n;
}

// After a topic with no lines zei2 still points at the deleted entry. That does no harm, because
// append_help_line tests the head first and then sets zei2 anew.
void drop_start_marker() {
    if (anfanghilfe == nullptr) return;
    Hilfezeile* first = anfanghilfe;
    anfanghilfe = first->next;
    delete first;
}

}  // namespace

// A missing language or start marker gives an empty topic: the viewer opens
// with an empty text box and closes as usual.
int hilfe_text_an_verketten(const char* anfang, const char* ende, const char* sprache) {
    dos::FILE* f = dos::fopen("delo.tx$", "r");
    if (f == nullptr) help_file_error();
    const std::string start_marker = with_line_end(anfang);
    const std::string end_marker = with_line_end(ende);
    const std::string language_marker = with_line_end(sprache);
    char line[kReadBuffer];
    int count = 0;
    bool in_language = false, in_topic = false;
    while (!in_topic && dos::fgets(line, kReadBuffer, f) != nullptr) {
        // The start marker counts only after the language marker, so a topic of the same name
        // further up the file is passed over.
        if (!in_language) {
            in_language = gleich_ohne_fall(line, language_marker);
        } else if (gleich_ohne_fall(line, start_marker)) {
            in_topic = true;
            append_help_line(line, count++);
        }
    }
    while (in_topic && dos::fgets(line, kReadBuffer, f) != nullptr) {
        if (gleich_ohne_fall(line, end_marker)) break;
        append_help_line(line, count++);
    }
    dos::fclose(f);
    return count;
}

void hilfe(int sprache, const char* anfang, const char* ende) {
    con::cursor(con::Cursor::off);
    hilffenster(printvor("hil07"));
    if (sprache < 1 || sprache > 6) sprache = 1;
    free_help_lines();
    hilfe_text_an_verketten(anfang, ende, kLanguageMarkers[sprache - 1]);
    drop_start_marker();

    Pager pager{count_help_lines() + 1};
    show_page(1, false);
    const char hot_close = hot_key("hil04");
    const char hot_down = hot_key("hil05");
    const char hot_up = hot_key("hil06");
    // An empty catalogue text gives hot key 0, which must not match, or every extended key, whose
    // character byte is 0, would trigger it. The cast keeps codes above 127 comparable where char
    // is signed.
    const auto is_hot = [](char hot, int ch) { return hot != '\0' && ch == uint8_t(hot); };

    for (;;) {
        if (pager.total < kPageRows) balkenvollleer(1);
        const uint16_t key = con::bios_key_wait();
        const int ch = key & 0xFF;
        const int scan = key >> 8;
        if ((ch == 13 && pager.f == 1) || is_hot(hot_close, ch)) {
            tasteblinke(10, 23, printvor("mak02"));
            break;
        }
        if (ch == 9) {
            pager.focus(1);
        } else if ((ch == 13 && pager.f == 2) || is_hot(hot_down, ch)) {
            tasteblinke(33, 23, printvor("hil01"));
            // A hot key works whatever button has the focus, so the other two are redrawn plain
            // before the focus moves here.
            unfocused_button(1);
            unfocused_button(3);
            pager.f = 2;
            pager.line_down();
        } else if ((ch == 13 && pager.f == 3) || is_hot(hot_up, ch)) {
            tasteblinke(56, 23, printvor("hil03"));
            unfocused_button(1);
            unfocused_button(2);
            pager.f = 3;
            pager.line_up();
        } else if (ch == 27) {
            break;
        } else if (ch == 0) {
            switch (scan) {
                case 0x50:
                    pager.line_down();
                    break;
                case 0x48:
                    pager.line_up();
                    break;
                case 0x47:
                    pager.home();
                    break;
                case 0x51:
                    pager.page_down();
                    break;
                case 0x49:
                    pager.page_up();
                    break;
                case 0x4B:
                    pager.focus(-1);
                    break;
                case 0x4D:
                    pager.focus(1);
                    break;
                default:
                    break;
            }
        }
    }
    free_help_lines();
    con::text_background(CBLUE);
}
