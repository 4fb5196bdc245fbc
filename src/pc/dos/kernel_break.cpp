// Ctrl-Break on the CPU, as DOS and the BIOS do it: the keyboard sets the
// BIOS break flag and raises int 1Bh, whose default handler (DOS's) marks the
// break; the next DOS call that checks for it (a console call, or any call
// with BREAK ON) runs int 23h on the program's stack with the call's
// registers. A handler that returns with IRET (or RETF with carry clear) has
// the call run again; RETF with carry set, or the default handler, ends the
// program (termination type 1).
#include "pc/bios/keyboard.h"
#include "pc/bios/keycodes.h"
#include "pc/dos/kernel.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"

namespace pc {

using cpu::linear;
using cpu::Regs;

namespace {

constexpr uint16_t int21_stub = 0x21 * cpu::Cpu::stub_stride;  // "int 21h; iret"
constexpr uint16_t int21_return = int21_stub + 2;              // IP in the int 21h service
// "int 1Bh; int FFh" and "int 23h; int FFh": the program's handlers run
// between the call and the host's trap after them.
constexpr uint16_t break_1b_stub = cpu::Cpu::first_trap;
constexpr uint16_t break_23_stub = cpu::Cpu::first_trap + 0x10;

bool default_vector(cpu::Memory& mem, uint8_t v) {
    return mem.read16(uint32_t(v) * 4) == v * cpu::Cpu::stub_stride &&
           mem.read16(uint32_t(v) * 4 + 2) == cpu::Cpu::bios_segment;
}

// With BREAK OFF only the character functions check; with BREAK ON every
// call but those that end the program or only read or set the break state.
bool checks_break(uint8_t ah, bool break_on) {
    if (ah >= 0x01 && ah <= 0x0C) return true;
    if (!break_on) return false;
    switch (ah) {
        case 0x00:
        case 0x31:
        case 0x33:
        case 0x4C:
        case 0x4D:
        case 0x50:
        case 0x51:
        case 0x59:
        case 0x62:
            return false;
        default:
            return true;
    }
}

}  // namespace

void Kernel::install_break(cpu::Cpu& c) {
    cpu::Memory& mem = c.memory();
    const uint8_t call_1b[2] = {0xCD, 0x1B}, call_23[2] = {0xCD, 0x23};
    mem.write(linear(cpu::Cpu::bios_segment, break_1b_stub), call_1b, 2);
    mem.write(linear(cpu::Cpu::bios_segment, break_23_stub), call_23, 2);
    // The program's int 1Bh handler is done: the call goes on (and checks).
    c.set_trap(break_1b_stub + 2, [](Regs& r) { r.eip = int21_stub; });
    c.set_trap(break_23_stub + 2, [this](Regs& r) { break_returned(r); });
    c.set_service(0x1B, [this](Regs&) { break_due_ = true; });
    // No handler of the program's: DOS ends it.
    c.set_service(0x23, [this](Regs& r) { terminate(r, 0, 1, 0); });
}

bool Kernel::break_check(Regs& r) {
    // Only a call a program made through the vector (not a driver at boot,
    // which has no process to end).
    if (procs_.empty() || r.cs != cpu::Cpu::bios_segment || r.ip() != int21_return) return false;
    Keyboard& k = m_.keyboard();
    if (k.break_raised()) {
        k.take_break();
        if (default_vector(mem_, 0x1B)) {
            break_due_ = true;
        } else {
            r.eip = break_1b_stub;  // the program's int 1Bh first, then this call again
            return true;
        }
    }
    if (!break_due_ || !checks_break(r.ah(), break_flag_)) return false;
    break_due_ = false;
    m_.console_output("^C\r\n", 4);  // DOS shows where the break was taken
    break_sp_ = r.sp();
    r.eip = break_23_stub;
    return true;
}

// A console read that got Ctrl-Break while it waited: the break's 0000h is
// no character; the call goes the break's way from its start, and runs again
// (waiting anew) if the program's handler returns.
void Kernel::break_in_read(const Regs& entry, Regs& r) {
    const uint8_t fn = entry.ah() == 0x0C ? entry.al() : entry.ah();
    if (fn != 0x01 && fn != 0x08 && fn != 0x0A) return;
    Keyboard& k = m_.keyboard();
    if (!k.break_raised() || procs_.empty()) return;
    k.flush();
    Regs again = entry;
    if (!break_check(again)) return;
    r = again;
}

// Between slices: a Ctrl-Break from the terminal reaches the keyboard, and one
// raised there goes through int 1Bh as soon as the CPU takes interrupts.
void Kernel::deliver_break(cpu::Cpu& c) {
    Keyboard& k = m_.keyboard();
    if (Frontend* f = m_.frontend(); f && f->take_break()) k.push(keys::ctrl_break);
    if (!k.break_raised() || procs_.empty()) return;
    if (default_vector(mem_, 0x1B)) {
        k.take_break();
        break_due_ = true;
    } else if (c.hardware_interrupt(0x1B)) {
        k.take_break();
    }
}

void Kernel::break_returned(Regs& r) {
    if (r.sp() == uint16_t(break_sp_ - 2)) {
        // RETF: the flags of the INT are left on the stack; carry says end.
        r.esp = (r.esp & 0xFFFF0000u) | break_sp_;
        if (r.carry()) {
            terminate(r, 0, 1, 0);
            return;
        }
    }
    r.eip = int21_stub;  // the call runs again
}

}  // namespace pc
