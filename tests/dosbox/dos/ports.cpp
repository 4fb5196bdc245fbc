// Ports through the bus: an unclaimed port reads FFh (byte and word); the
// socket controller at 3E0h/3E1h through its index and data ports, byte and
// word wide; then memory window 0 onto the card's attribute memory at D000h,
// where the card's CIS begins. Lines about the socket controller start with
// "pcic": a PC without one prints FFh there.
#include "dosrt/dos.h"

using namespace dosrt;

namespace {

constexpr uint16_t kIndex = 0x3E0, kData = 0x3E1;
constexpr uint16_t kUnclaimed = 0x0120;

uint8_t reg(uint8_t index) {
    outb(kIndex, index);
    return inb(kData);
}

void set_reg(uint8_t index, uint8_t value) {
    outb(kIndex, index);
    outb(kData, value);
}

}  // namespace

extern "C" int main(int, char**) {
    printf("in %03X: %02X\n", kUnclaimed, inb(kUnclaimed));
    printf("inw %03X: %04X\n", kUnclaimed, inw(kUnclaimed));
    outb(kUnclaimed, 0x5A);
    printf("in %03X after out: %02X\n", kUnclaimed, inb(kUnclaimed));

    printf("pcic ident: %02X\n", reg(0x00));
    printf("pcic status: %02X\n", reg(0x01));
    set_reg(0x10, 0xD0);  // memory window 0 start, low byte
    printf("pcic window start low: %02X\n", reg(0x10));
    outw(kIndex, 0x3E11);  // index and data in one word: start high = 3Eh
    printf("pcic word write, read back: %02X\n", reg(0x11));
    outb(kIndex, 0x10);
    printf("pcic word read: %04X\n", inw(kIndex));

    // Card power, then window 0 at D0000h-D0FFFh onto attribute memory 0.
    set_reg(0x02, 0x90);  // outputs and VCC on
    set_reg(0x03, 0x40);  // out of reset
    set_reg(0x10, 0xD0);
    set_reg(0x11, 0x00);
    set_reg(0x12, 0xD0);
    set_reg(0x13, 0x00);
    set_reg(0x14, uint8_t(-0xD0));
    set_reg(0x15, uint8_t(((-0xD0) >> 8) & 0x3F) | 0x40);
    set_reg(0x06, 0x01);
    printf("pcic cis:");
    for (uint16_t off = 0; off < 8; off = uint16_t(off + 2)) printf(" %02X", peekb(0xD000, off));
    printf("\n");
    set_reg(0x06, 0x00);
    set_reg(0x02, 0x00);
    return 0;
}
