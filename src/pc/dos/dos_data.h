// DOS's own data in low memory (segment 0070h, below every driver): what the
// driver loader hands to drivers and what programs may look at through int
// 21h 52h. Offsets are in bytes from the segment.
#pragma once

#include <cstdint>

namespace pc::dos_data {

constexpr uint16_t segment = 0x0070;
constexpr uint16_t free_seg_word = 0x0000;     // first paragraph above the boot drivers (0: none)
constexpr uint16_t request = 0x0010;           // the request header of a driver call
constexpr uint16_t lists = 0x0040;             // what int 21h 52h points at
constexpr uint16_t first_mcb = lists - 2;      // its word before: the arena's first MCB
constexpr uint16_t nul_device = lists + 0x22;  // the NUL device header, head of the chain
constexpr uint16_t line = 0x0080;              // the DEVICE line the INIT request points to
constexpr uint16_t line_max = 1024;            // ends below the kernel's stack at 00C0h
constexpr uint16_t block_device = line + line_max;  // the header int 24h names (BP:SI), 18 bytes

}  // namespace pc::dos_data
