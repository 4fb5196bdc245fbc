// A look at x86 code before the engine translates it. Debian's Unicorn 2.0.1
// aborts the whole process while it translates a far CALL or JMP with a
// register operand (FF /3 and FF /5 with mod 3), which a CPU takes as an
// invalid opcode. The engine translates a run of straight code at a time, so
// the run is looked at first: the instruction lengths of the 386 and of what
// the engine knows beyond it, up to the first instruction after which the run
// surely ends (a jump, call, return, interrupt, HLT, an unknown opcode).
#pragma once

#include <cstdint>
#include <functional>

namespace pc::cpu {

// What the look found in the run of code from `at`. `byte(i)` is the code
// byte at linear address `at + i`, or -1 where there is no memory to read
// (or the code segment ends); `code32`: the code segment's default operand
// and address size is 32 bits.
struct RunLook {
    // The offset of the first instruction the engine cannot translate; -1
    // when there is none before the run ends or an opcode is not known.
    long untranslatable = -1;
    // The instructions before the first one that reaches bytes that cannot
    // be read, when the run gets there; -1 when it does not.
    int before_unreadable = -1;
};
RunLook look_at_run(const std::function<int(uint32_t)>& byte, bool code32);

// The offset of the first instruction the engine cannot translate, or -1.
inline long untranslatable_in_run(const std::function<int(uint32_t)>& byte, bool code32) {
    return look_at_run(byte, code32).untranslatable;
}

}  // namespace pc::cpu
