// Video memory and int 10h: mode set, direct writes at B800h (which never
// scroll), cursor position and shape, teletype (which scrolls at the bottom),
// write and read of character and attribute, scrolling a window up and down.
// At the end it prints rows of video memory as it reads them, so the screen's
// content is checked where no screen dump exists.
#include "dosrt/dos.h"

using namespace dosrt;

namespace {

constexpr uint16_t kText = 0xB800;

void direct(int row, int col, const char* s, uint8_t attr) {
    for (uint16_t at = uint16_t((row * 80 + col) * 2); *s; ++s, at = uint16_t(at + 2)) {
        pokeb(kText, at, uint8_t(*s));
        pokeb(kText, uint16_t(at + 1), attr);
    }
}

void video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, Regs* out = nullptr) {
    Regs r{};
    r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx;
    int10(r);
    if (out) *out = r;
}

void cursor(int row, int col) { video(0x0200, 0, 0, uint16_t(row << 8 | col)); }

void teletype(const char* s) {
    for (; *s; ++s) video(uint16_t(0x0E00 | uint8_t(*s)), 0x0007);
}

void print_cursor(const char* when) {
    Regs r;
    video(0x0300, 0, 0, 0, &r);
    printf("cursor %s: row %u col %u shape %02X%02X\n", when, r.dx >> 8, r.dx & 0xFF, r.cx >> 8,
           r.cx & 0xFF);
}

// Row `row` of video memory up to its last non-blank character, and the
// attribute of its first cell.
void print_row(int row) {
    char text[81];
    int end = 0;
    for (int c = 0; c < 80; ++c) {
        const char ch = char(peekb(kText, uint16_t((row * 80 + c) * 2)));
        text[c] = ch ? ch : ' ';
        if (ch != ' ' && ch != 0) end = c + 1;
    }
    text[end] = 0;
    printf("row %2d attr %02X [%s]\n", row, peekb(kText, uint16_t(row * 160 + 1)), text);
}

}  // namespace

extern "C" int main(int, char**) {
    video(0x0003);  // 80 x 25 colour text, cleared
    Regs r;
    video(0x0F00, 0, 0, 0, &r);
    printf("mode %02X columns %u page %u\n", r.ax & 0xFF, r.ax >> 8, r.bx >> 8);
    printf("bda: mode %02X columns %u rows %u crt %03X\n", peekb(0x40, 0x49), peekw(0x40, 0x4A),
           peekb(0x40, 0x84) + 1, peekw(0x40, 0x63));

    // Teletype at the bottom row scrolls the whole screen up by one line.
    direct(1, 0, "MOVES UP", 0x1F);
    cursor(24, 0);
    teletype("bottom\r\n");
    print_cursor("after teletype at the bottom");

    // Direct writes: the last cell of the screen does not scroll it.
    direct(2, 0, "DIRECT", 0x1E);
    direct(24, 74, "CORNER", 0x4F);

    video(0x0100, 0, 0x0607);
    cursor(5, 10);
    teletype("TTY\r\nnext");
    print_cursor("after teletype");

    // 09h writes at the cursor without moving it; 08h reads back.
    cursor(7, 3);
    video(0x0958, 0x0071, 4);  // "XXXX" in attribute 71h
    print_cursor("after 09h");
    cursor(2, 1);
    video(0x0800, 0, 0, 0, &r);
    printf("read at 2,1: %c attr %02X\n", r.ax & 0xFF, r.ax >> 8);
    cursor(7, 5);
    video(0x0800, 0, 0, 0, &r);
    printf("read at 7,5: %c attr %02X\n", r.ax & 0xFF, r.ax >> 8);

    // Windows of three rows, scrolled up and down by one line.
    direct(10, 0, "up one", 0x07);
    direct(11, 0, "up two", 0x07);
    direct(12, 0, "up three", 0x07);
    video(0x0601, 0x2000, 10 << 8 | 0, 12 << 8 | 79);
    direct(14, 0, "down one", 0x07);
    direct(15, 0, "down two", 0x07);
    direct(16, 0, "down three", 0x07);
    video(0x0701, 0x3000, 14 << 8 | 0, 16 << 8 | 79);
    // A window narrower than the screen keeps what lies beside it.
    direct(18, 0, "left  inside", 0x07);
    direct(19, 0, "right inside", 0x07);
    video(0x0601, 0x0700, 18 << 8 | 6, 19 << 8 | 79);

    static const uint8_t rows[] = {0, 1, 2, 5, 6, 7, 10, 11, 12, 14, 15, 16, 18, 19, 23, 24};
    for (uint8_t row : rows) print_row(row);
    cursor(21, 0);
    return 0;
}
