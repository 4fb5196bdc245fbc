// Ports, physical memory, the timer vector and the interrupt services of the
// kit's DOS programs.
#include <cstring>

#include "dosrt/pm32/pm32.h"
#include "pc/api.h"

namespace {

bool enabled = true;
hw::Vector timer_handler;  // the program's handler of vector 08h, if any
hw::Vector vectors[256];   // what other vectors were set to (no hardware effect)

}  // namespace

namespace hw {

uint8_t in(uint16_t port) {
    uint8_t v;
    __asm__ volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void out(uint16_t port, uint8_t value) {
    __asm__ volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

uint8_t peek(uint16_t seg, uint16_t off) { return *pm32::linear(seg, off); }
void poke(uint16_t seg, uint16_t off, uint8_t value) { *pm32::linear(seg, off) = value; }
uint16_t peekw(uint16_t seg, uint16_t off) {
    uint16_t v;
    std::memcpy(&v, pm32::linear(seg, off), 2);
    return v;
}
void pokew(uint16_t seg, uint16_t off, uint16_t value) {
    std::memcpy(pm32::linear(seg, off), &value, 2);
}

void disable() { enabled = false; }
void enable() { enabled = true; }

Vector get_vector(int n) {
    if (n == 8) {
        // The BIOS handler runs in real mode on every tick anyway; chaining to
        // it from the program's handler has nothing left to do.
        if (timer_handler) return timer_handler;
        return [] {};
    }
    return n >= 0 && n < 256 ? vectors[n] : Vector{};
}

void set_vector(int n, Vector v) {
    if (n == 8) {
        timer_handler = v;
        pm32::timer_hook(bool(timer_handler));
        return;
    }
    if (n >= 0 && n < 256) vectors[n] = std::move(v);
}

uint32_t ticks() { return *reinterpret_cast<volatile uint32_t*>(pm32::linear(0x40, 0x6C)); }

void spin() {
    // A way to real mode and back lets the due timer interrupts in.
    pm32::RmRegs r;
    pm32::realmode_int(0x11, r);
    uint32_t due = pm32::take_ticks();
    if (!enabled) return;
    for (; due > 0 && timer_handler; --due) timer_handler();
}

void interrupt(int n, Regs& r) {
    pm32::RmRegs m;
    m.eax = r.ax;
    m.ebx = r.bx;
    m.ecx = r.cx;
    m.edx = r.dx;
    m.esi = r.si;
    m.edi = r.di;
    m.ds = r.ds;
    m.es = r.es;
    pm32::realmode_int(n, m);
    r.ax = uint16_t(m.eax);
    r.bx = uint16_t(m.ebx);
    r.cx = uint16_t(m.ecx);
    r.dx = uint16_t(m.edx);
    r.si = uint16_t(m.esi);
    r.di = uint16_t(m.edi);
    r.ds = m.ds;
    r.es = m.es;
    r.carry = m.carry();
}

}  // namespace hw
