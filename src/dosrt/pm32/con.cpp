// The console of the kit's DOS programs: direct writes into video memory, the
// cursor through the BIOS, the keyboard through int 16h, the speaker and the
// delays through the timer.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosrt/pm32/pm32.h"
#include "pc/api.h"

using pm32::RmRegs;

namespace {

constexpr int COLUMNS = 80;
uint8_t attribute = 0x07;
int pending_scan = -1;

uint8_t& bda8(uint16_t off) { return *pm32::linear(0x40, off); }
uint16_t& bda16(uint16_t off) { return *reinterpret_cast<uint16_t*>(pm32::linear(0x40, off)); }

bool mono() { return bda16(0x63) == 0x03B4; }
uint8_t* page() { return pm32::linear(con::video_segment(), 0); }

// The cursor is the BIOS's (DOS output moves it too), once the position the
// console set last has reached it.
int cur_x() {
    const int at = pm32::deferred_cursor();
    return (at >= 0 ? at & 0xFF : bda8(0x50)) + 1;
}
int cur_y() {
    const int at = pm32::deferred_cursor();
    return (at >= 0 ? at >> 8 : bda8(0x51)) + 1;
}

void set_cursor(int x, int y) { pm32::defer_cursor(x - 1, y - 1); }

void int10(uint32_t ax, uint32_t cx = 0) {
    RmRegs r;
    r.eax = ax;
    r.ecx = cx;
    pm32::realmode_int(0x10, r);
}

// Puts the characters from s up to end at the cursor as the layer does: wrap
// after column 80, stay on the last cell of the page, never scroll. Two
// characters of a row a store, none where the cells show them already, the
// loop in registers: every store costs on an emulated CPU.
using cells2 = uint32_t __attribute__((may_alias, aligned(2)));

void put_text(const char* s, const char* end) {
    const int rows = con::rows();
    uint16_t* const cells = reinterpret_cast<uint16_t*>(page());
    const uint16_t attr = uint16_t(attribute << 8);
    int x = cur_x(), y = cur_y();
    for (; s != end; ++s) {
        const uint8_t c = uint8_t(*s);
        if (c == '\n') {
            if (y < rows) ++y;
        } else if (c == '\r') {
            x = 1;
        } else {
            uint16_t* const cell = cells + (y - 1) * COLUMNS + (x - 1);
            const uint8_t d = s + 1 != end ? uint8_t(s[1]) : '\n';
            if (x < COLUMNS && d != '\n' && d != '\r') {
                const uint32_t two = uint32_t(attr | c) | uint32_t(attr | d) << 16;
                auto* const pair = reinterpret_cast<cells2*>(cell);
                if (*pair != two) *pair = two;
                ++s;
                ++x;
            } else if (*cell != uint16_t(attr | c)) {
                *cell = uint16_t(attr | c);
            }
            if (x < COLUMNS) {
                ++x;
            } else if (y < rows) {
                x = 1;
                ++y;
            }
        }
    }
    set_cursor(x, y);
}

}  // namespace

namespace dosrt {
// Before a message of the run-time's own: a visible cursor, the page as it is.
void console_restore() { int10(0x0100, mono() ? 0x0B0C : 0x0607); }
}  // namespace dosrt

namespace con {

void text_colour(int c) { attribute = uint8_t((attribute & 0x70) | (c & 0x8F)); }
void text_background(int c) { attribute = uint8_t((attribute & 0x8F) | ((c & 7) << 4)); }
void text_attr(int a) { attribute = uint8_t(a); }
int attr() { return attribute; }

void go_to(int x, int y) {
    if (x < 1 || x > COLUMNS || y < 1 || y > rows()) return;
    set_cursor(x, y);
}

int where_x() { return cur_x(); }
int where_y() { return cur_y(); }

void put_string(const char* s) {
    if (!s || !*s) return;
    put_text(s, s + std::strlen(s));
}

void put_char(int c) {
    const char ch = char(c);
    put_text(&ch, &ch + 1);
}

int print(const char* fmt, ...) {
    char small[256];
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) {
        va_end(ap);
        return n;
    }
    char* text = small;
    if (size_t(n) >= sizeof small) {
        text = static_cast<char*>(std::malloc(size_t(n) + 1));
        if (!text) {
            va_end(ap);
            return -1;
        }
        std::vsnprintf(text, size_t(n) + 1, fmt, ap);
    }
    va_end(ap);
    put_text(text, text + n);
    if (text != small) std::free(text);
    return n;
}

void clear_screen() {
    // Two cells a store, where they differ; the page has an even number of them.
    auto* p = reinterpret_cast<uint32_t*>(page());
    const uint32_t cell = uint32_t(attribute) << 8 | ' ';
    const uint32_t two = cell << 16 | cell;
    for (int i = COLUMNS * rows() / 2; i > 0; --i, ++p)
        if (*p != two) *p = two;
    set_cursor(1, 1);
}

void cursor(Cursor shape) {
    uint32_t lines = shape == Cursor::off ? 0x2000 : shape == Cursor::solid ? 0x0007 : 0x0607;
    if (mono() && shape != Cursor::off) lines = shape == Cursor::solid ? 0x000C : 0x0B0C;
    int10(0x0100, lines);
}

int rows() {
    const int r = bda8(0x84) + 1;
    return r == 43 || r == 50 ? r : 25;
}

uint16_t video_segment() { return mono() ? uint16_t(0xB000) : uint16_t(0xB800); }

void read_video(uint8_t* dst, size_t n) {
    if (!dst) return;
    const size_t limit = size_t(2 * COLUMNS * rows());
    std::memcpy(dst, page(), n < limit ? n : limit);
}

void write_video(const uint8_t* src, size_t n) {
    if (!src) return;
    const size_t limit = size_t(2 * COLUMNS * rows());
    std::memcpy(page(), src, n < limit ? n : limit);
}

// Ctrl-Break leaves 0000h in the buffer: it is no key for the program, but
// the moment to let DOS see the break.
uint16_t bios_key_wait() {
    while (true) {
        RmRegs r;
        r.eax = 0x0000;
        pm32::realmode_int(0x16, r);
        if (uint16_t(r.eax) != 0) return uint16_t(r.eax);
        pm32::take_break_key();
    }
}

uint16_t bios_key_peek() {
    while (true) {
        RmRegs r;
        r.eax = 0x0100;
        pm32::realmode_int(0x16, r);
        if (r.flags & 0x40) return 0;  // ZF: no key
        if (uint16_t(r.eax) != 0) return uint16_t(r.eax);
        r = RmRegs{};
        pm32::realmode_int(0x16, r);  // the break's 0000h read away
        pm32::take_break_key();
    }
}

int get_key() {
    if (pending_scan >= 0) {
        int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    uint16_t code = bios_key_wait();
    uint8_t ch = uint8_t(code);
    if (ch == 0 || (ch == 0xE0 && code >> 8 != 0)) {
        pending_scan = code >> 8;
        return 0;
    }
    return ch;
}

int key_ready() { return pending_scan >= 0 || bios_key_peek() != 0 ? 1 : 0; }

void flush_keys() {
    while (bios_key_peek() != 0) bios_key_wait();
    pending_scan = -1;
}

void sound(unsigned hz) {
    if (hz < 19) hz = 19;
    const unsigned divisor = 1193182u / hz;
    hw::out(0x43, 0xB6);
    hw::out(0x42, uint8_t(divisor));
    hw::out(0x42, uint8_t(divisor >> 8));
    hw::out(0x61, uint8_t(hw::in(0x61) | 3));
}

void nosound() { hw::out(0x61, uint8_t(hw::in(0x61) & ~3)); }

void delay(unsigned ms) {
    // The AT BIOS wait, in microseconds; else whole timer ticks.
    RmRegs r;
    const uint32_t us = ms * 1000u;
    r.eax = 0x8600;
    r.ecx = us >> 16;
    r.edx = us & 0xFFFF;
    pm32::realmode_int(0x15, r);
    if (!r.carry()) return;
    const uint32_t start = hw::ticks();
    const uint32_t wait = (ms * 182u + 9999u) / 10000u;
    while (hw::ticks() - start < wait) hw::spin();
}

void set_lines(int lines) { int10(lines == 25 ? 0x1114 : 0x1112); }

}  // namespace con
