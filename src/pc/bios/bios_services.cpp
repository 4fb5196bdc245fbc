/*
 * Answers BIOS interrupts in host code: each service takes the caller's registers, picks a
 * function by AH where it has several, and leaves its results in the same registers.
 * install_bios_services binds the handlers to a CPU, and they reach the screen, keyboard, clock
 * and ports through the machine. Cursor shape, video mode, tick count and printer ports are kept
 * in the BIOS data area, so a program that reads that memory sees the values the services use.
 * Unknown functions mostly leave the registers alone; int 15h reports an error instead.
 */
#include "pc/bios/bios_services.h"

#include <cstring>
#include <ctime>

#include "pc/bios/bda.h"
#include "pc/bios/clock.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/screen.h"
#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"
#include "pc/devices/lpt.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"
#include "pc/machine/settings.h"

namespace pc {

using cpu::Regs;

namespace {

constexpr uint16_t memory_kb = 640;
constexpr uint16_t extended_kb = 64;  // the HMA

// Packs two decimal digits into one byte, so 59 becomes 59h; the value must be 0 to 99.
uint8_t bcd(int v) { return uint8_t((v / 10) << 4 | (v % 10)); }

// Scrolls the window (rows top..bottom, columns left..right, 0-based) by
// `lines` (0 = blank it) up or down, new rows in `attr`.
void scroll(Screen& s, bool up, int lines, uint8_t attr, int top, int left, int bottom, int right) {
    // Callers may pass a corner beyond the screen, such as FFh; it is cut to the last row or
    // column. A window that is then empty is left alone.
    bottom = std::min(bottom, s.rows() - 1);
    right = std::min(right, Screen::columns - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // With lines equal to the height no row is left to copy, so both loops below are skipped and
    // the whole window is blanked.
    if (lines <= 0 || lines > height) lines = height;
    uint8_t* p = s.page();
    auto cell = [&](int row, int col) { return p + (row * Screen::columns + col) * 2; };
    const size_t width = size_t(right - left + 1) * 2;
    if (up) {
        // Rows are copied from the top down, so each source row is read before it is overwritten;
        // scrolling down needs the opposite order.
        for (int row = top; row + lines <= bottom; ++row)
            std::memmove(cell(row, left), cell(row + lines, left), width);
    } else {
        for (int row = bottom; row - lines >= top; --row)
            std::memmove(cell(row, left), cell(row - lines, left), width);
    }
    // The rows left free: scrolling rows 0..24 up by 3 blanks 22..24, scrolling them down by 3
    // blanks 0..2.
    const int first = up ? bottom - lines + 1 : top;
    for (int row = first; row < first + lines; ++row)
        for (int col = left; col <= right; ++col) {
            cell(row, col)[0] = ' ';
            cell(row, col)[1] = attr;
        }
}

void video(Machine& m, Regs& r) {
    // Drawing, the cursor, the mode and the font are direct screen access: a
    // program that uses them (and writes video memory besides) gets the
    // terminal's full-screen view, as the layer's own drawing calls do.
    // Teletype output and the queries leave a line-mode view alone.
    switch (r.ah()) {
        case 0x00:
        case 0x01:
        case 0x02:
        case 0x06:
        case 0x07:
        case 0x09:
        case 0x0A:
        case 0x11:
            if (Frontend* f = m.frontend()) f->on_direct_screen();
            break;
        default:
            break;
    }
    Screen& s = m.screen();
    Bus& bus = m.bus();
    uint8_t* p = s.page();
    // The cell under the cursor, worked out at each call. Screen positions are 1-based, so x 5, y
    // 2 gives byte (80 + 4) * 2 = 168.
    auto here = [&] { return p + ((s.y() - 1) * Screen::columns + (s.x() - 1)) * 2; };
    switch (r.ah()) {
        case 0x00:
            s.set_attribute(0x07);
            s.set_rows(25);
            // Bit 7 is a flag of the request and not part of the mode: 83h is recorded as 03h.
            bda::set8(bus, bda::video_mode, uint8_t(r.al() & 0x7F));
            s.move_to(1, 1);
            break;
        case 0x01: {
            // The cursor is hidden by bit 13 of CX or by a start line below the end line. Thus
            // 2000h is off, 0007h is solid and 0607h is normal.
            const bool off = (r.cx() & 0x2000) != 0 || r.ch() > r.cl();
            const bool solid = !off && r.ch() == 0;
            s.set_shape(off     ? Screen::Shape::off
                        : solid ? Screen::Shape::solid
                                : Screen::Shape::normal);
            // The raw value is kept because function 03h must return the exact lines, which the
            // three shapes cannot give back.
            bda::set16(bus, bda::cursor_shape, r.cx());
            break;
        }
        case 0x02:
            s.move_to(r.dl() + 1, r.dh() + 1);
            break;
        case 0x03:
            // Row in DH and column in DL, both 0-based: x 5, y 2 is returned as 0104h.
            r.set_dx(uint16_t((s.y() - 1) << 8 | (s.x() - 1)));
            r.set_cx(bda::get16(bus, bda::cursor_shape));
            break;
        case 0x05:
            break;  // one page only
        case 0x06:
        case 0x07:
            scroll(s, r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
            break;
        case 0x08:
            r.set_al(here()[0]);
            r.set_ah(here()[1]);
            break;
        case 0x09:
        case 0x0A: {
            // At the cursor, CX times, the cursor stays; 0Ah keeps the attributes.
            uint8_t* c = here();
            uint8_t* end = p + s.page_bytes();
            // The run goes on across row ends but stops at the end of the page, however large CX
            // is.
            for (uint16_t i = 0; i < r.cx() && c < end; ++i, c += 2) {
                c[0] = r.al();
                if (r.ah() == 0x09) c[1] = r.bl();
            }
            break;
        }
        case 0x0E:
            s.teletype(r.al());
            break;
        case 0x0F:
            r.set_al(bda::get8(bus, bda::video_mode));
            r.set_ah(Screen::columns);
            r.set_bh(0);
            break;
        case 0x11:
            if (r.al() == 0x12 || r.al() == 0x11) {
                Adapter a = m.settings().adapter;
                if (a != Adapter::mono) s.set_rows(a == Adapter::ega ? 43 : 50);
            } else if (r.al() == 0x14 || r.al() == 0x04) {
                s.set_rows(25);
            } else if (r.al() == 0x30) {
                r.set_cx(r.bh() == 0 ? 8 : 16);  // character height
                r.set_dl(uint8_t(s.rows() - 1));
            }
            break;
        case 0x12:
            // On a mono adapter BL keeps its 10h, which tells the caller that the function is
            // absent.
            if (r.bl() == 0x10 && m.settings().adapter != Adapter::mono) {
                r.set_bh(0);  // colour
                r.set_bl(3);  // 256 KB
                r.set_cx(0x0009);
            }
            break;
        case 0x1A:
            // Other adapters leave AL at 0; a program knows the call is supported by finding 1Ah
            // there.
            if (r.al() == 0 && m.settings().adapter == Adapter::vga) {
                r.set_al(0x1A);
                r.set_bl(0x08);  // VGA with a colour display
                r.set_bh(0);
            }
            break;
        default:
            break;
    }
}

void keyboard(Machine& m, Regs& r) {
    Keyboard& k = m.keyboard();
    switch (r.ah()) {
        case 0x00:
        case 0x10:
            r.set_ax(k.wait());
            break;
        case 0x01:
        case 0x11: {
            // The key stays queued, so a later function 00h returns the same one. A long run of
            // empty polls can make peek pull a key, or throw KeysExhausted when none will come.
            const uint16_t key = k.peek();
            // The zero flag set means no key, and AX then keeps its old value.
            r.set_zero(key == 0);
            if (key) r.set_ax(key);
            break;
        }
        case 0x02:
        case 0x12:
            r.set_al(bda::get8(m.bus(), bda::shift_flags));
            break;
        default:
            break;
    }
}

void time_of_day(Machine& m, Regs& r) {
    Bus& bus = m.bus();
    switch (r.ah()) {
        case 0x00: {
            const uint32_t t = bda::get32(bus, bda::ticks);
            r.set_cx(uint16_t(t >> 16));
            r.set_dx(uint16_t(t));
            r.set_al(bda::get8(bus, bda::midnight));
            // Reading clears the midnight flag, so each rollover is reported once and the caller
            // must add the day itself.
            bda::set8(bus, bda::midnight, 0);
            break;
        }
        case 0x01:
            bda::set32(bus, bda::ticks, uint32_t(r.cx()) << 16 | r.dx());
            bda::set8(bus, bda::midnight, 0);
            break;
        case 0x02:
        case 0x04: {
            std::time_t now = std::time(nullptr);
            // The time and date come from the host's local clock, not from the virtual one;
            // setting the tick count does not move them.
            std::tm tm{};
            localtime_r(&now, &tm);
            if (r.ah() == 0x02) {
                r.set_ch(bcd(tm.tm_hour));
                r.set_cl(bcd(tm.tm_min));
                r.set_dh(bcd(tm.tm_sec));
                r.set_dl(0);
            } else {
                // Century and year go out as separate BCD bytes: tm_year 124 gives 20h and 24h.
                r.set_ch(bcd((tm.tm_year + 1900) / 100));
                r.set_cl(bcd(tm.tm_year % 100));
                r.set_dh(bcd(tm.tm_mon + 1));
                r.set_dl(bcd(tm.tm_mday));
            }
            r.ok();
            break;
        }
        default:
            break;
    }
}

void system_services(Machine& m, Regs& r) {
    switch (r.ah()) {
        case 0x88:
            r.set_ax(extended_kb);
            r.ok();
            break;
        case 0x86:  // wait CX:DX microseconds
            // CX 000Fh with DX 4240h is 1,000,000 us, or 10^9 ns; the 64-bit cast keeps the
            // product from overflowing. Timer ticks that fall within the wait are delivered by
            // advance.
            m.clock().advance((uint64_t(r.cx()) << 16 | r.dx()) * 1000);
            r.ok();
            break;
        default:
            r.set_ah(0x86);  // function not supported
            r.set_carry(true);
            break;
    }
}

// The status byte as the BIOS reports it: ACK and ERROR are inverted pins.
uint8_t printer_status(Bus& bus, uint16_t base) {
    // The mask drops the three low bits and the XOR flips bits 6 and 3: D8h read from the port
    // becomes 90h.
    return uint8_t((bus.in(uint16_t(base + lpt::STATUS)) & 0xF8) ^ 0x48);
}

void printer(Machine& m, Regs& r) {
    Bus& bus = m.bus();
    // A printer number beyond the list returns with the registers unchanged.
    if (r.dx() >= lpt::BIOS_LIST_WORDS) return;
    const uint16_t base = bda::get16(bus, uint16_t(bda::printer_ports + 2 * r.dx()));
    if (base == 0) {
        r.set_ah(0x01);  // time-out: no port
        return;
    }
    switch (r.ah()) {
        case 0x00: {
            // The byte must be on the data lines before the strobe. The strobe bit is then raised
            // and dropped, with the other control bits kept as read.
            bus.out(base + lpt::DATA, r.al());
            const uint8_t c = bus.in(uint16_t(base + lpt::CONTROL));
            bus.out(uint16_t(base + lpt::CONTROL), uint8_t(c | lpt::CONTROL_STROBE));
            bus.out(uint16_t(base + lpt::CONTROL), uint8_t(c & ~lpt::CONTROL_STROBE));
            break;
        }
        case 0x01:
            bus.out(uint16_t(base + lpt::CONTROL), lpt::CONTROL_SELECT_IN);
            bus.out(uint16_t(base + lpt::CONTROL), lpt::CONTROL_POWER_ON);
            break;
        default:
            break;
    }
    // Every function on a present port ends with the status in AH, so a plain status query needs
    // no case of its own.
    r.set_ah(printer_status(bus, base));
}

}  // namespace

// The handlers hold the machine by reference, so it must outlive their use by the CPU.
void install_bios_services(Machine& m, cpu::Cpu& c) {
    Bus& bus = m.bus();
    // The same figure that int 12h returns, for programs that read it from memory.
    bda::set16(bus, 0x13, memory_kb);
    // Counts one tick directly; calling advance here would move virtual time as well.
    c.set_service(0x08, [&m](Regs&) { m.clock().bios_tick(); });
    c.set_service(0x10, [&m](Regs& r) { video(m, r); });
    c.set_service(0x11, [&m](Regs& r) { r.set_ax(bda::get16(m.bus(), bda::equipment)); });
    c.set_service(0x12, [](Regs& r) { r.set_ax(memory_kb); });
    c.set_service(0x15, [&m](Regs& r) { system_services(m, r); });
    c.set_service(0x16, [&m](Regs& r) { keyboard(m, r); });
    c.set_service(0x17, [&m](Regs& r) { printer(m, r); });
    // A restart never returns to the program, so the exception unwinds out of the handler.
    c.set_service(0x19, [](Regs&) { throw BootstrapRequest(); });
    c.set_service(0x1A, [&m](Regs& r) { time_of_day(m, r); });
}

}  // namespace pc
