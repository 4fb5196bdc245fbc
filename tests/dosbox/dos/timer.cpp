// Hooked vectors and the timer: 1Ch through 25h/35h, 08h by a direct write to
// the vector table, both counting ticks and chaining to the old handlers while
// the program waits for the BIOS tick count to advance; then interrupts masked
// with CLI, during which no tick arrives and the count stands still.
#include "dosrt/dos.h"

using namespace dosrt;

extern "C" {
void timer_hook08();
void timer_hook1c();
extern volatile uint32_t timer_old08, timer_old1c;
extern volatile uint16_t timer_count08, timer_count1c;
}

namespace {

constexpr unsigned kWait = 10;

uint16_t offset_of(void (*fn)()) { return uint16_t(uintptr_t(fn)); }

uint32_t vector_in_table(int n) {
    return uint32_t(peekw(0, uint16_t(n * 4))) | uint32_t(peekw(0, uint16_t(n * 4 + 2))) << 16;
}

uint32_t get_vector(int n) {
    Regs r{};
    r.ax = uint16_t(0x3500 | n);
    int21(r);
    // The segment comes back in ES, which the call wrapper does not hand
    // back: the offset in BX is what the checks compare.
    return r.bx;
}

void set_vector(int n, uint32_t far_ptr) {
    Regs r{};
    r.ax = uint16_t(0x2500 | n);
    r.dx = uint16_t(far_ptr);
    r.ds = uint16_t(far_ptr >> 16);
    int21(r);
}

uint32_t here(void (*fn)()) { return uint32_t(data_segment()) << 16 | offset_of(fn); }

// Two instructions a round; long enough for several ticks at any speed of the
// emulators that run it.
void spin(uint32_t rounds) { asm volatile("1: decl %0\n\tjnz 1b" : "+r"(rounds)); }

}  // namespace

extern "C" int main(int, char**) {
    timer_old1c = vector_in_table(0x1C);
    printf("35h 1Ch matches the table: %s\n",
           get_vector(0x1C) == (timer_old1c & 0xFFFF) ? "yes" : "no");
    set_vector(0x1C, here(timer_hook1c));
    printf("25h 1Ch shows in the table: %s\n",
           vector_in_table(0x1C) == here(timer_hook1c) ? "yes" : "no");

    asm volatile("cli");
    timer_old08 = vector_in_table(0x08);
    pokew(0, 0x08 * 4, offset_of(timer_hook08));
    pokew(0, 0x08 * 4 + 2, data_segment());
    asm volatile("sti");
    printf("35h 08h sees the direct write: %s\n",
           get_vector(0x08) == offset_of(timer_hook08) ? "yes" : "no");

    asm volatile("cli");
    timer_count08 = 0;
    timer_count1c = 0;
    const uint32_t start = ticks();
    asm volatile("sti");
    while (ticks() - start < kWait) {
    }
    asm volatile("cli");
    const uint32_t waited = ticks() - start;
    const unsigned c08 = timer_count08, c1c = timer_count1c;
    asm volatile("sti");
    printf("waited %s ticks\n", waited >= kWait ? "10 or more" : "fewer than 10");
    printf("08h hook counted every tick: %s\n", c08 == waited ? "yes" : "no");
    printf("1Ch hook counted every tick: %s\n", c1c == waited ? "yes" : "no");

    asm volatile("cli");
    const unsigned masked08 = timer_count08;
    const uint32_t masked_ticks = ticks();
    spin(20000000);
    const unsigned after08 = timer_count08;
    const uint32_t after_ticks = ticks();
    asm volatile("sti\n\tnop\n\tnop\n\tnop");
    asm volatile("cli");
    const unsigned late08 = timer_count08;
    asm volatile("sti");
    printf("while masked: 08h ran %u times, 46Ch advanced %lu\n", after08 - masked08,
           static_cast<unsigned long>(after_ticks - masked_ticks));
    printf("after STI: %u tick(s) delivered of those missed\n", late08 - after08);

    asm volatile("cli");
    pokew(0, 0x08 * 4, uint16_t(timer_old08));
    pokew(0, 0x08 * 4 + 2, uint16_t(timer_old08 >> 16));
    asm volatile("sti");
    set_vector(0x1C, timer_old1c);
    printf("vectors restored: %s\n",
           vector_in_table(0x08) == timer_old08 && vector_in_table(0x1C) == timer_old1c ? "yes"
                                                                                        : "no");
    return 0;
}
