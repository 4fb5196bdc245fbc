// Memory blocks (48h, 49h, 4Ah on the MCB chain) and the PSP: its fields, 62h
// and 50h/51h, the environment with the program's path after it.
#include "dosrt/dos.h"

using namespace dosrt;

namespace {

Regs dos(uint16_t ax, uint16_t bx = 0, uint16_t es = 0) {
    Regs r{};
    r.ax = ax, r.bx = bx, r.es = es;
    int21(r);
    return r;
}

// 48h, 49h and 4Ah take and give segments in ES, which the wrapper restores:
// the segment comes back in AX for 48h, so only 49h/4Ah need ES set.
Regs resize(uint16_t seg, uint16_t paragraphs) { return dos(0x4A00, paragraphs, seg); }

// The environment's size depends on its variables, so it is left out there.
void print_mcb(const char* what, uint16_t seg, bool size = true) {
    const uint16_t mcb = uint16_t(seg - 1);
    const char kind = char(peekb(mcb, 0));
    printf("%s: mcb %s, owner %s", what, kind == 'M' || kind == 'Z' ? "valid" : "bad",
           peekw(mcb, 1) == dosrt_psp ? "us" : "other");
    if (size) printf(", size %04X", peekw(mcb, 3));
    printf("\n");
}

void memory_blocks() {
    Regs r = resize(dosrt_psp, 0x1000);
    printf("4Ah shrink own block: carry %d\n", r.carry);
    print_mcb("own block", dosrt_psp);

    r = dos(0x4800, 0xFFFF);
    printf("48h FFFFh: carry %d code %u, largest %s\n", r.carry, r.ax,
           r.bx > 0x100 ? "given" : "small");
    const uint16_t largest = r.bx;
    r = dos(0x4800, largest);
    printf("48h largest: carry %d\n", r.carry);
    if (!r.carry) dos(0x4900, 0, r.ax);

    r = dos(0x4800, 0x100);
    const uint16_t a = r.ax;
    printf("48h 100h: carry %d\n", r.carry);
    print_mcb("block a", a);
    r = dos(0x4800, 0x80);
    const uint16_t b = r.ax;
    printf("48h 80h: carry %d, after a: %s\n", r.carry, b > a ? "yes" : "no");
    // Writes at the end of a reach neither b's MCB nor b.
    for (uint16_t i = 0; i < 16; ++i) pokeb(uint16_t(a + 0xFF), i, 0xAA);
    print_mcb("block b", b);

    r = resize(a, 0x200);
    printf("4Ah grow a into b: carry %d code %u, max %04X\n", r.carry, r.ax, r.bx);
    r = resize(a, 0x40);
    printf("4Ah shrink a: carry %d\n", r.carry);
    print_mcb("block a", a);
    r = resize(a, 0x100);
    printf("4Ah grow a back: carry %d\n", r.carry);

    r = dos(0x4900, 0, b);
    printf("49h b: carry %d\n", r.carry);
    r = resize(a, 0x180);
    printf("4Ah grow a over freed b: carry %d\n", r.carry);
    print_mcb("block a", a);
    r = dos(0x4900, 0, a);
    printf("49h a: carry %d\n", r.carry);
    r = dos(0x4900, 0, uint16_t(dosrt_psp + 1));
    printf("49h no block: carry %d code %u\n", r.carry, r.ax);
}

void psp() {
    printf("psp int 20h: %02X %02X\n", peekb(dosrt_psp, 0), peekb(dosrt_psp, 1));
    printf("62h is our psp: %s\n", dos(0x6200).bx == dosrt_psp ? "yes" : "no");
    dos(0x5000, 0x1234);
    const uint16_t set = dos(0x5100).bx;
    dos(0x5000, dosrt_psp);
    printf("50h then 51h: %04X\n", set);
    printf("62h after restore is our psp: %s\n", dos(0x6200).bx == dosrt_psp ? "yes" : "no");

    const int len = peekb(dosrt_psp, 0x80);
    printf("tail %d [", len);
    for (int i = 0; i < len; ++i) printf("%c", peekb(dosrt_psp, uint16_t(0x81 + i)));
    printf("]\n");

    const uint16_t env = peekw(dosrt_psp, 0x2C);
    print_mcb("environment", env, false);
    uint16_t at = 0;
    while (!(peekb(env, at) == 0 && peekb(env, uint16_t(at + 1)) == 0)) ++at;
    printf("strings after the variables: %u\n", peekw(env, uint16_t(at + 2)));
    at = uint16_t(at + 4);
    printf("program [");
    for (uint8_t c; (c = peekb(env, at)) != 0; ++at) printf("%c", c);
    printf("]\n");
}

}  // namespace

extern "C" int main(int, char**) {
    psp();
    memory_blocks();
    return 0;
}
