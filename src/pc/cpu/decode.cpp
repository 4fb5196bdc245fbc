/*
 * Measures x86 instructions without executing them, so that a straight run of code can be walked
 * from one instruction start to the next. look_at_run wraps the caller's byte reader and calls
 * decode at successive offsets; decode strips prefixes, classifies the opcode and leaves the size
 * of the memory operand to modrm_extra. A length of 0 passes upwards as "cannot go on", and the
 * walk stops there, since a wrong length would put every later instruction start out of step. No
 * state is kept between calls.
 */
#include "pc/cpu/decode.h"

namespace pc::cpu {

namespace {

// The engine ends a translated block after at most this many instructions,
// and before its code reaches past a page.
constexpr int kMaxInstructions = 512;
constexpr uint32_t kMaxBytes = 4096 + 16;
// The architectural limit on one x86 instruction, prefixes included; it bounds both the prefix
// scan and the finished length.
constexpr int kMaxLength = 15;

// A result can have ends set while length is still 0, when a later operand byte proves unreadable,
// so length must be tested before ends.
struct Insn {
    int length = 0;     // 0: not known (the look stops)
    bool ends = false;  // the run surely ends after it
    bool bad = false;   // the engine cannot translate it
};

// Bytes after a ModRM byte at `i` (SIB and displacement); -1 when unreadable.
int modrm_extra(const std::function<int(uint32_t)>& byte, uint32_t i, bool addr32) {
    const int m = byte(i);
    if (m < 0) return -1;
    const int mod = m >> 6, rm = m & 7;
    if (mod == 3) return 0;
    if (!addr32) {
        if (mod == 0) return rm == 6 ? 2 : 0;
        return mod == 1 ? 1 : 2;
    }
    // With 32-bit addressing, rm 4 means a SIB byte follows. ModRM 44h (mod 1, rm 4) gives 1 for
    // the SIB plus 1 for the displacement, so 2. With mod 0 and a SIB base of 5 there is no base
    // register but a 32-bit displacement, so 5.
    int extra = 0;
    if (rm == 4) {
        const int sib = byte(i + 1);
        if (sib < 0) return -1;
        extra = 1;
        if (mod == 0 && (sib & 7) == 5) return extra + 4;
    }
    if (mod == 0) return extra + (rm == 5 ? 4 : 0);
    return extra + (mod == 1 ? 1 : 4);
}

// Only the bytes that decide the length are read; immediates and displacements are counted, not
// fetched. In 16-bit code 66h B8h sets op32, so iz is 4 and the length is 2 + 4 = 6.
Insn decode(const std::function<int(uint32_t)>& byte, uint32_t at, bool code32) {
    Insn out;
    bool op32 = code32, addr32 = code32;
    uint32_t i = at;
    int op = -1;
    for (int n = 0; n < kMaxLength; ++n, ++i) {
        op = byte(i);
        if (op < 0) return out;
        if (op == 0x66) {
            // A size prefix selects the opposite of the segment's default rather than toggling, so
            // repeating it changes nothing.
            op32 = !code32;
        } else if (op == 0x67) {
            addr32 = !code32;
        } else if (op != 0x26 && op != 0x2E && op != 0x36 && op != 0x3E && op != 0x64 &&
                   op != 0x65 && op != 0xF0 && op != 0xF2 && op != 0xF3) {
            break;
        }
        // Cleared so that running out of the loop on prefixes alone is not mistaken for an opcode.
        op = -1;
    }
    if (op < 0) return out;  // prefixes only: the CPU faults
    ++i;
    const int iz = op32 ? 4 : 2;
    bool modrm = false;
    int imm = 0;
    // Only records what follows. The ModRM byte is consumed after the opcode chain, so branches
    // that peek at byte(i) still find it there.
    auto with_modrm = [&](int immediate) {
        modrm = true;
        imm = immediate;
    };
    if (op == 0x0F) {
        const int op2 = byte(i++);
        if (op2 < 0) return out;
        if (op2 == 0x38) {
            if (byte(i++) < 0) return out;
            with_modrm(0);
        } else if (op2 == 0x3A) {
            if (byte(i++) < 0) return out;
            with_modrm(1);
        } else if ((op2 >= 0x80 && op2 <= 0x8F)) {
            imm = iz;
            // A conditional jump ends the run too, whether or not it is taken.
            out.ends = true;
        } else if (op2 <= 0x03 || op2 == 0x0D || (op2 >= 0x10 && op2 <= 0x2F) ||
                   (op2 >= 0x40 && op2 <= 0x6F) || (op2 >= 0x74 && op2 <= 0x76) ||
                   (op2 >= 0x78 && op2 <= 0x7F) || (op2 >= 0x90 && op2 <= 0x9F) || op2 == 0xA3 ||
                   op2 == 0xA5 || op2 == 0xAB || op2 == 0xAD || op2 == 0xAE || op2 == 0xAF ||
                   (op2 >= 0xB0 && op2 <= 0xB7) || (op2 >= 0xBB && op2 <= 0xC1) || op2 == 0xC3 ||
                   op2 == 0xC7 || (op2 >= 0xD0 && op2 <= 0xFE)) {
            with_modrm(0);
        } else if ((op2 >= 0x70 && op2 <= 0x73) || op2 == 0xA4 || op2 == 0xAC || op2 == 0xBA ||
                   op2 == 0xC2 || (op2 >= 0xC4 && op2 <= 0xC6)) {
            with_modrm(1);
        } else if ((op2 >= 0x05 && op2 <= 0x09) || (op2 >= 0x30 && op2 <= 0x37) || op2 == 0x77 ||
                   op2 == 0xA0 || op2 == 0xA1 || op2 == 0xA2 || op2 == 0xA8 || op2 == 0xA9 ||
                   op2 == 0xAA || (op2 >= 0xC8 && op2 <= 0xCF)) {
            // no operand bytes
        } else {
            return out;  // UD2 and the rest: the block ends at the fault
        }
    } else if (op < 0x40) {
        if (op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E) return out;
        switch (op & 7) {
            case 0:
            case 1:
            case 2:
            case 3:
                with_modrm(0);
                break;
            case 4:
                imm = 1;
                break;
            case 5:
                imm = iz;
                break;
            default:
                break;  // push/pop of a segment, DAA and the like
        }
    } else if (op < 0x60) {
        // INC, DEC, PUSH, POP of a register
    } else if (op <= 0x61) {
    } else if (op == 0x62 || op == 0x63) {
        with_modrm(0);
    } else if (op == 0x68) {
        imm = iz;
    } else if (op == 0x69) {
        with_modrm(iz);
    } else if (op == 0x6A) {
        imm = 1;
    } else if (op == 0x6B) {
        with_modrm(1);
    } else if (op >= 0x6C && op <= 0x6F) {
    } else if (op >= 0x70 && op <= 0x7F) {
        imm = 1;
        out.ends = true;
    } else if (op == 0x80 || op == 0x82 || op == 0x83) {
        with_modrm(1);
    } else if (op == 0x81) {
        with_modrm(iz);
    } else if (op >= 0x84 && op <= 0x8F) {
        with_modrm(0);
    } else if (op >= 0x90 && op <= 0x99) {
    } else if (op == 0x9A) {
        // A far pointer is an offset of operand size plus a 16-bit selector: 4 bytes or 6.
        imm = iz + 2;
        out.ends = true;
    } else if (op >= 0x9B && op <= 0x9F) {
    } else if (op >= 0xA0 && op <= 0xA3) {
        // These moves between the accumulator and a direct address carry the address itself, so
        // its size follows the address size, not the operand size.
        imm = addr32 ? 4 : 2;
    } else if (op >= 0xA4 && op <= 0xA7) {
    } else if (op == 0xA8) {
        imm = 1;
    } else if (op == 0xA9) {
        imm = iz;
    } else if (op >= 0xAA && op <= 0xAF) {
    } else if (op >= 0xB0 && op <= 0xB7) {
        imm = 1;
    } else if (op >= 0xB8 && op <= 0xBF) {
        imm = iz;
    } else if (op == 0xC0 || op == 0xC1 || op == 0xC6) {
        with_modrm(1);
    } else if (op == 0xC2 || op == 0xCA) {
        imm = 2;
        out.ends = true;
    } else if (op == 0xC3 || op == 0xCB || op == 0xCC || op == 0xCF) {
        out.ends = true;
    } else if (op == 0xC4 || op == 0xC5) {
        // LES and LDS; in 32-bit code a register form is a VEX prefix, whose
        // lengths are not followed here.
        const int m = byte(i);
        if (m < 0 || (code32 && (m >> 6) == 3)) return out;
        with_modrm(0);
    } else if (op == 0xC7) {
        with_modrm(iz);
    } else if (op == 0xC8) {
        // ENTER takes a 16-bit frame size and an 8-bit nesting level.
        imm = 3;
    } else if (op == 0xC9 || op == 0xCE) {
    } else if (op == 0xCD) {
        imm = 1;
        out.ends = true;
    } else if (op >= 0xD0 && op <= 0xD3) {
        with_modrm(0);
    } else if (op == 0xD4 || op == 0xD5) {
        imm = 1;
    } else if (op == 0xD6 || op == 0xD7) {
    } else if (op >= 0xD8 && op <= 0xDF) {
        with_modrm(0);
    } else if (op >= 0xE0 && op <= 0xE3) {
        imm = 1;
        out.ends = true;
    } else if (op >= 0xE4 && op <= 0xE7) {
        imm = 1;
    } else if (op == 0xE8 || op == 0xE9) {
        imm = iz;
        out.ends = true;
    } else if (op == 0xEA) {
        imm = iz + 2;
        out.ends = true;
    } else if (op == 0xEB) {
        imm = 1;
        out.ends = true;
    } else if (op >= 0xEC && op <= 0xEF) {
    } else if (op == 0xF1 || op == 0xF4) {
        out.ends = true;
    } else if (op == 0xF5 || (op >= 0xF8 && op <= 0xFD)) {
    } else if (op == 0xF6 || op == 0xF7) {
        const int m = byte(i);
        if (m < 0) return out;
        // In this group only reg 0 and 1 (TEST) carry an immediate; NOT, NEG, MUL and DIV have
        // none, so the length depends on the ModRM byte.
        const bool test = ((m >> 3) & 7) < 2;
        with_modrm(test ? (op == 0xF6 ? 1 : iz) : 0);
    } else if (op == 0xFE) {
        with_modrm(0);
    } else if (op == 0xFF) {
        const int m = byte(i);
        if (m < 0) return out;
        const int reg = (m >> 3) & 7;
        if ((m >> 6) == 3 && (reg == 3 || reg == 5)) {
            out.bad = true;
            out.length = 2;
            return out;
        }
        // Reg 2 to 5 are the indirect calls and jumps; INC, DEC and PUSH let the run go on.
        if (reg >= 2 && reg <= 5) out.ends = true;
        if (reg == 7) return out;  // not an instruction
        with_modrm(0);
    } else {
        return out;
    }
    if (modrm) {
        const int extra = modrm_extra(byte, i, addr32);
        if (extra < 0) return out;
        // For C7h 06h in 16-bit code, i is 1 here and extra is 2, giving 4; the 2-byte immediate
        // then makes the length 6.
        i += 1 + uint32_t(extra);
    }
    i += uint32_t(imm);
    const uint32_t length = i - at;
    // A fresh Insn is returned so that an ends flag set above is dropped as well.
    if (length > kMaxLength) return Insn{};  // the CPU faults on it
    out.length = int(length);
    return out;
}

}  // namespace

RunLook look_at_run(const std::function<int(uint32_t)>& byte, bool code32) {
    RunLook look;
    bool unreadable = false;
    // Every read goes through here, so that a stop for want of bytes is told
    // from one at an opcode that is not known.
    const std::function<int(uint32_t)> read = [&](uint32_t i) {
        const int v = byte(i);
        if (v < 0) unreadable = true;
        return v;
    };
    uint32_t at = 0;
    for (int n = 0; n < kMaxInstructions && at < kMaxBytes; ++n) {
        const Insn insn = decode(read, at, code32);
        if (insn.bad) {
            // The offset is that of the instruction's first byte, prefixes included. After B8h 01h
            // 00h in 16-bit code, an FFh DBh is reported at 3.
            look.untranslatable = long(at);
            return look;
        }
        if (insn.length == 0) {
            // Here n counts the instructions already measured in full. An unknown opcode also
            // gives length 0 but leaves unreadable false, so the field stays -1.
            if (unreadable) look.before_unreadable = n;
            return look;
        }
        if (insn.ends) return look;
        at += uint32_t(insn.length);
    }
    return look;
}

}  // namespace pc::cpu
