// The state of one enabler run: the build it is, the run settings, the
// register image and the values kept for putting a socket back. Everything is
// a fixed buffer; a run starts from these defaults every time.
#pragma once

#include <cstdint>

#include "enabler/platform.h"

namespace vxpoint {

// What tells the two builds apart.
struct Build {
    const char* title;
    bool id_table;                // five accepted texts; otherwise only the adapter's own
    bool blank_before_rejection;  // " ERROR: The PC Card in socket ..."
    bool final_pause;             // 2 s before returning
};
extern const Build BUILD_VXPOINT;   // Rev:638
extern const Build BUILD_VXPOINT2;  // Rev:616, the earlier build

// Socket controller registers, relative to the socket.
namespace reg {
constexpr uint8_t STATUS = 0x01;      // interface status
constexpr uint8_t POWER = 0x02;       // power and reset control
constexpr uint8_t INTCTL = 0x03;      // interrupt and general control
constexpr uint8_t CSTSCHG = 0x04;     // card status change
constexpr uint8_t STSCHG_INT = 0x05;  // card status change interrupt configuration
constexpr uint8_t WIN_ENABLE = 0x06;  // address window enable
constexpr uint8_t IO_CONTROL = 0x07;
constexpr uint8_t IO0_START = 0x08, IO0_STOP = 0x0A;
constexpr uint8_t IO1_START = 0x0C, IO1_STOP = 0x0E;
constexpr uint8_t IO_SAVE_LAST = 0x0B;  // 06h-0Bh are kept while a card is identified
constexpr uint8_t MEM0_START = 0x10, MEM0_STOP = 0x12, MEM0_OFFSET = 0x14;
constexpr uint8_t CD_GEN_CONTROL = 0x16;
constexpr uint8_t GLOBAL_CONTROL = 0x1E;
constexpr uint8_t LAST_IMAGE_REG = 0x39;  // 3Ah-3Fh belong to the Cirrus table

constexpr uint8_t CARD_DETECT = 0x0C;  // both card-detect bits of STATUS
constexpr uint8_t POWER_UP = 0xF0;     // outputs and VCC on
constexpr uint8_t RESET_OFF = 0x40;    // INTCTL: card reset released
constexpr uint8_t WIN_CIS = 0xE1;      // I/O windows 1 and 0, bit 5, memory window 0
constexpr uint8_t WIN_MEM0 = 0x01;
constexpr uint8_t WIN_P = 0x61;  // /P: I/O window 0, bit 5, memory window 0
}  // namespace reg

// The card's configuration registers, at even offsets of the window.
constexpr uint16_t CONFIG_REG_BASE = 0x200;

constexpr int TEXT_LEN = 128;  // settings lines, file name, identification text
constexpr int SOCKET_REGS = 0x40;
constexpr int COREGS = 5;

// The result handed to the frame: the driver status (without the done bit)
// and, in its low byte, the exit code.
constexpr uint16_t RESULT_OK = 0x0000;
constexpr uint16_t RESULT_FAILED = 0x800C;  // error, "general failure"

// Register image pair: value at 2r, set flag at 2r + 1.
inline uint8_t& reg_value(uint8_t* allregs, int r) { return allregs[2 * r]; }
inline uint8_t& reg_flag(uint8_t* allregs, int r) { return allregs[2 * r + 1]; }

struct Run {
    Run(Platform& p, const Build& b) : io(p), build(b) {}

    Platform& io;
    const Build& build;
    signed char Driver_Flag = 0;

    // Run settings.
    char socket = 'S';
    uint16_t soff = 0x00;
    uint16_t saddr = 0x3E0;
    uint8_t memstart = 0xD0;
    uint16_t idebase = 0;
    uint16_t info = 0;
    uint8_t memoff = 1;
    uint8_t wfk = 0;
    uint8_t emerge = 0;
    uint8_t end = 0;
    char fname[TEXT_LEN] = {};

    uint8_t allregs[2 * SOCKET_REGS] = {};
    uint8_t coregs[2 * COREGS] = {0x41, 1, 0x00, 1, 0x01, 1, 0x00, 1, 0x0C, 1};

    // Kept for putting a socket back.
    uint8_t ensave1 = 0, ensave2 = 0;
    uint8_t iosafe[8] = {};
    uint8_t winsafe[8] = {};
    uint8_t win_enable_before = 0;  // register 06h just before the window was opened
    bool win_kept = false;          // winsafe holds values of socket win_soff
    uint16_t win_soff = 0;
    uint8_t sockets_left = 0;
    uint8_t major = 0, minor = 0;

    // The card's attribute memory as the register image maps it.
    uint16_t cis_segment() const { return uint16_t(allregs[2 * reg::MEM0_START] * 0x100); }
};

}  // namespace vxpoint
