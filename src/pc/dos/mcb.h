// DOS memory blocks: the chain of memory control blocks (one paragraph before
// each block: 'M' or 'Z' for the last, the owner PSP, the size in paragraphs,
// the owner's name at 08h). Owner 0 is a free block.
#pragma once

#include <cstdint>

#include "pc/cpu/regs.h"

namespace pc::mcb {

constexpr uint8_t error_arena = 7;   // memory control blocks destroyed
constexpr uint8_t error_memory = 8;  // insufficient memory
constexpr uint8_t error_block = 9;   // invalid memory block address

// One free block from `first` (its MCB) up to `end` (exclusive).
void init(cpu::Memory& mem, uint16_t first, uint16_t end);

struct Result {
    uint16_t seg = 0;      // the block (the paragraph after its MCB)
    uint8_t error = 0;     // 0 when it worked
    uint16_t largest = 0;  // on error 8: the largest free block
};

// First fit; the block belongs to `owner`.
Result allocate(cpu::Memory& mem, uint16_t first, uint16_t paragraphs, uint16_t owner);
// The largest free block there is (to give a COM program all memory).
uint16_t largest_free(cpu::Memory& mem, uint16_t first);
uint8_t release(cpu::Memory& mem, uint16_t first, uint16_t seg);
// Grows or shrinks a block in place; on error 8 `largest` is the most it can have.
Result resize(cpu::Memory& mem, uint16_t first, uint16_t seg, uint16_t paragraphs);
// Frees every block of `owner` (the end of a process); false when the chain
// is broken (the blocks up to the break are freed).
bool release_owned(cpu::Memory& mem, uint16_t first, uint16_t owner);
void set_owner(cpu::Memory& mem, uint16_t seg, uint16_t owner);
void set_name(cpu::Memory& mem, uint16_t seg, const char* name8);
uint16_t size_of(cpu::Memory& mem, uint16_t seg);

}  // namespace pc::mcb
