// A run of the CPU started from inside one of its own services (as the host
// calls a driver while a program runs): when it returns, the outer program
// goes on where it was and runs to its own end, over slices of the CPU.
#include <gtest/gtest.h>

#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"

namespace {

using pc::cpu::Cpu;
using pc::cpu::Regs;

TEST(NestedRun, TheOuterProgramGoesOnAfterAnInnerRun) {
    pc::Bus bus;
    Cpu c(bus);
    c.init_vectors();
    pc::cpu::Memory& m = c.memory();
    // 1000:0000  int 60h; then a loop longer than one slice of the CPU;
    // mov byte [0100h], 1; int 61h
    const uint8_t outer[] = {0xCD, 0x60, 0x66, 0xB9, 0xE0, 0x93, 0x04, 0x00,  // mov ecx, 300000
                             0x66, 0x49, 0x75, 0xFC,                          // l: dec ecx; jnz l
                             0xC6, 0x06, 0x00, 0x01, 0x01, 0xCD, 0x61};
    m.write(0x10000, outer, sizeof outer);
    // 2000:0000  mov byte [0101h], 2; retf (to the host's return trap)
    const uint8_t inner[] = {0xC6, 0x06, 0x01, 0x01, 0x02, 0xCB};
    m.write(0x20000, inner, sizeof inner);
    int inner_runs = 0;
    c.set_service(0x60, [&](Regs&) {
        const Regs saved = c.regs();
        Regs r;
        r.cs = 0x2000;
        r.ds = 0x1000;
        r.ss = 0x3000;
        r.esp = 0xFFFC;
        m.write16(0x3FFFC, Cpu::host_return);
        m.write16(0x3FFFE, Cpu::bios_segment);
        c.set_regs(r);
        c.run(nullptr);
        ++inner_runs;
        c.set_regs(saved);
    });
    c.set_service(0x61, [&](Regs&) { c.stop(); });
    Regs r;
    r.cs = 0x1000;
    r.ds = 0x1000;
    r.ss = 0x1000;
    r.esp = 0xFFFE;
    c.set_regs(r);
    c.run(nullptr);
    EXPECT_EQ(inner_runs, 1);
    EXPECT_EQ(m.read8(0x10101), 2);  // the inner routine ran
    EXPECT_EQ(m.read8(0x10100), 1);  // and the outer program went on after it
}

}  // namespace
