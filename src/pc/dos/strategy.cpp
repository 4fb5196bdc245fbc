/*
 * Interprets a driver's strategy routine straight from emulated memory. From call.ip it accepts
 * CS-prefixed stores of BX or ES to a direct address, until a near or far return yields the empty
 * string. Anything else ends the run with a message, and stores already made stay in memory.
 */
#include "pc/dos/strategy.h"

#include <cstdio>

#include "pc/bus/bus.h"

namespace pc {

namespace {

namespace op {
constexpr uint8_t cs_prefix = 0x2E;
constexpr uint8_t mov_rm16_r16 = 0x89;     // mov r/m16, r16
constexpr uint8_t mov_rm16_sreg = 0x8C;    // mov r/m16, sreg
constexpr uint8_t modrm_disp16_bx = 0x1E;  // mod 00, reg BX, r/m direct address
constexpr uint8_t modrm_disp16_es = 0x06;  // mod 00, reg ES, r/m direct address
constexpr uint8_t retf = 0xCB;
constexpr uint8_t ret = 0xC3;
}  // namespace op

constexpr int max_instructions = 64;

std::string unsupported(uint16_t ip, uint8_t byte) {
    char text[80];
    std::snprintf(text, sizeof text, "unsupported strategy routine (byte %02Xh at %04Xh)", byte,
                  ip);
    return text;
}

}  // namespace

std::string run_strategy(Bus& bus, const StrategyCall& call) {
    uint16_t ip = call.ip;
    auto fetch = [&](uint16_t off) { return bus.read(Bus::physical(call.cs, off)); };
    auto store = [&](uint16_t off, uint16_t v) {
        bus.write(Bus::physical(call.cs, off), uint8_t(v & 0xFF));
        // The offset wraps within the segment: a word at FFFFh has its high byte at 0000h.
        bus.write(Bus::physical(call.cs, uint16_t(off + 1)), uint8_t(v >> 8));
    };
    for (int n = 0; n < max_instructions; ++n) {
        if (ip >= call.code_end) return "strategy routine runs past the driver image";
        const uint8_t b0 = fetch(ip);
        if (b0 == op::retf || b0 == op::ret) return "";
        // A store takes five bytes: prefix, opcode, ModRM and address. The 32-bit sum cannot wrap,
        // so this check also keeps the later step of ip within 16 bits.
        if (b0 != op::cs_prefix || uint32_t(ip) + 5 > call.code_end) {
            return unsupported(ip, b0);
        }
        const uint8_t opcode = fetch(uint16_t(ip + 1));
        const uint8_t modrm = fetch(uint16_t(ip + 2));
        // Low byte first: 12h, 00h gives 0012h.
        const uint16_t target = uint16_t(fetch(uint16_t(ip + 3)) | fetch(uint16_t(ip + 4)) << 8);
        if (opcode == op::mov_rm16_r16 && modrm == op::modrm_disp16_bx) {
            store(target, call.bx);
        } else if (opcode == op::mov_rm16_sreg && modrm == op::modrm_disp16_es) {
            store(target, call.es);
        } else {
            return unsupported(uint16_t(ip + 1), opcode);
        }
        ip = uint16_t(ip + 5);
    }
    return "strategy routine does not return";
}

}  // namespace pc
