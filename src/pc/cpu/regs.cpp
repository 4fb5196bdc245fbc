/*
 * Default block and string access built on the virtual read8 and write8, so an implementation's
 * routing applies to each byte, plus the zeroed heap buffer behind PlainMemory.
 */
#include "pc/cpu/regs.h"

#include <cstdlib>
#include <cstring>

namespace pc::cpu {

void Memory::read(uint32_t addr, void* dst, size_t n) {
    auto* d = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i) d[i] = read8(addr + uint32_t(i));
}

void Memory::write(uint32_t addr, const void* src, size_t n) {
    const auto* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < n; ++i) write8(addr + uint32_t(i), s[i]);
}

std::string Memory::read_string(uint16_t seg, uint16_t off, size_t max) {
    std::string s;
    for (size_t i = 0; i < max; ++i) {
        // The offset wraps within the segment: after seg:FFFF comes seg:0000, not the next 64 KB.
        uint8_t c = read8(linear(seg, uint16_t(off + i)));
        if (c == 0) break;
        s.push_back(char(c));
    }
    return s;
}

std::string Memory::read_dollar(uint16_t seg, uint16_t off, size_t max) {
    std::string s;
    for (size_t i = 0; i < max; ++i) {
        uint8_t c = read8(linear(seg, uint16_t(off + i)));
        // The '$' is left out of the result; without one, reading ends after `max` bytes, by
        // default one full pass over the segment.
        if (c == '$') break;
        s.push_back(char(c));
    }
    return s;
}

// Page-aligned, as the CPU maps it straight.
PlainMemory::PlainMemory() : bytes_(static_cast<uint8_t*>(std::aligned_alloc(4096, SIZE))) {
    // aligned_alloc leaves the contents indeterminate.
    std::memset(bytes_, 0, SIZE);
}

PlainMemory::~PlainMemory() { std::free(bytes_); }

}  // namespace pc::cpu
