// The heap of the kit's DOS programs: first fit over one block between BSS and
// the stack, neighbours merged when freed. Enough for the message catalogue,
// the screen saves and the strings of a run.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dosrt/pm32/pm32.h"

extern "C" uint8_t __heap_start[], __heap_end[];

namespace {

struct Block {
    uint32_t size;  // bytes of the block, header included; a multiple of 8
    uint32_t used;
};
constexpr uint32_t HEADER = sizeof(Block);

Block* first = nullptr;
Block* low = nullptr;  // no free block lies below it, so a search starts there
uint8_t* limit = nullptr;

Block* next(Block* b) { return reinterpret_cast<Block*>(reinterpret_cast<uint8_t*>(b) + b->size); }

}  // namespace

namespace dosrt {
void heap_init() {
    auto start = (uintptr_t(__heap_start) + 7) & ~uintptr_t(7);
    first = reinterpret_cast<Block*>(start);
    limit = __heap_end;
    first->size = uint32_t((uintptr_t(limit) - start) & ~uintptr_t(7));
    first->used = 0;
    low = first;
}
}  // namespace dosrt

extern "C" void* malloc(size_t n) {
    if (n > 0x7FFFFFF0u) return nullptr;
    const uint32_t want = uint32_t((n + HEADER + 7) & ~size_t(7));
    Block* lowest_free = nullptr;
    for (Block* b = low; reinterpret_cast<uint8_t*>(b) < limit; b = next(b)) {
        if (b->used) continue;
        // Merge the free blocks that follow before judging the size.
        for (Block* n2 = next(b); reinterpret_cast<uint8_t*>(n2) < limit && !n2->used; n2 = next(b))
            b->size += n2->size;
        if (b->size < want) {
            if (!lowest_free) lowest_free = b;
            continue;
        }
        if (b->size - want >= 2 * HEADER) {
            Block* rest = reinterpret_cast<Block*>(reinterpret_cast<uint8_t*>(b) + want);
            rest->size = b->size - want;
            rest->used = 0;
            b->size = want;
        }
        b->used = 1;
        low = lowest_free ? lowest_free : next(b);
        return b + 1;
    }
    if (lowest_free) low = lowest_free;
    return nullptr;
}

extern "C" void free(void* p) {
    if (!p) return;
    Block* b = static_cast<Block*>(p) - 1;
    b->used = 0;
    if (b < low) low = b;
}

extern "C" void* calloc(size_t n, size_t size) {
    if (size && n > 0x7FFFFFF0u / size) return nullptr;
    void* p = malloc(n * size);
    if (p) memset(p, 0, n * size);
    return p;
}

extern "C" void* realloc(void* p, size_t n) {
    if (!p) return malloc(n);
    Block* b = static_cast<Block*>(p) - 1;
    if (b->size - HEADER >= n) return p;
    void* q = malloc(n);
    if (q) {
        memcpy(q, p, b->size - HEADER);
        free(p);
    }
    return q;
}

// C++ allocation: running out of memory ends the program with a message, as
// there are no exceptions to throw.
namespace {
void* must(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) pm32::fatal("Not enough memory.");
    return p;
}
}  // namespace

namespace std {
const nothrow_t nothrow{};
}

void* operator new(size_t n) { return must(n); }
void* operator new[](size_t n) { return must(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
