// The hardware services of programs: ports, physical memory, interrupts and
// the timer of the machine that runs the current program.
#include "pc/api.h"
#include "pc/bios/clock.h"
#include "pc/bios/interrupts.h"
#include "pc/bios/screen.h"
#include "pc/bus/bus.h"
#include "pc/dos/program.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"

namespace hw {

namespace {

pc::Machine& machine() { return pc::current().machine(); }

// A write into the text page is direct screen access for the front-end.
void note_video_write(pc::Machine& m, uint32_t address) {
    uint32_t base = m.screen().base();
    if (address >= base && address < base + m.screen().page_bytes())
        if (pc::Frontend* f = m.frontend()) f->on_direct_screen();
}

}  // namespace

uint8_t in(uint16_t port) { return machine().bus().in(port); }
void out(uint16_t port, uint8_t value) { machine().bus().out(port, value); }

uint8_t peek(uint16_t seg, uint16_t off) {
    return machine().bus().read(pc::Bus::physical(seg, off));
}

void poke(uint16_t seg, uint16_t off, uint8_t value) {
    pc::Machine& m = machine();
    uint32_t a = pc::Bus::physical(seg, off);
    note_video_write(m, a);
    m.bus().write(a, value);
}

uint16_t peekw(uint16_t seg, uint16_t off) {
    return uint16_t(peek(seg, off) | peek(seg, uint16_t(off + 1)) << 8);
}

void pokew(uint16_t seg, uint16_t off, uint16_t value) {
    poke(seg, off, uint8_t(value));
    poke(seg, uint16_t(off + 1), uint8_t(value >> 8));
}

void disable() { machine().clock().disable(); }
void enable() { machine().clock().enable(); }

Vector get_vector(int n) { return machine().clock().get_vector(n); }
void set_vector(int n, Vector v) { machine().clock().set_vector(n, std::move(v)); }

uint32_t ticks() { return machine().clock().ticks(); }
void spin() { machine().clock().spin(); }

void interrupt(int n, Regs& r) { pc::software_interrupt(machine(), n, r); }

}  // namespace hw
