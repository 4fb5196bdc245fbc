// Whether the engine wraps of src/engine take effect in this process.
//
// The wraps stand between internal functions of Debian's static Unicorn 2.0.1
// with prototypes and struct offsets of that release. Before the first engine
// opens (uc_open is wrapped here too, so that no engine runs before the
// answer), the process checks once that the engine is that release and that
// it still sees self-modifying code with the wraps in place: on a fresh
// engine of its own, a routine is translated and run, a guest store puts new
// code into its page, and the new code must run; a store beside the code in
// the same page must leave the routine running as before. On any doubt, or
// with VX_ENGINE_AS_SHIPPED=1 in the environment, every wrap passes straight
// through to the engine's own function.
#include <unicorn/unicorn.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

struct uc_struct;

extern "C" {
uc_err __real_uc_open(uc_arch arch, uc_mode mode, uc_engine** uc);
uc_err __real_uc_close(uc_engine* uc);
// code_pages.cpp, where the store path is wrapped.
void vx_engine_note_ram(uc_struct* uc, uint8_t* ram, uint64_t bytes) __attribute__((weak));
void vx_engine_note_code_map(uc_struct* uc, const uint64_t* granules, uint64_t bytes)
    __attribute__((weak));
void vx_engine_forget(uc_struct* uc) __attribute__((weak));
}

namespace {

// The release the wraps were written for: 2.0.1, the official release (255).
constexpr unsigned kVersion = 2u << 24 | 0u << 16 | 1u << 8 | 255u;

std::once_flag g_once;
std::atomic<bool> g_on{false};
// The self-check's own engine runs with the wraps, on this thread only.
thread_local bool t_probing = false;

// A routine at 0100h (mov ax, imm16; ret), called from the next page four
// times in one run: after a store beside it in its page, after a store over
// its operand, and after one more beside it. The calls must see 1111h,
// 1111h, 2222h, 2222h.
bool engine_sees_new_code() {
    uc_engine* uc = nullptr;
    if (__real_uc_open(UC_ARCH_X86, UC_MODE_16, &uc) != UC_ERR_OK) return false;
    alignas(4096) static uint8_t ram[0x2000];
    std::memset(ram, 0x90, sizeof ram);
    const uint8_t routine[] = {0xB8, 0x11, 0x11, 0xC3};
    const uint8_t caller[] = {
        0xE8, 0xFD, 0xF0,                    // call 0100h
        0x89, 0xC3,                          // mov bx, ax
        0xC7, 0x06, 0x80, 0x01, 0x44, 0x44,  // mov word [0180h], 4444h
        0xE8, 0xF2, 0xF0,                    // call 0100h
        0x89, 0xC1,                          // mov cx, ax
        0xC7, 0x06, 0x01, 0x01, 0x22, 0x22,  // mov word [0101h], 2222h
        0xE8, 0xE7, 0xF0,                    // call 0100h
        0x89, 0xC2,                          // mov dx, ax
        0xC7, 0x06, 0x82, 0x01, 0x55, 0x55,  // mov word [0182h], 5555h
        0xE8, 0xDC, 0xF0,                    // call 0100h
        0x89, 0xC6,                          // mov si, ax
    };
    constexpr uint32_t kRoutine = 0x100, kCaller = 0x1000;
    std::memcpy(ram + kRoutine, routine, sizeof routine);
    std::memcpy(ram + kCaller, caller, sizeof caller);
    // The granules where code runs, as the Engine keeps them.
    static uint64_t granules[sizeof ram / 16 / 64];
    std::memset(granules, 0, sizeof granules);
    auto mark = [](uint32_t at, uint32_t len) {
        for (uint32_t g = at >> 4; g <= (at + len - 1) >> 4; ++g)
            granules[g / 64] |= uint64_t(1) << g % 64;
    };
    mark(kRoutine, sizeof routine), mark(kCaller, sizeof caller);
    bool ok = uc_mem_map_ptr(uc, 0, sizeof ram, UC_PROT_ALL, ram) == UC_ERR_OK;
    if (ok && vx_engine_note_ram)
        vx_engine_note_ram(reinterpret_cast<uc_struct*>(uc), ram, sizeof ram);
    if (ok && vx_engine_note_code_map)
        vx_engine_note_code_map(reinterpret_cast<uc_struct*>(uc), granules, sizeof ram);
    const uint16_t zero = 0, sp = 0x1FF0;
    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_SS, UC_X86_REG_AX, UC_X86_REG_BX,
                    UC_X86_REG_CX, UC_X86_REG_DX, UC_X86_REG_SI})
        ok = ok && uc_reg_write(uc, reg, &zero) == UC_ERR_OK;
    ok = ok && uc_reg_write(uc, UC_X86_REG_SP, &sp) == UC_ERR_OK &&
         uc_emu_start(uc, kCaller, kCaller + sizeof caller, 0, 0) == UC_ERR_OK;
    uint16_t bx = 0, cx = 0, dx = 0, si = 0;
    ok = ok && uc_reg_read(uc, UC_X86_REG_BX, &bx) == UC_ERR_OK &&
         uc_reg_read(uc, UC_X86_REG_CX, &cx) == UC_ERR_OK &&
         uc_reg_read(uc, UC_X86_REG_DX, &dx) == UC_ERR_OK &&
         uc_reg_read(uc, UC_X86_REG_SI, &si) == UC_ERR_OK;
    const uint8_t stored[] = {0x44, 0x44, 0x55, 0x55};
    ok = ok && bx == 0x1111 && cx == 0x1111 && dx == 0x2222 && si == 0x2222 &&
         std::memcmp(ram + 0x180, stored, sizeof stored) == 0;
    if (vx_engine_forget) vx_engine_forget(reinterpret_cast<uc_struct*>(uc));
    __real_uc_close(uc);
    return ok;
}

void decide() {
    const char* shipped = std::getenv("VX_ENGINE_AS_SHIPPED");
    if (shipped && std::strcmp(shipped, "1") == 0) return;
    unsigned major = 0, minor = 0;
    if (uc_version(&major, &minor) != kVersion) return;
    t_probing = true;
    const bool sees = engine_sees_new_code();
    t_probing = false;
    g_on.store(sees, std::memory_order_release);
}

}  // namespace

extern "C" {

bool vx_engine_wraps_on() { return t_probing || g_on.load(std::memory_order_acquire); }

uc_err __wrap_uc_open(uc_arch arch, uc_mode mode, uc_engine** uc) {
    if (!t_probing) std::call_once(g_once, decide);
    return __real_uc_open(arch, mode, uc);
}

// A closed engine's notes go with it: its address may come back for the
// next engine, which must not find the old one's CPU, RAM or code pages.
uc_err __wrap_uc_close(uc_engine* uc) {
    if (vx_engine_forget) vx_engine_forget(reinterpret_cast<uc_struct*>(uc));
    return __real_uc_close(uc);
}

}  // extern "C"
