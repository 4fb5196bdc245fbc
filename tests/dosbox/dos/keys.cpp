// Keys: a key put straight into the BIOS keyboard buffer (as a key stuffer
// does) is seen by int 16h peek and wait; then, with /K, keys typed by the
// machine: int 16h wait, peek and shift state, and int 21h 01h (echo), 07h,
// 08h and 0Ah (a buffered line).
#include "dosrt/dos.h"

using namespace dosrt;

namespace {

Regs bios_key(uint16_t ax) {
    Regs r{};
    r.ax = ax;
    int16(r);
    return r;
}

// int 16h 01h: the zero flag is clear when a key waits; the wrapper gives
// back the carry only, so the flag is read here.
bool peek(uint16_t* key) {
    uint16_t ax = 0x0100;
    bool none;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "cc", "memory");
    *key = ax;
    return !none;
}

void stuff(uint16_t key) {
    asm volatile("cli");
    const uint16_t tail = peekw(0x40, 0x1C);
    uint16_t start = peekw(0x40, 0x80), end = peekw(0x40, 0x82);
    if (start == 0 || end == 0) start = 0x1E, end = 0x3E;  // older BIOSes
    uint16_t next = uint16_t(tail + 2);
    if (next >= end) next = start;
    if (next != peekw(0x40, 0x1A)) {
        pokew(0x40, tail, key);
        pokew(0x40, 0x1C, next);
    }
    asm volatile("sti");
}

void stuffed_keys() {
    uint16_t key;
    while (peek(&key)) bios_key(0x0000);  // an empty buffer to start from
    stuff(0x1E61);                        // 'a'
    stuff(0x3B00);                        // F1
    const bool seen = peek(&key);
    printf("stuffed: peek %s %04X\n", seen ? "sees" : "misses", seen ? key : 0);
    printf("stuffed: wait %04X\n", bios_key(0x0000).ax);
    printf("stuffed: wait %04X\n", bios_key(0x0000).ax);
    printf("stuffed: then peek %s\n", peek(&key) ? "sees a key" : "sees none");
}

uint8_t dos_key(uint8_t fn) {
    Regs r{};
    r.ax = uint16_t(fn << 8);
    int21(r);
    return uint8_t(r.ax);
}

void typed_keys() {
    uint16_t key;
    printf("typed: peek before any wait %s\n", peek(&key) ? "sees a key" : "sees none");
    printf("typed: 16h wait %04X\n", bios_key(0x0000).ax);
    printf("typed: 16h wait %04X\n", bios_key(0x0000).ax);
    printf("typed: shift state %02X\n", bios_key(0x0200).ax & 0xFF);
    puts("typed: 01h echoes [");
    const uint8_t echoed = dos_key(0x01);
    printf("] %02X\n", echoed);
    printf("typed: 07h %02X\n", dos_key(0x07));
    printf("typed: 08h %02X\n", dos_key(0x08));
    const uint8_t lead = dos_key(0x08);
    printf("typed: 08h extended %02X %02X\n", lead, lead == 0 ? dos_key(0x08) : 0);

    static uint8_t line[12];
    line[0] = 10;  // nine characters and the CR
    Regs r{};
    r.ax = 0x0A00;
    r.dx = uint16_t(uintptr_t(line));
    puts("typed: 0Ah [");
    int21(r);
    line[2 + line[1]] = 0;
    printf("] %u [%s]\n", line[1], reinterpret_cast<char*>(line + 2));
}

}  // namespace

extern "C" int main(int argc, char** argv) {
    stuffed_keys();
    if (argc > 1 && (argv[1][0] == '/' && (argv[1][1] == 'K' || argv[1][1] == 'k'))) typed_keys();
    return 0;
}
