#include "pc/dos/mcb.h"

#include <cstring>

namespace pc::mcb {

namespace {

using cpu::linear;

struct Block {
    cpu::Memory* memp;
    uint16_t at;  // the MCB's segment
    uint8_t kind() const { return memp->read8(linear(at, 0)); }
    bool last() const { return kind() == 'Z'; }
    bool valid() const { return kind() == 'M' || kind() == 'Z'; }
    uint16_t owner() const { return memp->read16(linear(at, 1)); }
    uint16_t size() const { return memp->read16(linear(at, 3)); }
    void set(uint8_t k, uint16_t owner, uint16_t size) {
        memp->write8(linear(at, 0), k);
        memp->write16(linear(at, 1), owner);
        memp->write16(linear(at, 3), size);
    }
    uint16_t next() const { return uint16_t(at + size() + 1); }
    // A block that is followed by another must end below the 1 MB wrap:
    // every next block lies above the one before, so a chain that comes
    // round to an earlier block (a size of FFFFh names the block itself)
    // is a destroyed one.
    bool next_in_memory() const { return uint32_t(at) + size() + 1 <= 0xFFFF; }
};

// Joins free blocks that follow each other. False on a broken chain.
bool merge(cpu::Memory& mem, uint16_t first) {
    Block b{&mem, first};
    // Each step joins two blocks or moves on to the next (higher) one.
    for (int guard = 0; guard < 0x20000; ++guard) {
        if (!b.valid()) return false;
        if (b.last()) return true;
        if (!b.next_in_memory()) return false;
        Block n{&mem, b.next()};
        if (!n.valid()) return false;
        if (b.owner() == 0 && n.owner() == 0) {
            b.set(n.kind(), 0, uint16_t(b.size() + n.size() + 1));
        } else {
            b = n;
        }
    }
    return false;
}

// Calls f(block) for each MCB; stops when f returns true. False on a broken chain.
template <class F>
bool walk(cpu::Memory& mem, uint16_t first, F f) {
    Block b{&mem, first};
    for (int guard = 0; guard < 0x10000; ++guard) {
        if (!b.valid()) return false;
        if (f(b)) return true;
        if (b.last()) return true;
        if (!b.next_in_memory()) return false;
        b = Block{&mem, b.next()};
    }
    return false;
}

// Splits `b` so that it keeps `paragraphs`; the rest becomes a free block.
void split(Block& b, uint16_t paragraphs) {
    if (b.size() <= paragraphs) return;
    // Read before the header is overwritten with 'M', because the rest must inherit a 'Z'. Ten
    // paragraphs cut to 4 leave a rest of 5, one having gone to the new header.
    const uint8_t kind = b.kind();
    const uint16_t rest = uint16_t(b.size() - paragraphs - 1);
    b.set('M', b.owner(), paragraphs);
    Block r{b.memp, b.next()};
    r.set(kind, 0, rest);
}

}  // namespace

void init(cpu::Memory& mem, uint16_t first, uint16_t end) {
    Block b{&mem, first};
    b.set('Z', 0, uint16_t(end - first - 1));
}

uint16_t largest_free(cpu::Memory& mem, uint16_t first) {
    merge(mem, first);
    uint16_t best = 0;
    walk(mem, first, [&](Block& b) {
        if (b.owner() == 0 && b.size() > best) best = b.size();
        return false;
    });
    return best;
}

Result allocate(cpu::Memory& mem, uint16_t first, uint16_t paragraphs, uint16_t owner) {
    merge(mem, first);
    Result r;
    bool found = false;
    const bool ok = walk(mem, first, [&](Block& b) {
        if (b.owner() != 0 || b.size() < paragraphs) return false;
        // A request that takes all but the MCB of the rest takes the block whole.
        if (b.size() > paragraphs) split(b, paragraphs);
        // The kind is read afresh, since the split may just have turned this block's 'Z' into 'M'.
        b.set(b.kind(), owner, b.size());
        r.seg = uint16_t(b.at + 1);
        found = true;
        return true;
    });
    if (!ok) {
        r.error = error_arena;
    } else if (!found) {
        r.error = error_memory;
        r.largest = largest_free(mem, first);
    }
    return r;
}

uint8_t release(cpu::Memory& mem, uint16_t first, uint16_t seg) {
    bool found = false;
    const bool ok = walk(mem, first, [&](Block& b) {
        if (uint16_t(b.at + 1) != seg) return false;
        b.set(b.kind(), 0, b.size());
        found = true;
        return true;
    });
    if (!ok) return error_arena;
    if (!found) return error_block;
    return merge(mem, first) ? 0 : error_arena;
}

Result resize(cpu::Memory& mem, uint16_t first, uint16_t seg, uint16_t paragraphs) {
    merge(mem, first);
    Result r;
    r.seg = seg;
    bool found = false;
    const bool ok = walk(mem, first, [&](Block& b) {
        if (uint16_t(b.at + 1) != seg) return false;
        found = true;
        if (paragraphs <= b.size()) {
            split(b, paragraphs);
            merge(mem, first);
            return true;
        }
        // Growing: only into a free block right after it.
        uint32_t room = b.size();
        if (!b.last() && b.next_in_memory()) {
            Block n{&mem, b.next()};
            if (n.valid() && n.owner() == 0) {
                room += n.size() + 1u;
                if (room >= paragraphs) {
                    b.set(n.kind(), b.owner(), uint16_t(room));
                    split(b, paragraphs);
                    return true;
                }
            }
        }
        r.error = error_memory;
        r.largest = uint16_t(room);
        return true;
    });
    if (!ok)
        r.error = error_arena;
    else if (!found)
        r.error = error_block;
    return r;
}

bool release_owned(cpu::Memory& mem, uint16_t first, uint16_t owner) {
    const bool whole = walk(mem, first, [&](Block& b) {
        if (b.owner() == owner) b.set(b.kind(), 0, b.size());
        return false;
    });
    return merge(mem, first) && whole;
}

void set_owner(cpu::Memory& mem, uint16_t seg, uint16_t owner) {
    mem.write16(linear(uint16_t(seg - 1), 1), owner);
}

void set_name(cpu::Memory& mem, uint16_t seg, const char* name8) {
    char name[8] = {};
    // A name of eight characters fills the field without a terminator; strncpy pads a shorter one
    // with zeros.
    std::strncpy(name, name8, 8);
    mem.write(linear(uint16_t(seg - 1), 8), name, 8);
}

uint16_t size_of(cpu::Memory& mem, uint16_t seg) {
    return mem.read16(linear(uint16_t(seg - 1), 3));
}

}  // namespace pc::mcb
