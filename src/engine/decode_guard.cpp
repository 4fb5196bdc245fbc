// Code the engine cannot translate, turned into the invalid opcode it is.
//
// Debian's Unicorn 2.0.1 aborts the process ("tcg fatal error") when it
// translates a far CALL or JMP with a register operand (FF /3, FF /5 with
// mod 3), where a CPU raises an invalid opcode. The engine's main loop asks
// for each new block through tb_gen_code, which crosses object files inside
// the static archive, so the linker's --wrap routes it here: the straight run
// of code the block will hold is looked at first (pc/cpu/decode.h), and when
// it holds such an instruction, the block is translated with UD2 in its
// place, then the program's bytes are put back. The block runs up to it and
// raises the invalid opcode at its address; the bytes in memory stay the
// program's.
//
// The same look ends a block before code it cannot read: code that runs from
// RAM into a device window, and real-mode code past the end of its 64 KB
// segment, where a 386 stops (the engine would run on through memory). Such
// code faults at the first instruction that is not in RAM or past the
// segment, never in the middle of a block's translation.
//
// Only linked with the static archive when it has the function
// (CMakeLists.txt checks), and in effect only after the process's self-check
// (self_check.cpp); otherwise such a program aborts vxpc.
#include <unicorn/unicorn.h>

#include <cstdint>

#include "pc/cpu/decode.h"

struct TranslationBlock;

extern "C" {
TranslationBlock* __real_tb_gen_code_x86_64(void* cpu, uint64_t pc, uint64_t cs_base,
                                            uint32_t flags, int cflags);
// The RAM and engine of the CPU that runs now on this thread (pc/cpu/cpu.cpp).
extern thread_local uint8_t* vx_running_ram;
extern thread_local uc_engine* vx_running_uc;
bool vx_engine_wraps_on();
}

namespace {

// The block's flags as the engine keeps them: the code segment is 32-bit.
constexpr uint32_t kCode32 = 1u << 4;
// The RAM the engine maps straight (below the device windows, and from the
// BIOS area to the end of the HMA).
constexpr uint32_t kWindowBase = 0xC0000, kWindowEnd = 0xF0000, kRamEnd = 0x110000;

bool in_ram(uint64_t a) { return a < kWindowBase || (a >= kWindowEnd && a < kRamEnd); }
// The instruction count of a block's flags (0: as many as the engine takes).
constexpr int kCountMask = 0x7FFF;

// The block translated with UD2 over the two bytes at `at` (its offset from
// `pc`), the program's bytes put back after.
TranslationBlock* with_ud2_at(uint8_t* ram, void* cpu, uint64_t pc, uint64_t cs_base,
                              uint32_t flags, int cflags, uint64_t at) {
    uint8_t* p = ram + pc + at;
    const uint8_t kept[2] = {p[0], p[1]};
    p[0] = 0x0F, p[1] = 0x0B;
    TranslationBlock* tb = __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags, cflags);
    p[0] = kept[0], p[1] = kept[1];
    return tb;
}

}  // namespace

extern "C" TranslationBlock* __wrap_tb_gen_code_x86_64(void* cpu, uint64_t pc, uint64_t cs_base,
                                                       uint32_t flags, int cflags) {
    uint8_t* ram = vx_running_ram;
    if (!vx_engine_wraps_on()) return __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags, cflags);
    uint64_t cr0 = 0;
    // Linear addresses are RAM addresses only while paging is off.
    if (ram == nullptr || vx_running_uc == nullptr ||
        uc_reg_read(vx_running_uc, UC_X86_REG_CR0, &cr0) != UC_ERR_OK || (cr0 & 0x80000000u))
        return __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags, cflags);
    const bool code32 = (flags & kCode32) != 0;
    // In real mode the code segment ends at 64 KB, where a 386 stops with a
    // general protection fault; the engine would run on into whatever lies
    // above (up to the device windows).
    const uint64_t end = (cr0 & 1) == 0 && !code32 ? cs_base + 0x10000 : ~uint64_t(0);
    const pc::cpu::RunLook look = pc::cpu::look_at_run(
        [&](uint32_t i) { return pc + i < end && in_ram(pc + i) ? int(ram[pc + i]) : -1; }, code32);
    if (look.untranslatable >= 0 && in_ram(pc + uint64_t(look.untranslatable) + 1))
        return with_ud2_at(ram, cpu, pc, cs_base, flags, cflags, uint64_t(look.untranslatable));
    if (look.before_unreadable > 0) {
        // The block stops before the code that cannot be read; the next
        // block, which starts there, faults at its first instruction.
        return __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags,
                                         (cflags & ~kCountMask) | look.before_unreadable);
    }
    if (look.before_unreadable == 0 && pc >= end && in_ram(pc) && in_ram(pc + 1))
        return with_ud2_at(ram, cpu, pc, cs_base, flags, cflags, 0);  // past the segment
    return __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags, cflags);
}
