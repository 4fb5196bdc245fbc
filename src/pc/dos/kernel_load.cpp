// Placing a program in memory as DOS does: environment block, PSP with the
// command tail and two FCBs, the COM or EXE image with its relocations.
#include <algorithm>
#include <cstring>

#include "pc/dos/images.h"
#include "pc/dos/kernel.h"
#include "pc/dos/mcb.h"
#include "pc/dos/paths.h"

namespace pc {

using cpu::linear;
using cpu::Regs;

namespace {

constexpr uint8_t error_format = 11;
constexpr uint16_t psp_paragraphs = 0x10;

// Little-endian word at byte `at` of the file; an offset that runs past the end gives 0 instead of
// reading outside the vector.
uint16_t word(const std::vector<uint8_t>& f, size_t at) {
    return at + 1 < f.size() ? uint16_t(f[at] | f[at + 1] << 8) : 0;
}

// One FCB from the start of `text`: drive, name and extension, blank filled;
// the drive byte is 0 (default) or the drive number.
void parse_fcb(cpu::Memory& mem, uint32_t at, std::string& text) {
    uint8_t fcb[16] = {};
    std::memset(fcb + 1, ' ', 11);
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) i = text.size();
    if (i + 1 < text.size() && text[i + 1] == ':' && std::isalpha(uint8_t(text[i]))) {
        fcb[0] = uint8_t(std::toupper(uint8_t(text[i])) - 'A' + 1);
        i += 2;
    }
    auto field = [&](int from, int len) {
        int n = 0;
        while (i < text.size() && n < len) {
            char ch = text[i];
            if (ch == '.' || ch == ' ' || ch == '\t' || ch == '/' || ch == '\\' || ch == '\r')
                break;
            fcb[from + n++] = uint8_t(ch == '*' ? '?' : std::toupper(uint8_t(ch)));
            if (ch == '*') {
                while (n < len) fcb[from + n++] = '?';
            }
            ++i;
        }
        // Characters beyond the field's length are dropped, so "LONGFILENAME.TXT" gives LONGFILE
        // and TXT; stopping at the dot lets the extension still be found.
        while (i < text.size() && text[i] != '.' && text[i] != ' ' && text[i] != '\t' &&
               text[i] != '\r')
            ++i;
    };
    field(1, 8);
    if (i < text.size() && text[i] == '.') {
        ++i;
        field(9, 3);
    }
    // Exactly 16 bytes go out, so the FCB at 5Ch ends just before the one at 6Ch, and that one
    // ends before the command tail at 80h.
    mem.write(at, fcb, sizeof fcb);
    text = text.substr(std::min(i, text.size()));
}

}  // namespace

std::vector<uint8_t> Kernel::env_block(const std::vector<std::string>& env) const {
    std::vector<uint8_t> b;
    for (const auto& e : env) {
        b.insert(b.end(), e.begin(), e.end());
        b.push_back(0);
    }
    // An empty environment is two zero bytes; otherwise the one below closes the list after the
    // last string's own zero.
    if (b.empty()) b.push_back(0);
    b.push_back(0);
    return b;
}

std::vector<uint8_t> Kernel::env_block_at(uint16_t seg) const {
    std::vector<uint8_t> b;
    auto& mem = const_cast<cpu::BusMemory&>(mem_);
    // Stops at the empty string that ends the list, or after 32 KB when there is no such end.
    for (uint32_t i = 0; i < 0x8000; ++i) {
        uint8_t c = mem.read8(linear(seg, 0) + i);
        b.push_back(c);
        if (c == 0 && (b.size() == 1 || b[b.size() - 2] == 0)) break;
    }
    if (b.size() == 1) b.push_back(0);
    return b;
}

// Checks the format before taking any memory, then allocates the environment and the program
// block, fills the PSP, copies the image and sets the entry registers. A failure leaves `error`
// set and no block allocated.
Kernel::Loaded Kernel::load(const std::string& path, const std::vector<uint8_t>& file,
                            const std::vector<uint8_t>& tail, const std::vector<uint8_t>& env,
                            uint16_t parent_psp) {
    ensure_arena();
    Loaded l;
    const bool exe = is_mz(file);
    std::optional<ExeHeader> h;
    if (exe) {
        h = exe_header(file);
        if (!h) {
            l.error = error_format;
            return l;
        }
    } else if (file.size() > 0xFF00 - 2) {
        l.error = error_format;  // a COM image must fit in its segment with a stack
        return l;
    }

    // Environment: the strings, a word 1, the program's path.
    std::vector<uint8_t> e = env;
    // `env` must already end with its empty string, as env_block makes it, because the word and
    // the path follow directly.
    e.push_back(1);
    e.push_back(0);
    e.insert(e.end(), path.begin(), path.end());
    e.push_back(0);
    auto env_seg = mcb::allocate(mem_, arena_first_, uint16_t((e.size() + 15) / 16), parent_psp);
    if (env_seg.error) {
        l.error = mcb::error_memory;
        return l;
    }

    const uint32_t image_bytes = exe ? h->image_size : uint32_t(file.size());
    // Sizes are in paragraphs, rounded up. An EXE image of 1000 bytes takes 63; with the PSP's 16
    // and a min_extra of 32, `need` is 111. A max_extra of FFFFh caps `want` at FFFFh, which in
    // effect asks for the largest free block.
    const uint32_t image_paras = (image_bytes + 15) / 16;
    uint32_t need = psp_paragraphs + image_paras;
    uint32_t want = 0xFFFF;
    if (exe) {
        need += h->min_extra;
        want = std::min<uint32_t>(0xFFFF, psp_paragraphs + image_paras + h->max_extra);
    } else {
        need += 0x10;  // a little stack at least
    }
    // Measured after the environment is allocated, so that block is no longer counted as free.
    const uint16_t largest = mcb::largest_free(mem_, arena_first_);
    if (need > largest) {
        mcb::release(mem_, arena_first_, env_seg.seg);
        l.error = mcb::error_memory;
        return l;
    }
    const uint16_t size = uint16_t(std::min<uint32_t>(want, largest));
    auto block = mcb::allocate(mem_, arena_first_, size, 0);
    if (block.error) {
        mcb::release(mem_, arena_first_, env_seg.seg);
        l.error = mcb::error_memory;
        return l;
    }
    const uint16_t psp = block.seg;
    // The block was allocated with owner 0, which still marks it as free, because its segment, and
    // so the PSP, was not known before. No other allocation may come before this call. The
    // environment passes from the parent to the new program here too.
    mcb::set_owner(mem_, psp, psp);
    mcb::set_owner(mem_, env_seg.seg, psp);
    mem_.write(linear(env_seg.seg, 0), e.data(), e.size());
    // "C:\VX\FILE.EXE" becomes "FILE"; without a separator, npos + 1 wraps to 0 and the whole path
    // is kept.
    std::string name = path.substr(path.find_last_of("\\:") + 1);
    name = name.substr(0, name.find('.'));
    mcb::set_name(mem_, psp, dospath::upper(name).c_str());

    // The PSP.
    for (uint16_t i = 0; i < 0x100; ++i) mem_.write8(linear(psp, i), 0);
    mem_.write16(linear(psp, 0x00), 0x20CD);  // int 20h
    // The first segment past the block, from which a program learns how much memory it has.
    mem_.write16(linear(psp, 0x02), uint16_t(psp + size));
    for (int v = 0; v < 3; ++v)  // terminate, Ctrl-Break and critical-error vectors
        mem_.write32(linear(psp, uint16_t(0x0A + 4 * v)), mem_.read32(uint32_t(0x22 + v) * 4));
    mem_.write16(linear(psp, 0x16), parent_psp);
    // The handle table: 20 entries, FFh meaning closed. The count at 32h and the far pointer at
    // 34h describe this same table.
    for (int i = 0; i < 20; ++i) mem_.write8(linear(psp, uint16_t(0x18 + i)), 0xFF);
    mem_.write16(linear(psp, 0x2C), env_seg.seg);
    mem_.write16(linear(psp, 0x32), 20);
    mem_.write16(linear(psp, 0x34), 0x18);
    mem_.write16(linear(psp, 0x36), psp);
    const uint8_t call[] = {0xCD, 0x21, 0xCB};  // int 21h; retf
    mem_.write(linear(psp, 0x50), call, sizeof call);
    std::string text(tail.begin(), tail.end());
    parse_fcb(mem_, linear(psp, 0x5C), text);
    parse_fcb(mem_, linear(psp, 0x6C), text);
    // The count leaves out the closing carriage return: a tail of 5 bytes stores 5 and puts the
    // return at 86h.
    mem_.write8(linear(psp, 0x80), uint8_t(tail.size()));
    mem_.write(linear(psp, 0x81), tail.data(), tail.size());
    mem_.write8(linear(psp, uint16_t(0x81 + tail.size())), 0x0D);

    Regs& r = l.entry;
    r = Regs{};
    // Interrupts enabled, plus bit 1, which is always set on x86.
    r.eflags = 0x0202;
    r.ds = r.es = psp;
    if (!exe) {
        mem_.write(linear(psp, 0x100), file.data(), file.size());
        r.cs = r.ss = psp;
        r.eip = 0x100;
        const uint32_t top = std::min<uint32_t>(0x10000, uint32_t(size) * 16);
        // The stack starts at the end of the segment or of the block, whichever is lower: FFFEh
        // with 64 KB or more, 11FEh with 120h paragraphs.
        r.esp = top - 2;
        mem_.write16(linear(psp, uint16_t(r.esp)), 0);  // a RET ends through int 20h
    } else {
        const uint16_t start = uint16_t(psp + psp_paragraphs);
        mem_.write(linear(start, 0), file.data() + h->image_start, h->image_size);
        for (uint16_t i = 0; i < h->relocations; ++i) {
            const size_t at = h->reloc_table + size_t(i) * 4;
            // An entry holds an offset, then a segment relative to the image. With the image at
            // 1010h, entry 0005:0002 names the word at 1015:0002, and a 0003h there becomes 1013h.
            const uint32_t where = linear(uint16_t(word(file, at + 2) + start), word(file, at));
            mem_.write16(where, uint16_t(mem_.read16(where) + start));
        }
        r.cs = uint16_t(h->cs + start);
        r.eip = h->ip;
        r.ss = uint16_t(h->ss + start);
        r.esp = h->sp;
    }
    r.edx = psp;
    l.psp = psp;
    return l;
}

// Unlike load, this allocates nothing and builds no PSP: the caller must provide the memory at
// `seg`. A file without an EXE signature is copied as it is.
uint8_t Kernel::load_overlay(const std::vector<uint8_t>& file, uint16_t seg, uint16_t reloc) {
    if (!is_mz(file)) {
        mem_.write(linear(seg, 0), file.data(), std::min<size_t>(file.size(), 0xA0000));
        return 0;
    }
    auto h = exe_header(file);
    if (!h) return error_format;
    mem_.write(linear(seg, 0), file.data() + h->image_start, h->image_size);
    for (uint16_t i = 0; i < h->relocations; ++i) {
        const size_t at = h->reloc_table + size_t(i) * 4;
        const uint32_t where = linear(uint16_t(word(file, at + 2) + seg), word(file, at));
        // `seg` says where the image lies and `reloc` what is added to its segment words, so the
        // two may differ.
        mem_.write16(where, uint16_t(mem_.read16(where) + reloc));
    }
    return 0;
}

}  // namespace pc
