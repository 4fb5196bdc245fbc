/*
 * Draws text straight into video memory within the bus's RAM, past device windows and the trace.
 * Two paths share the cursor: put() writes in the current attribute and stays on the last cell,
 * while teletype() keeps each cell's attribute and scrolls. The helpers advance() and store_char()
 * move only x_ and y_, so their callers must finish with sync_cursor() to bring the BIOS data area
 * into line. snapshot() copies the page, and screen_text() turns such a copy into text.
 */
#include "pc/bios/screen.h"

#include <cstring>

#include "pc/bios/bda.h"
#include "pc/bus/bus.h"
#include "pc/front/cp437.h"

namespace pc {

namespace {
constexpr uint8_t blank_attr = 0x07;
constexpr int tab_width = 8;
}  // namespace

Screen::Screen(Bus& bus, bool mono)
    : bus_(bus), mono_(mono), base_(mono ? mono_base : colour_base) {
    // Needs base_, as it blanks the page there.
    set_rows(25);
}

uint8_t* Screen::page() { return bus_.ram() + base_; }

// There is no range check: callers must keep x in 1..80 and y in 1..rows_. Cell (80, 25) is at
// byte (24 * 80 + 79) * 2 = 3998.
const uint8_t* Screen::cell(int x, int y) const {
    return bus_.ram() + base_ + size_t(((y - 1) * columns + (x - 1)) * 2);
}

void Screen::set_rows(int rows) {
    // Any other count becomes 25.
    rows_ = (rows == 43 || rows == 50) ? rows : 25;
    uint8_t* p = page();
    for (int i = 0; i < columns * rows_; ++i) {
        p[2 * i] = ' ';
        p[2 * i + 1] = blank_attr;
    }
    // The data area holds the number of the last row, so 24 for 25 rows.
    bda::set8(bus_, bda::video_rows, uint8_t(rows_ - 1));
    bda::set16(bus_, bda::video_page_size, uint16_t(page_bytes()));
    x_ = y_ = 1;
    sync_cursor();
}

void Screen::move_to(int x, int y) {
    if (x < 1 || x > columns || y < 1 || y > rows_) return;
    x_ = x;
    y_ = y;
    sync_cursor();
}

void Screen::set_shape(Shape s) {
    shape_ = s;
    uint16_t lines = s == Shape::off ? 0x2000 : s == Shape::solid ? 0x0007 : 0x0607;
    // Off has the same value on both adapters; only the visible shapes differ in mono.
    if (mono_ && s != Shape::off) lines = s == Shape::solid ? 0x000C : 0x0B0C;
    bda::set16(bus_, bda::cursor_shape, lines);
}

// The data area counts from 0, with the column in the first byte and the row in the next: (1, 1)
// is stored as 0, 0.
void Screen::sync_cursor() {
    bda::set8(bus_, bda::cursor_position, uint8_t(x_ - 1));
    bda::set8(bus_, bda::cursor_position + 1, uint8_t(y_ - 1));
}

void Screen::write_cell(uint8_t c, uint8_t a) {
    uint8_t* p = const_cast<uint8_t*>(cell(x_, y_));
    p[0] = c;
    p[1] = a;
}

void Screen::put(uint8_t c) {
    advance(c);
    sync_cursor();
}

void Screen::advance(uint8_t c) {
    if (c == '\n') {
        // The column stays, and on the last row nothing happens, as this path does not scroll.
        if (y_ < rows_) ++y_;
    } else if (c == '\r') {
        x_ = 1;
    } else {
        write_cell(c, attr_);
        // Wrap to the next row; after the last cell the cursor stays on it,
        // so nothing is ever written outside the page.
        if (x_ < columns) {
            ++x_;
        } else if (y_ < rows_) {
            x_ = 1;
            ++y_;
        }
    }
}

void Screen::put(std::string_view s) {
    // Plain characters go into the row in runs, as advance() would put them
    // one by one; line ends and the last column (which wraps) take advance().
    // The cursor in the data area moves once, to where the text ends.
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        if (x_ < columns && c != '\n' && c != '\r') {
            uint8_t* p = const_cast<uint8_t*>(cell(x_, y_));
            const uint8_t a = attr_;
            do {
                p[0] = c;
                p[1] = a;
                p += 2;
                ++x_;
                ++i;
            } while (i < s.size() && x_ < columns && (c = uint8_t(s[i])) != '\n' && c != '\r');
            continue;
        }
        advance(c);
        ++i;
    }
    sync_cursor();
}

void Screen::clear() {
    uint8_t* p = page();
    for (int i = 0; i < columns * rows_; ++i) {
        p[2 * i] = ' ';
        p[2 * i + 1] = attr_;
    }
    x_ = y_ = 1;
    sync_cursor();
}

void Screen::scroll_up() {
    uint8_t* p = page();
    size_t row_bytes = columns * 2;
    // Source and target overlap, hence memmove; of 25 rows, 24 move up.
    std::memmove(p, p + row_bytes, row_bytes * size_t(rows_ - 1));
    uint8_t* last = p + row_bytes * size_t(rows_ - 1);
    for (int i = 0; i < columns; ++i) {
        last[2 * i] = ' ';
        last[2 * i + 1] = blank_attr;
    }
}

// Writes only the character byte. Past the last row it scrolls and goes on at column 1 of that
// row.
void Screen::store_char(uint8_t c) {
    const_cast<uint8_t*>(cell(x_, y_))[0] = c;
    if (++x_ > columns) {
        x_ = 1;
        if (++y_ > rows_) {
            scroll_up();
            y_ = rows_;
        }
    }
}

void Screen::teletype(uint8_t c) {
    switch (c) {
        case '\r':
            x_ = 1;
            break;
        case '\n':  // a new line, as the host shows the same text
            x_ = 1;
            if (++y_ > rows_) {
                scroll_up();
                y_ = rows_;
            }
            break;
        case '\b':
            if (x_ > 1) --x_;
            break;
        case '\a':
            break;  // the front-end gets the bell with the text
        case '\t':
            // At least one blank is stored: eight from column 1, ending at column 9, but just one
            // from column 80, which wraps to column 1.
            do store_char(' ');
            while ((x_ - 1) % tab_width != 0);
            break;
        default:
            store_char(c);
            break;
    }
    sync_cursor();
}

std::vector<uint8_t> Screen::snapshot() const {
    const uint8_t* p = bus_.ram() + base_;
    return std::vector<uint8_t>(p, p + page_bytes());
}

std::vector<std::string> screen_text(const std::vector<uint8_t>& cells) {
    std::vector<std::string> rows;
    size_t row_bytes = Screen::columns * 2;
    // A trailing part of a row is left out, and an empty snapshot gives no rows.
    for (size_t r = 0; r + row_bytes <= cells.size(); r += row_bytes) {
        std::string line;
        for (size_t i = 0; i < row_bytes; i += 2) line += utf8_of(cp437_glyph(cells[r + i]));
        rows.push_back(line);
    }
    return rows;
}

}  // namespace pc
