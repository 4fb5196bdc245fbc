#include "enabler/configure.h"

#include "enabler/report.h"
#include "enabler/socket.h"

namespace vxpoint {

namespace {

constexpr uint16_t CIRRUS_INDEX = 0x3E0, CIRRUS_DATA = 0x3E1;

// Pairs (register, value), ended by register 00h.
const uint8_t CirrusData[27] = {
    0x26, 0x00,                          // extension register
    0x2E, 0x01, 0x2F, 0x00,              // extension register 01h := 00h
    0x2E, 0x02, 0x2F, 0x00,              // extension register 02h := 00h
    0x2E, 0x03, 0x2F, 0x00,              // extension register 03h := 00h
    0x3A, 0x01, 0x3B, 0x06, 0x3C, 0x00,  // timing set 0
    0x3D, 0x01, 0x3E, 0x0F, 0x3F, 0x00,  // timing set 1
    0x00,
};

}  // namespace

void CirrusSpecial(Run& r, uint8_t soff) {
    r.io.outp(CIRRUS_INDEX, reg::GLOBAL_CONTROL);
    r.io.outp(CIRRUS_DATA, 0x00);
    for (int i = 0; CirrusData[i] != 0x00; i += 2) {
        r.io.outp(CIRRUS_INDEX, uint8_t(CirrusData[i] + soff));
        r.io.outp(CIRRUS_DATA, CirrusData[i + 1]);
    }
}

void configure(Run& r) {
    // Reset pulse: the card leaves reset before anything else is written.
    uint8_t intctl = rd(r, reg::INTCTL);
    wr(r, reg::INTCTL, 0x00);
    r.io.delay(1000);
    wr(r, reg::INTCTL, intctl);
    r.io.delay(1000);

    // The window registers and their enable go in before the card's
    // configuration registers are written through the window.
    for (int reg = reg::LAST_IMAGE_REG; reg >= 0; --reg)
        if (reg_flag(r.allregs, reg)) wr(r, uint8_t(reg), reg_value(r.allregs, reg));
    for (int i = 0; i < COREGS; ++i)
        r.io.pokeb(r.cis_segment(), uint16_t(CONFIG_REG_BASE + 2 * i), r.coregs[2 * i]);

    if (r.info) report(r);
}

void close_window(Run& r) {
    if (r.memoff == 0) return;  // /M+: the window stays open
    if (!r.win_kept) return;    // no socket was opened (help, no card)
    // The kept values belong to the socket they were read from, which is not
    // always the current one (socket A refused, socket B empty).
    for (int reg = reg::MEM0_START; reg <= reg::MEM0_OFFSET + 1; ++reg)
        reg_write(r, r.win_soff, uint8_t(reg), r.winsafe[reg - reg::MEM0_START]);
    uint8_t enable = reg_read(r, r.win_soff, reg::WIN_ENABLE);
    reg_write(r, r.win_soff, reg::WIN_ENABLE, uint8_t(enable & ~reg::WIN_MEM0));
}

}  // namespace vxpoint
