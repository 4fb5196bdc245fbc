/*
 * Prints the current socket's state as the hardware reads it back. The configuration registers are
 * peeked through the card's memory window, while the 64 socket registers are read once into a
 * local array. The helpers decode I/O windows and addresses from that array, so the hex dump and
 * the text below it describe the same readings.
 */
#include "enabler/report.h"

#include "enabler/socket.h"

namespace vxpoint {

namespace {

constexpr uint8_t IO_CARD = 0x20;  // INTCTL bit 5
constexpr uint8_t IRQ_MASK = 0x0F;

// Bits of the I/O control register for window 0; window 1 uses them << 4.
constexpr uint8_t IOC_16BIT = 0x01, IOC_ZERO_WAIT = 0x04, IOC_WAIT = 0x08;

// Window 1 sits four registers above window 0 and its control bits four places higher, so a
// control value of 99h reads as 16 bit with one wait state for both.
void io_window(Run& r, const uint8_t* regs, int window) {
    const uint8_t start = uint8_t(reg::IO0_START + 4 * window);
    const uint8_t stop = uint8_t(reg::IO0_STOP + 4 * window);
    const int shift = 4 * window;
    const uint8_t ioc = regs[reg::IO_CONTROL];
    r.io.print("\nI/O Window %d:\n", window);
    r.io.print("  Start: %02X%02X  End: %02X%02X\n", regs[start + 1], regs[start], regs[stop + 1],
               regs[stop]);
    r.io.print("%s\n", (ioc & (IOC_16BIT << shift)) ? "  16 Bit I/O" : "  8 bit I/O");
    r.io.print("%s\n", (ioc & (IOC_WAIT << shift))
                           ? "  16 Bit I/O accesses are done with one wait state."
                           : "  16 Bit I/O access are done without wait states.");
    r.io.print("%s\n", (ioc & (IOC_ZERO_WAIT << shift))
                           ? "  8 Bit I/O accesses are completed in 3 SYSCLKs."
                           : "   8 Bit I/O accesses are completed in 6 SYSCLKs.");
}

// The masked-out high bits are not part of the address. An offset of 30h, 7Fh under mask 3Fh gives
// 03F30000; added to a start of 000D0000 it wraps in 26 bits to card address 0.
unsigned long window_address(const uint8_t* regs, int low, uint8_t high_mask) {
    return (unsigned long)regs[low] * 0x1000ul |
           (unsigned long)(regs[low + 1] & high_mask) * 0x100000ul;
}

}  // namespace

void report(Run& r) {
    uint8_t regs[SOCKET_REGS];
    r.io.print("Configuration registers: ");
    // The segment comes from the register image, so these bytes are the card's only while memory
    // window 0 is open there.
    for (int i = 0; i < COREGS; ++i)
        r.io.print("%02X ", r.io.peekb(r.cis_segment(), uint16_t(CONFIG_REG_BASE + 2 * i)));
    r.io.print("\n");

    r.io.print("Socket%c registers:      0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n",
               r.socket);
    r.io.print("                   %02X  ", r.soff);
    for (int i = 0; i < SOCKET_REGS; ++i) {
        regs[i] = rd(r, uint8_t(i));
        r.io.print("%02X ", regs[i]);
        if ((i & 0x0F) == 0x0F && i != SOCKET_REGS - 1)
            r.io.print("\n                   %02X  ", r.soff + i + 1);
    }
    r.io.print("\n\n");

    r.io.print("%s\n",
               (regs[reg::INTCTL] & IO_CARD) ? "It is an I/O Card" : "It is a Memory Card!");
    io_window(r, regs, 0);
    io_window(r, regs, 1);

    r.io.print("Interrupts:\n");
    // Zero in the low four bits means no interrupt; 6Fh gives IRQ15.
    if (regs[reg::INTCTL] & IRQ_MASK)
        r.io.print("  IRQ%d enabled!\n", regs[reg::INTCTL] & IRQ_MASK);
    else
        r.io.print("  IRQ not selected!\n");

    r.io.print("\nSystem Memory Window 0:\n");
    r.io.print("  Startaddress: %08lX\n", window_address(regs, reg::MEM0_START, 0x0F));
    r.io.print("    Endaddress: %08lX\n", window_address(regs, reg::MEM0_STOP, 0x0F));
    r.io.print("   Card Offset: %08lX\n", window_address(regs, reg::MEM0_OFFSET, 0x3F));
}

}  // namespace vxpoint
