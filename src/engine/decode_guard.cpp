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
// Only linked with the static archive when it has the function
// (CMakeLists.txt checks); otherwise such a program aborts vxpc.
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
}

namespace {

// The block's flags as the engine keeps them: the code segment is 32-bit.
constexpr uint32_t kCode32 = 1u << 4;
// The RAM the engine maps straight (below the device windows, and from the
// BIOS area to the end of the HMA).
constexpr uint32_t kWindowBase = 0xC0000, kWindowEnd = 0xF0000, kRamEnd = 0x110000;

bool in_ram(uint64_t a) { return a < kWindowBase || (a >= kWindowEnd && a < kRamEnd); }

}  // namespace

extern "C" TranslationBlock* __wrap_tb_gen_code_x86_64(void* cpu, uint64_t pc, uint64_t cs_base,
                                                       uint32_t flags, int cflags) {
    uint8_t* ram = vx_running_ram;
    uint64_t cr0 = 0;
    // Linear addresses are RAM addresses only while paging is off.
    if (ram == nullptr || vx_running_uc == nullptr ||
        uc_reg_read(vx_running_uc, UC_X86_REG_CR0, &cr0) != UC_ERR_OK || (cr0 & 0x80000000u))
        return __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags, cflags);
    const long bad = pc::cpu::untranslatable_in_run(
        [&](uint32_t i) { return in_ram(pc + i) ? int(ram[pc + i]) : -1; }, (flags & kCode32) != 0);
    if (bad < 0 || !in_ram(pc + uint64_t(bad) + 1))
        return __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags, cflags);
    uint8_t* at = ram + pc + uint64_t(bad);
    const uint8_t kept[2] = {at[0], at[1]};
    at[0] = 0x0F, at[1] = 0x0B;  // UD2
    TranslationBlock* tb = __real_tb_gen_code_x86_64(cpu, pc, cs_base, flags, cflags);
    at[0] = kept[0], at[1] = kept[1];
    return tb;
}
