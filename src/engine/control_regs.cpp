// A write of CR0 without a change of paging keeps the engine's TLB.
//
// Debian's Unicorn 2.0.1 flushes the whole TLB when a CR0 write changes PE,
// WP or PG. The 32-bit programs switch PE on and off around every DOS call,
// so each call costs two flushes and the TLB is refilled page by page after
// each. With paging off before and after, a linear address is the physical
// one in real and protected mode alike and WP has no effect: the entries stay
// right. The TLB flush the engine's CR0 update asks for is skipped then; any
// other flush, and every CR0 write with paging on or switched, goes as
// shipped.
//
// Linked (with --wrap of both functions) only when the static archive has
// them (CMakeLists.txt checks), and done only for an engine whose layout
// code_pages.cpp confirmed, after the process's self-check (self_check.cpp).
#include <unicorn/unicorn.h>

#include <cstdint>

extern "C" {
void __real_cpu_x86_update_cr0_x86_64(void* env, uint32_t new_cr0);
void __real_tlb_flush_x86_64(void* cpu);
void* vx_engine_cpu_of_env(void* env);
void vx_engine_note_paging(void* env);
bool vx_engine_wraps_on();
}

namespace {

constexpr uint32_t kPe = 1u << 0, kWp = 1u << 16, kPg = 1u << 31;

// The CPU whose CR0 update runs now without a change of paging.
thread_local void* t_keep_tlb = nullptr;

// Where the engine keeps the engine of a CPU state (checked by
// vx_engine_cpu_of_env before use).
constexpr long kEnvUc = -0x5a8;

}  // namespace

extern "C" {

// Tells code_pages.cpp that paging is watched here.
bool vx_engine_watches_paging() { return true; }

void __wrap_cpu_x86_update_cr0_x86_64(void* env, uint32_t new_cr0) {
    if (!vx_engine_wraps_on()) return __real_cpu_x86_update_cr0_x86_64(env, new_cr0);
    void* cpu = vx_engine_cpu_of_env(env);
    if (cpu && (new_cr0 & kPg)) vx_engine_note_paging(env);
    uint64_t old = 0;
    if (cpu) {
        auto* uc = *reinterpret_cast<uc_engine**>(static_cast<char*>(env) + kEnvUc);
        if (uc_reg_read(uc, UC_X86_REG_CR0, &old) != UC_ERR_OK) cpu = nullptr;
    }
    const bool keep = cpu && (old & kPg) == 0 && (new_cr0 & kPg) == 0 &&
                      ((old ^ new_cr0) & (kWp | kPg)) == 0 && ((old ^ new_cr0) & kPe) != 0;
    t_keep_tlb = keep ? cpu : nullptr;
    __real_cpu_x86_update_cr0_x86_64(env, new_cr0);
    t_keep_tlb = nullptr;
}

void __wrap_tlb_flush_x86_64(void* cpu) {
    if (cpu && cpu == t_keep_tlb) return;
    __real_tlb_flush_x86_64(cpu);
}

}  // extern "C"
