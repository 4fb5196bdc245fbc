#include "pc/cpu/engine.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"

namespace pc::cpu {

void check(int error, const char* what) {
    if (error != UC_ERR_OK) throw CpuFault(std::string(what) + ": " + stop_reason(error, 0));
}

namespace {

// Areas that host code writes straight into RAM, past the bus's notes.
constexpr unsigned bda_chunk = 0x400 >> 8;
constexpr unsigned video_first = 0xA0000 >> 8, video_end = 0xC0000 >> 8;

bool written_straight(unsigned c) { return c == bda_chunk || (c >= video_first && c < video_end); }

// The engines kept with one RAM buffer: one per CPU that runs at the same time
// (a nested run has its own), each free again when its Cpu ends.
struct Engines : Bus::RamUser {
    std::vector<std::unique_ptr<Engine>> all;
    std::vector<bool> busy;
};

}  // namespace

extern "C" void vx_engine_note_ram(uc_struct* uc, uint8_t* ram, uint64_t bytes)
    __attribute__((weak));
extern "C" void vx_engine_note_code_map(uc_struct* uc, const uint64_t* granules, uint64_t bytes)
    __attribute__((weak));

Engine::Engine(uint8_t* ram)
    : ram_(ram),
      shadow_(new uint8_t[ram_size_]),
      code_(ram_size_ >> shift, 0),
      fine_((fine_granules + 63) / 64, 0) {
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "CPU");
    try {
        check(uc_mem_map_ptr(uc_, 0, window_base, UC_PROT_ALL, ram), "memory");
        check(
            uc_mem_map_ptr(uc_, window_end, ram_size_ - window_end, UC_PROT_ALL, ram + window_end),
            "memory");
        install_hooks(*this);
        // Where the engine's store path is wrapped (src/engine), it may keep
        // the TLB of the RAM mapped first.
        if (vx_engine_note_ram) vx_engine_note_ram(uc_, ram, window_base);
        // ... and skip the check for self-modifying code on a store that hits
        // no granule where code ran.
        if (vx_engine_note_code_map)
            vx_engine_note_code_map(uc_, fine_.data(), uint64_t(fine_granules) << fine_shift);
        check(uc_context_alloc(uc_, &fresh_), "CPU");
        check(uc_context_save(uc_, fresh_), "CPU");
    } catch (...) {
        if (fresh_) uc_context_free(fresh_);
        uc_close(uc_);
        throw;
    }
}

Engine::~Engine() {
    if (scratch_) uc_context_free(scratch_);
    if (fresh_) uc_context_free(fresh_);
    if (uc_) uc_close(uc_);
}

void Engine::reset() { check(uc_context_restore(uc_, fresh_), "CPU"); }

namespace {

// The engine's saved context is its CPU state byte for byte. The field that
// holds the exception in flight is -1 after a reset and 0 once a divide error
// was raised; the one word that changes so and, set back to -1, makes the
// next divide error come as a divide error (not as a double fault) is it.
// Found once per process in an engine of its own; -1 when there is none.
constexpr uint16_t probe_code = 0x0100;

struct Probe {
    uint32_t last = ~0u;
    uc_context* save = nullptr;
};

void on_probe_interrupt(uc_engine* uc, uint32_t n, void* user) {
    auto* p = static_cast<Probe*>(user);
    p->last = n;
    if (p->save) uc_context_save(uc, p->save);
    uc_emu_stop(uc);
}

// Runs the probe's DIV BL (BL = 0) once; the interrupt the hook saw.
uint32_t probe_divide(uc_engine* uc, Probe& p) {
    const uint16_t zero = 0, ax = 1, sp = 0x0800;
    uc_reg_write(uc, UC_X86_REG_CS, &zero);
    uc_reg_write(uc, UC_X86_REG_SS, &zero);
    uc_reg_write(uc, UC_X86_REG_DS, &zero);
    uc_reg_write(uc, UC_X86_REG_SP, &sp);
    uc_reg_write(uc, UC_X86_REG_AX, &ax);
    uc_reg_write(uc, UC_X86_REG_BX, &zero);
    p.last = ~0u;
    uc_emu_start(uc, probe_code, probe_code + 3, 0, 0);
    return p.last;
}

int find_exception_field() {
    uc_engine* uc = nullptr;
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK) return -1;
    int found = -1;
    uc_context *fresh = nullptr, *raised = nullptr, *trial = nullptr;
    Probe p;
    uc_hook h;
    const uint8_t code[] = {0xF6, 0xF3, 0xF4};  // div bl; hlt
    if (uc_mem_map(uc, 0, 0x1000, UC_PROT_ALL) == UC_ERR_OK &&
        uc_mem_write(uc, probe_code, code, sizeof code) == UC_ERR_OK &&
        uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(on_probe_interrupt), &p, 1, 0) ==
            UC_ERR_OK &&
        uc_context_alloc(uc, &fresh) == UC_ERR_OK && uc_context_alloc(uc, &raised) == UC_ERR_OK &&
        uc_context_alloc(uc, &trial) == UC_ERR_OK && uc_context_save(uc, fresh) == UC_ERR_OK) {
        p.save = raised;
        const size_t size = uc_context_size(uc);
        if (probe_divide(uc, p) == 0) {
            p.save = nullptr;
            const auto* a = reinterpret_cast<const uint8_t*>(fresh);
            const auto* b = reinterpret_cast<const uint8_t*>(raised);
            auto* t = reinterpret_cast<uint8_t*>(trial);
            std::vector<size_t> candidates;
            for (size_t at = 0; at + 4 <= size; at += 4) {
                int32_t before, after;
                std::memcpy(&before, a + at, 4);
                std::memcpy(&after, b + at, 4);
                if (before == -1 && after == 0) candidates.push_back(at);
            }
            for (size_t at : candidates) {
                if (candidates.size() > 8) break;
                std::memcpy(t, b, size);
                const int32_t none = -1;
                std::memcpy(t + at, &none, 4);
                if (uc_context_restore(uc, trial) != UC_ERR_OK) break;
                // Twice: the first must not leave a mark that the second sees.
                if (probe_divide(uc, p) == 0) {
                    if (uc_context_save(uc, trial) != UC_ERR_OK) break;
                    std::memcpy(t + at, &none, 4);
                    uc_context_restore(uc, trial);
                    if (probe_divide(uc, p) == 0) {
                        found = int(at);
                        break;
                    }
                }
            }
        }
    }
    if (trial) uc_context_free(trial);
    if (raised) uc_context_free(raised);
    if (fresh) uc_context_free(fresh);
    uc_close(uc);
    return found;
}

}  // namespace

bool Engine::forget_exception() {
    static const int field = find_exception_field();
    if (field < 0) return false;
    if (!scratch_ && uc_context_alloc(uc_, &scratch_) != UC_ERR_OK) return false;
    if (uc_context_save(uc_, scratch_) != UC_ERR_OK) return false;
    const int32_t none = -1;
    std::memcpy(reinterpret_cast<uint8_t*>(scratch_) + field, &none, 4);
    return uc_context_restore(uc_, scratch_) == UC_ERR_OK;
}

void Engine::mark(uint64_t first, uint64_t last) {
    if (first >= ram_size_) return;
    last = std::min<uint64_t>(last, ram_size_ - 1);
    for (uint64_t g = first >> fine_shift; g <= last >> fine_shift; ++g)
        fine_[g / 64] |= uint64_t(1) << (g % 64);
    for (unsigned c = unsigned(first >> shift); c <= unsigned(last >> shift); ++c) {
        if (code_[c]) continue;
        code_[c] = 1;
        list_.push_back(uint16_t(c));
        if (written_straight(c)) straight_code_ = true;
    }
}

void Engine::drop(unsigned first, unsigned last) {
    uc_ctl_remove_cache(uc_, uint64_t(first) << shift, uint64_t(last) << shift);
    for (unsigned c = first; c < last; ++c) code_[c] = 0;
    // The code of those chunks is gone: so are their granules' marks.
    for (uint64_t g = uint64_t(first) << (shift - fine_shift);
         g < uint64_t(last) << (shift - fine_shift); ++g)
        fine_[g / 64] &= ~(uint64_t(1) << (g % 64));
    // The next block at the same address is translated again and must mark anew.
    last_block_ = ~0ull;
}

namespace {

// Drops the runs of consecutive chunks in `chunks` (sorted here).
template <class Drop>
void drop_runs(std::vector<uint16_t>& chunks, Drop drop) {
    std::sort(chunks.begin(), chunks.end());
    size_t i = 0;
    while (i < chunks.size()) {
        size_t j = i + 1;
        while (j < chunks.size() && chunks[j] == chunks[j - 1] + 1) ++j;
        drop(chunks[i], unsigned(chunks[j - 1]) + 1);
        i = j;
    }
}

}  // namespace

void Engine::drop_noted(Bus& bus) {
    const auto& written = bus.written();
    std::vector<uint16_t> stale;
    for (uint16_t c : written)
        if (code_[c]) stale.push_back(c);
    if (straight_code_)
        for (uint16_t c : list_)
            if (written_straight(c) && code_[c] &&
                std::find(stale.begin(), stale.end(), c) == stale.end())
                stale.push_back(c);
    bus.clear_written();
    if (stale.empty()) return;
    drop_runs(stale, [this](unsigned a, unsigned b) { drop(a, b); });
    std::erase_if(list_, [this](uint16_t c) { return !code_[c]; });
    straight_code_ = std::any_of(list_.begin(), list_.end(), written_straight);
}

void Engine::settle() {
    for (uint16_t c : list_) {
        const size_t at = size_t(c) << shift;
        std::memcpy(shadow_.get() + at, ram_ + at, chunk);
    }
}

void Engine::recheck() {
    // Only the bytes that changed are dropped: a chunk often holds data beside
    // code (variables, a stack), and the code around them stays good.
    constexpr size_t gap = 16;  // changes this close share one drop
    bool dropped = false;
    for (uint16_t c : list_) {
        const size_t at = size_t(c) << shift;
        uint8_t* old = shadow_.get() + at;
        const uint8_t* now = ram_ + at;
        if (std::memcmp(old, now, chunk) == 0) continue;
        for (size_t i = 0; i < chunk; ++i) {
            if (old[i] == now[i]) continue;
            size_t last = i;
            for (size_t j = i + 1; j < chunk && j - last <= gap; ++j)
                if (old[j] != now[j]) last = j;
            uc_ctl_remove_cache(uc_, at + i, at + last + 1);
            i = last;
        }
        std::memcpy(old, now, chunk);
        dropped = true;
    }
    if (dropped) last_block_ = ~0ull;
}

Engine& take_engine(Bus& bus, Cpu* owner) {
    auto& user = bus.ram_user();
    if (!user) user = std::make_unique<Engines>();
    auto& pool = static_cast<Engines&>(*user);
    size_t i = 0;
    while (i < pool.all.size() && pool.busy[i]) ++i;
    if (i == pool.all.size()) {
        pool.all.push_back(std::make_unique<Engine>(bus.ram()));
        pool.busy.push_back(false);
    } else {
        pool.all[i]->reset();
    }
    pool.busy[i] = true;
    pool.all[i]->owner = owner;
    pool.all[i]->pool = &pool;
    return *pool.all[i];
}

void give_engine(Engine& e) {
    e.owner = nullptr;
    auto& pool = *static_cast<Engines*>(e.pool);
    for (size_t i = 0; i < pool.all.size(); ++i)
        if (pool.all[i].get() == &e) pool.busy[i] = false;
}

}  // namespace pc::cpu
