#include "pc/bios/interrupts.h"

#include <cctype>
#include <string>

#include "pc/bios/screen.h"
#include "pc/dos/dos.h"
#include "pc/machine/machine.h"
#include "pc/machine/settings.h"

namespace pc {

namespace {

uint8_t lo(uint16_t w) { return uint8_t(w); }
uint8_t hi(uint16_t w) { return uint8_t(w >> 8); }
void set_lo(uint16_t& w, uint8_t v) { w = uint16_t((w & 0xFF00) | v); }

// DOS multiplex: the installation checks of Windows.
void multiplex(const WindowsSetting& w, hw::Regs& r) {
    using R = WindowsSetting::Running;
    switch (r.ax) {
        case 0x1600:  // enhanced-mode check: AL 0 or 80h means not enhanced
            if (w.ax1600) {
                r.ax = *w.ax1600;
            } else if (w.running == R::enhanced) {
                r.ax = uint16_t(w.minor << 8 | w.major);
            } else if (w.running == R::win386) {
                set_lo(r.ax, 0xFF);
            } else {
                set_lo(r.ax, 0x00);
            }
            break;
        case 0x4680:  // real/standard check: AX 0 when one of them runs
            if (w.ax4680) {
                r.ax = *w.ax4680;
            } else if (w.running == R::real || w.running == R::standard) {
                r.ax = 0;
            }
            break;
        case 0x1605:  // start-up broadcast: CX stays 0 unless someone refuses
            if (w.cx1605) r.cx = *w.cx1605;
            break;
        default:
            break;  // 1606h and the rest: nobody answers
    }
}

void dos_services(Machine& m, hw::Regs& r) {
    switch (hi(r.ax)) {
        case 0x30: {
            uint8_t major, minor;
            dos_version_numbers(m.dos_version(), &major, &minor);
            r.ax = uint16_t(minor << 8 | major);
            r.bx = 0xFF00;  // OEM: Microsoft
            r.cx = 0;
            break;
        }
        case 0x36: {
            dos::dfree d{};
            if (m.dos().getdfree(lo(r.dx), &d) != 0) {
                r.ax = 0xFFFF;  // invalid drive
                r.carry = true;
                break;
            }
            r.ax = d.sectors_per_cluster;
            r.bx = d.avail_clusters;
            r.cx = d.bytes_per_sector;
            r.dx = d.total_clusters;
            r.carry = false;
            break;
        }
        default:
            break;
    }
}

void video_services(Machine& m, hw::Regs& r) {
    Screen& s = m.screen();
    switch (hi(r.ax)) {
        case 0x00:  // mode set: text modes 2, 3 and 7 give 25 rows again
            s.set_attribute(0x07);
            s.set_rows(25);
            break;
        case 0x01: {  // cursor shape from the start and end lines in CH, CL
            bool off = (r.cx & 0x2000) != 0 || hi(r.cx) > lo(r.cx);
            bool solid = !off && hi(r.cx) == 0;
            s.set_shape(off     ? Screen::Shape::off
                        : solid ? Screen::Shape::solid
                                : Screen::Shape::normal);
            break;
        }
        case 0x02:
            s.move_to(lo(r.dx) + 1, hi(r.dx) + 1);
            break;
        case 0x03:
            r.dx = uint16_t((s.y() - 1) << 8 | (s.x() - 1));
            break;
        case 0x11:
            // AL 12h: the 8x8 font, 50 rows on VGA and 43 on EGA; AL 14h: back to 25.
            if (lo(r.ax) == 0x12) {
                Adapter a = m.settings().adapter;
                if (a != Adapter::mono) s.set_rows(a == Adapter::ega ? 43 : 50);
            } else if (lo(r.ax) == 0x14) {
                s.set_rows(25);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// "MS-DOS Version 6.22" -> 6, 22; without a number in the text, 6.22.
void dos_version_numbers(const std::string& text, uint8_t* major, uint8_t* minor) {
    *major = 6;
    *minor = 22;
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if (!std::isdigit(uint8_t(text[i])) || text[i + 1] != '.' ||
            !std::isdigit(uint8_t(text[i + 2])))
            continue;
        if (i > 0 && std::isdigit(uint8_t(text[i - 1]))) continue;
        *major = uint8_t(text[i] - '0');
        int m = text[i + 2] - '0';
        if (i + 3 < text.size() && std::isdigit(uint8_t(text[i + 3])))
            m = m * 10 + (text[i + 3] - '0');
        else
            m *= 10;
        *minor = uint8_t(m);
        return;
    }
}

void software_interrupt(Machine& m, int n, hw::Regs& r) {
    switch (n) {
        case 0x10:
            video_services(m, r);
            break;
        case 0x21:
            dos_services(m, r);
            break;
        case 0x2F:
            multiplex(m.settings().windows, r);
            break;
        default:
            break;
    }
}

}  // namespace pc
