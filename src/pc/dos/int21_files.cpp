// The int 21h file services: dispatch by AH and the handle tables (the JFT in
// each PSP over one system file table).
#include "pc/dos/int21_files.h"

#include <ctime>

#include "pc/bios/clock.h"
#include "pc/dos/dos.h"
#include "pc/dos/int21.h"
#include "pc/machine/machine.h"

namespace pc {

DosFileServices::DosFileServices(Machine& m, cpu::Memory& mem) : m_(m), mem_(mem) {
    // Host time less the time the machine has already run: host second 1000 with the clock at 5 s
    // gives 995, so adding the clock to it yields host time again.
    start_epoch_s_ = int64_t(std::time(nullptr)) - int64_t(m.clock().now_ns() / 1000000000);
}

// Must go before the machine's Dos: what is still open is closed as at a
// process end.
DosFileServices::~DosFileServices() {
    for (size_t i = 0; i < sft_.size(); ++i) {
        if (!sft_[i]) continue;
        // release closes a stream only at its last user, so the count is cut to one however many
        // handles still name the entry. Borrowed streams are left open here as well.
        sft_[i]->users = 1;
        release(int(i));
    }
}

bool DosFileServices::serve(cpu::Regs& r, DosProcess& p) {
    Int21 call(*this, r, p);
    uint8_t ah = r.ah();
    // 00h goes along with the console group, which answers false for it.
    if (ah <= 0x0C) return call.console();
    switch (ah) {
        case 0x0D:
        case 0x0E:
        case 0x19:
        case 0x36:
        case 0x39:
        case 0x3A:
        case 0x3B:
        case 0x47:
        case 0x56:
            return call.dirs();
        case 0x1A:
        case 0x2F:
        case 0x4E:
        case 0x4F:
            return call.find();
        case 0x2A:
        case 0x2B:
        case 0x2C:
        case 0x2D:
            return call.time();
        case 0x59:
            return call.error();
        default:
            if ((ah >= 0x3C && ah <= 0x46) || ah == 0x57 || ah == 0x5B) return call.handles();
            return false;
    }
}

// ---------------------------------------------------------------------------
// Handle tables

uint32_t DosFileServices::jft(uint16_t psp, int* size) {
    uint32_t base = cpu::linear(psp, 0);
    *size = mem_.read16(base + kJftSizeOffset);
    // The table is found through the size and far pointer in the PSP on each call, not at its
    // default place, so a table that the program has moved or enlarged is followed.
    return cpu::linear(mem_.read16(base + kJftPtrOffset + 2), mem_.read16(base + kJftPtrOffset));
}

DosFileServices::Entry* DosFileServices::entry(uint16_t psp, int h) {
    int size = 0;
    uint32_t t = jft(psp, &size);
    if (h < 0 || h >= size) return nullptr;
    uint8_t i = mem_.read8(t + uint32_t(h));
    // The byte comes from the program's memory and may hold any value, so an index past the table,
    // or one of an emptied slot, reads as no handle.
    if (i == kUnused || i >= sft_.size()) return nullptr;
    return sft_[i].get();
}

int DosFileServices::add_entry(std::unique_ptr<Entry> e) {
    e->users = 1;
    for (size_t i = 0; i < sft_.size(); ++i) {
        if (!sft_[i]) {
            sft_[i] = std::move(e);
            return int(i);
        }
    }
    // An index must fit a JFT byte and FFh means unused, so the table stops at 255 entries, 0 to
    // 254. Emptied slots are refilled first, and the other entries keep the indexes that JFTs
    // hold.
    if (sft_.size() >= kUnused) return -1;
    sft_.push_back(std::move(e));
    return int(sft_.size() - 1);
}

int DosFileServices::free_handle(uint16_t psp) {
    int size = 0;
    uint32_t t = jft(psp, &size);
    for (int h = 0; h < size; ++h) {
        if (mem_.read8(t + uint32_t(h)) == kUnused) return h;
    }
    return -1;
}

// The entry that the slot named before is not released; that is the caller's part. An index of -1
// is stored as FFh, which marks the slot unused.
void DosFileServices::set_handle(uint16_t psp, int h, int index) {
    int size = 0;
    uint32_t t = jft(psp, &size);
    if (h >= 0 && h < size) mem_.write8(t + uint32_t(h), uint8_t(index));
}

// Leaves the JFT alone: the caller clears or overwrites the slot. The last release empties the
// table entry even when closing the stream failed.
void DosFileServices::release(int index) {
    if (index < 0 || size_t(index) >= sft_.size() || !sft_[index]) return;
    Entry& e = *sft_[index];
    if (--e.users > 0) return;
    if (!e.borrowed && m_.dos().is_open(e.f)) {
        if (m_.dos().close(e.f) != 0) {
            // Only a created file has something undone to report: its old
            // contents stayed. A file written in place kept what fitted.
            if (e.created) last_error_ = uint16_t(m_.dos().last_error());
        } else if (!e.device()) {
            finish_close(e);
        }
    }
    sft_[index].reset();
}

std::unique_ptr<DosFileServices::Entry> DosFileServices::open_device(const std::string& name) {
    auto e = std::make_unique<Entry>();
    Dos& dos = m_.dos();
    dospath::Device d = dos.device_of(name);
    if (d != dospath::Device::none) e->f = dos.open(name, "r+b", nullptr);
    if (!e->f) {
        // A device this PC does not have takes what is written and gives nothing.
        e->f = dos.open_sink({}, nullptr);
        e->kind = Entry::Kind::nul;
        return e;
    }
    e->kind = d == dospath::Device::con   ? Entry::Kind::con
              : d == dospath::Device::nul ? Entry::Kind::nul
                                          : Entry::Kind::device;
    return e;
}

void DosFileServices::init_handles(uint16_t psp, dos::FILE* std_out) {
    uint32_t base = cpu::linear(psp, 0);
    // Size and pointer must be in place before the first set_handle, which finds the table through
    // them.
    mem_.write16(base + kJftSizeOffset, kJftSize);
    mem_.write16(base + kJftPtrOffset, kJftOffset);
    mem_.write16(base + kJftPtrOffset + 2, psp);
    for (int h = 0; h < kJftSize; ++h) mem_.write8(base + kJftOffset + uint32_t(h), kUnused);
    int con = add_entry(open_device("CON"));
    for (int h = 0; h < 3; ++h) set_handle(psp, h, con);
    // Three slots name this entry, while add_entry counted one. The count must be right before
    // attach releases one user: 3 becomes 2, and CON stays open for handles 0 and 2.
    sft_[con]->users = 3;
    set_handle(psp, 3, add_entry(open_device("AUX")));
    set_handle(psp, 4, add_entry(open_device("PRN")));
    if (std_out) attach(psp, 1, std_out);
}

bool DosFileServices::attach(uint16_t psp, int h, dos::FILE* f) {
    int size = 0;
    jft(psp, &size);
    if (!f || h < 0 || h >= size) return false;
    auto e = std::make_unique<Entry>();
    e->f = f;
    e->borrowed = true;
    e->kind = f->is_device() ? Entry::Kind::con : Entry::Kind::file;
    // The new entry is added before the old one is released, so a full table leaves the handle as
    // it was.
    int index = add_entry(std::move(e));
    if (index < 0) return false;
    int old_size = 0;
    uint8_t old = mem_.read8(jft(psp, &old_size) + uint32_t(h));
    if (old != kUnused) release(old);
    set_handle(psp, h, index);
    return true;
}

dos::FILE* DosFileServices::stream_of(uint16_t psp, int h) {
    Entry* e = entry(psp, h);
    return e ? e->f : nullptr;
}

void DosFileServices::inherit_handles(uint16_t parent_psp, uint16_t child_psp) {
    uint32_t base = cpu::linear(child_psp, 0);
    mem_.write16(base + kJftSizeOffset, kJftSize);
    mem_.write16(base + kJftPtrOffset, kJftOffset);
    mem_.write16(base + kJftPtrOffset + 2, child_psp);
    int parent_size = 0;
    uint32_t from = jft(parent_psp, &parent_size);
    for (int h = 0; h < kJftSize; ++h) {
        uint8_t i = h < parent_size ? mem_.read8(from + uint32_t(h)) : kUnused;
        // Slots past the parent's table, stale indexes and entries marked no_inherit come out
        // unused. A parent's handles from 20 up are not passed on.
        if (i != kUnused && (i >= sft_.size() || !sft_[i] || sft_[i]->no_inherit)) i = kUnused;
        if (i != kUnused) ++sft_[i]->users;
        mem_.write8(base + kJftOffset + uint32_t(h), i);
    }
}

void DosFileServices::close_handles(uint16_t psp) {
    int size = 0;
    uint32_t t = jft(psp, &size);
    for (int h = 0; h < size; ++h) {
        uint8_t i = mem_.read8(t + uint32_t(h));
        if (i == kUnused) continue;
        mem_.write8(t + uint32_t(h), kUnused);
        // Entries shared with another process survive: CON with 3 users rises to 6 when a child
        // inherits handles 0 to 2, and the child's three releases bring it back to 3.
        release(i);
    }
}

}  // namespace pc
