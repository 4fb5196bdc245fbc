// The console services of programs: the text screen and the keyboard of the
// machine that runs the current program.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/api.h"
#include "pc/bios/clock.h"
#include "pc/bios/interrupts.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/screen.h"
#include "pc/bios/speaker.h"
#include "pc/bus/bus.h"
#include "pc/dos/program.h"
#include "pc/formatted.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"

namespace con {

namespace {

pc::Machine& machine() { return pc::current().machine(); }

// Every drawing call counts as direct screen access: the terminal switches to
// its full-screen view at the first one.
pc::Screen& drawing() {
    pc::Machine& m = machine();
    if (pc::Frontend* f = m.frontend()) f->on_direct_screen();
    return m.screen();
}

pc::Keyboard& keyboard() { return machine().keyboard(); }

// The video page as the program addresses it (the segment the data area names).
uint32_t video_address() { return pc::Bus::physical(video_segment(), 0); }

size_t page_limit() { return size_t(2 * pc::Screen::columns * machine().screen().rows()); }

}  // namespace

void text_colour(int c) { machine().screen().text_colour(c); }
void text_background(int c) { machine().screen().text_background(c); }
void text_attr(int a) { machine().screen().set_attribute(uint8_t(a)); }
int attr() { return machine().screen().attribute(); }

void go_to(int x, int y) { drawing().move_to(x, y); }
int where_x() { return machine().screen().x(); }
int where_y() { return machine().screen().y(); }

void put_string(const char* s) {
    if (!s) return;
    drawing().put(std::string_view(s));
}

void put_char(int c) { drawing().put(uint8_t(c)); }

int print(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const int n = pc::with_formatted(fmt, ap, [](std::string_view text) {
        drawing().put(text);
        return true;
    });
    va_end(ap);
    return n;
}

void clear_screen() { drawing().clear(); }

void cursor(Cursor shape) {
    using S = pc::Screen::Shape;
    drawing().set_shape(shape == Cursor::off     ? S::off
                        : shape == Cursor::solid ? S::solid
                                                 : S::normal);
}

int rows() { return machine().screen().rows(); }

uint16_t video_segment() {
    return hw::peekw(0x0040, 0x0063) == 0x03B4 ? uint16_t(0xB000) : uint16_t(0xB800);
}

void read_video(uint8_t* dst, size_t n) {
    if (!dst) return;
    pc::Machine& m = machine();
    drawing();
    n = std::min(n, page_limit());
    std::memcpy(dst, m.bus().ram() + video_address(), n);
}

void write_video(const uint8_t* src, size_t n) {
    if (!src) return;
    pc::Machine& m = machine();
    drawing();
    n = std::min(n, page_limit());
    std::memcpy(m.bus().ram() + video_address(), src, n);
}

uint16_t bios_key_wait() { return keyboard().wait(); }
uint16_t bios_key_peek() { return keyboard().peek(); }
int get_key() { return keyboard().get_key(); }
int key_ready() { return keyboard().ready() ? 1 : 0; }
void flush_keys() { keyboard().flush(); }

void sound(unsigned hz) { machine().speaker().sound(hz); }
void nosound() { machine().speaker().nosound(); }

void delay(unsigned ms) {
    pc::Machine& m = machine();
    m.clock().delay_ms(ms);
    // In real time a delay is what the user sees: show what was drawn before it.
    if (m.clock().realtime())
        if (pc::Frontend* f = m.frontend()) f->present();
}

void set_lines(int lines) {
    hw::Regs r;
    r.ax = lines == 25 ? 0x1114 : 0x1112;
    pc::software_interrupt(machine(), 0x10, r);
}

}  // namespace con
