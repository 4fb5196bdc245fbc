// The engine's store path, made cheap where no translated code can be hit.
//
// Debian's Unicorn 2.0.1 marks every writable page of RAM for the
// self-modifying-code check and never clears the mark, so each guest store
// takes the slow path: it builds a page collection (a heap-allocated tree),
// looks the page up and destroys the collection again, about 120-240 ns per
// store against a few for a load. Almost all of those stores go to pages
// that hold no translated code at all (stacks, variables, buffers).
//
// The engine tells its own memory layer when a page gets its first
// translated block (tlb_protect_code) and when its last one goes
// (tlb_unprotect_code). Those calls, and the three calls of the slow store
// path, cross object files inside the static archive, so the linker's --wrap
// routes them here: a page with code takes the engine's own path unchanged;
// a store to a page without code skips the invalidation, which would have
// found nothing to drop.
//
// A store to such a page also takes the mark off the engine's TLB entry for
// it, as the engine itself would if it kept track of clean pages, so the
// next stores there go the engine's fast way; when a page gets code, the
// marks of its entries come back. That needs the engine's CPU, which the
// Engine hands over with the RAM it maps (vx_engine_note_ram), and is done
// only where a linear address is the RAM address: paging off, first block of
// RAM (mapped at 0 and first, so at RAM address 0).
//
// Only linked with the static archive when its symbols are the ones below
// (CMakeLists.txt checks), and in effect only when the process's self-check
// passed (self_check.cpp); otherwise the engine runs as shipped.
#include <unicorn/unicorn.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct uc_struct;
struct page_collection;

extern "C" {
page_collection* __real_page_collection_lock_x86_64(uc_struct* uc, uint64_t start, uint64_t end);
void __real_page_collection_unlock_x86_64(page_collection* set);
void __real_tb_invalidate_phys_page_fast_x86_64(uc_struct* uc, page_collection* pages,
                                                uint64_t start, int len, uintptr_t retaddr);
void __real_tlb_protect_code_x86_64(uc_struct* uc, uint64_t ram_addr);
void __real_tlb_unprotect_code_x86_64(uc_struct* uc, uint64_t ram_addr);
void tlb_set_dirty_x86_64(void* cpu, uint64_t vaddr);
void tlb_reset_dirty_x86_64(void* cpu, uintptr_t host_start, uintptr_t length);
// Linked with the CR0 wrap (control_regs.cpp), which tells when paging goes on.
bool vx_engine_watches_paging() __attribute__((weak));
bool vx_engine_wraps_on();
}

namespace {

constexpr unsigned kPageShift = 12;
// Pages of the engine's RAM address space tracked one by one (16 MB); code
// beyond that makes every store of that engine take the full path.
constexpr size_t kPages = 4096;
constexpr size_t kWords = kPages / 64;
constexpr size_t kEngines = 256;

// The pages with translated code, per engine. An engine is used by one
// thread at a time; only the claim of a slot is shared.
struct CodePages {
    std::atomic<uc_struct*> uc{nullptr};
    bool far_code = false;  // code on a page past kPages
    uint64_t bits[kWords] = {};
    void* cpu = nullptr;     // the engine's CPU, when its layout was confirmed
    uint8_t* ram = nullptr;  // host memory of RAM address 0
    uint64_t ram_bytes = 0;  // how far that first block of RAM goes
    // The Engine's 16-byte granules where code ran (addresses the CPU ran
    // at, which are RAM addresses while paging stays off), and how far they go.
    const uint64_t* granules = nullptr;
    uint64_t granule_bytes = 0;
    bool paged = false;  // paging was on once: the granules' addresses may not be RAM's
};

// Where Debian's Unicorn 2.0.1 keeps the CPU of an engine, and the engine
// of a CPU (through its state): checked both ways before use.
constexpr size_t kUcCpu = 0x180, kCpuEnv = 0x128;
constexpr ptrdiff_t kEnvUc = -0x5a8;

void* cpu_of(uc_struct* uc) {
    void* cpu = *reinterpret_cast<void**>(reinterpret_cast<char*>(uc) + kUcCpu);
    if (!cpu) return nullptr;
    char* env = *reinterpret_cast<char**>(static_cast<char*>(cpu) + kCpuEnv);
    if (!env || *reinterpret_cast<uc_struct**>(env + kEnvUc) != uc) return nullptr;
    return cpu;
}

CodePages g_slots[kEngines];
std::atomic<bool> g_full{false};  // an engine found no slot: it is never sure
thread_local CodePages* t_last = nullptr;

CodePages* find(uc_struct* uc) {
    if (t_last && t_last->uc.load(std::memory_order_relaxed) == uc) return t_last;
    for (CodePages& s : g_slots) {
        uc_struct* have = s.uc.load(std::memory_order_acquire);
        if (have == uc) return t_last = &s;
        if (have == nullptr) break;  // slots are claimed in order
    }
    return nullptr;
}

CodePages* claim(uc_struct* uc) {
    if (CodePages* s = find(uc)) return s;
    for (CodePages& s : g_slots) {
        uc_struct* expected = nullptr;
        if (s.uc.compare_exchange_strong(expected, uc, std::memory_order_acq_rel)) {
            return t_last = &s;
        }
        if (expected == uc) return t_last = &s;
    }
    g_full.store(true, std::memory_order_release);
    return nullptr;
}

// Whether pages first..last may hold translated code of `uc`.
bool may_hold_code(uc_struct* uc, uint64_t first, uint64_t last) {
    const CodePages* s = find(uc);
    // An engine without a slot has never translated anything, unless the
    // table ran full before it could be noted.
    if (!s) return g_full.load(std::memory_order_acquire);
    for (uint64_t p = first; p <= last; ++p) {
        if (p >= kPages) {
            if (s->far_code) return true;
            continue;
        }
        if (s->bits[p / 64] & (uint64_t(1) << (p % 64))) return true;
    }
    return false;
}

constexpr unsigned kGranuleShift = 4;

// Whether the store to start..end (RAM addresses) may hit bytes of translated
// code, as far as the granules tell: a page with code is mostly data in many
// programs (a small COM program's variables beside its code).
bool hits_granule(const CodePages* s, uint64_t start, uint64_t end) {
    if (!s || !s->granules || s->paged || !s->cpu || !vx_engine_watches_paging ||
        end >= s->granule_bytes || end >= s->ram_bytes || end < start)
        return true;
    for (uint64_t g = start >> kGranuleShift; g <= end >> kGranuleShift; ++g)
        if (s->granules[g / 64] >> (g % 64) & 1) return true;
    return false;
}

// Stands for the collection of a store that has no code to drop.
alignas(16) char g_nothing_locked;
page_collection* const kNothing = reinterpret_cast<page_collection*>(&g_nothing_locked);

}  // namespace

extern "C" {

page_collection* __wrap_page_collection_lock_x86_64(uc_struct* uc, uint64_t start, uint64_t end) {
    if (!vx_engine_wraps_on()) return __real_page_collection_lock_x86_64(uc, start, end);
    if (may_hold_code(uc, start >> kPageShift, end >> kPageShift)) {
        // The page keeps its mark: the next store there comes here again.
        if (!hits_granule(find(uc), start, end)) return kNothing;
        return __real_page_collection_lock_x86_64(uc, start, end);
    }
    const CodePages* s = t_last;
    if (s && s->cpu && s->uc.load(std::memory_order_relaxed) == uc && end < s->ram_bytes &&
        (start >> kPageShift) == (end >> kPageShift)) {
        uint64_t cr0 = 0;
        if (uc_reg_read(reinterpret_cast<uc_engine*>(uc), UC_X86_REG_CR0, &cr0) == UC_ERR_OK &&
            (cr0 & 0x80000000u) == 0) {
            tlb_set_dirty_x86_64(s->cpu, start & ~uint64_t((1u << kPageShift) - 1));
        }
    }
    return kNothing;
}

void __wrap_page_collection_unlock_x86_64(page_collection* set) {
    if (set != kNothing) __real_page_collection_unlock_x86_64(set);
}

void __wrap_tb_invalidate_phys_page_fast_x86_64(uc_struct* uc, page_collection* pages,
                                                uint64_t start, int len, uintptr_t retaddr) {
    if (pages != kNothing)
        __real_tb_invalidate_phys_page_fast_x86_64(uc, pages, start, len, retaddr);
}

void __wrap_tlb_protect_code_x86_64(uc_struct* uc, uint64_t ram_addr) {
    if (!vx_engine_wraps_on()) return __real_tlb_protect_code_x86_64(uc, ram_addr);
    if (CodePages* s = claim(uc)) {
        const uint64_t p = ram_addr >> kPageShift;
        if (p < kPages) {
            s->bits[p / 64] |= uint64_t(1) << (p % 64);
        } else {
            s->far_code = true;
        }
        // Stores to the page must be seen again: the entries that lost
        // their mark get it back.
        if (s->cpu && ram_addr < s->ram_bytes) {
            const uint64_t page = ram_addr & ~uint64_t((1u << kPageShift) - 1);
            tlb_reset_dirty_x86_64(s->cpu, reinterpret_cast<uintptr_t>(s->ram + page),
                                   uintptr_t(1) << kPageShift);
        }
    }
    __real_tlb_protect_code_x86_64(uc, ram_addr);
}

void __wrap_tlb_unprotect_code_x86_64(uc_struct* uc, uint64_t ram_addr) {
    // The page's last block is gone: its stores have nothing left to drop.
    if (!vx_engine_wraps_on()) return __real_tlb_unprotect_code_x86_64(uc, ram_addr);
    if (CodePages* s = find(uc)) {
        const uint64_t p = ram_addr >> kPageShift;
        if (p < kPages) s->bits[p / 64] &= ~(uint64_t(1) << (p % 64));
    }
    __real_tlb_unprotect_code_x86_64(uc, ram_addr);
}

// The Engine's RAM: host memory of RAM address 0 and the size of that first
// block. Without this the engine's TLB is left as it is.
void vx_engine_note_ram(uc_struct* uc, uint8_t* ram, uint64_t bytes) {
    if (!vx_engine_wraps_on()) return;
    CodePages* s = claim(uc);
    if (!s) return;
    s->ram = ram;
    s->ram_bytes = bytes;
    s->cpu = cpu_of(uc);
}

// The Engine's map of granules with code (one bit per 16 bytes from RAM
// address 0, `bytes` long), which it keeps for as long as the engine lives.
void vx_engine_note_code_map(uc_struct* uc, const uint64_t* granules, uint64_t bytes) {
    if (!vx_engine_wraps_on()) return;
    CodePages* s = claim(uc);
    if (!s) return;
    s->granules = granules;
    s->granule_bytes = bytes;
}

// Paging went on for the engine whose CPU state is `env`: from now on its
// granules are not trusted.
void vx_engine_note_paging(void* env) {
    if (!env) return;
    uc_struct* uc = *reinterpret_cast<uc_struct**>(static_cast<char*>(env) + kEnvUc);
    if (CodePages* s = find(uc)) s->paged = true;
}

// The CPU of the engine whose CPU state is `env`, when that engine's layout
// was confirmed (vx_engine_note_ram); null otherwise.
void* vx_engine_cpu_of_env(void* env) {
    if (!env) return nullptr;
    uc_struct* uc = *reinterpret_cast<uc_struct**>(static_cast<char*>(env) + kEnvUc);
    const CodePages* s = find(uc);
    if (!s || !s->cpu) return nullptr;
    void* own = *reinterpret_cast<void**>(static_cast<char*>(s->cpu) + kCpuEnv);
    return own == env ? s->cpu : nullptr;
}

// The engine closes (self_check.cpp wraps uc_close): its slot stays claimed
// for the address, but nothing of it is left for an engine opened there next.
void vx_engine_forget(uc_struct* uc) {
    CodePages* s = find(uc);
    if (!s) return;
    s->far_code = false;
    std::memset(s->bits, 0, sizeof s->bits);
    s->cpu = nullptr;
    s->ram = nullptr;
    s->ram_bytes = 0;
    s->granules = nullptr;
    s->granule_bytes = 0;
    s->paged = false;
}

}  // extern "C"
