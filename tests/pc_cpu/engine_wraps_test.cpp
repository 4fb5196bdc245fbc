// The engine wraps of src/engine: in effect only behind the process's
// self-check (off with VX_ENGINE_AS_SHIPPED=1), and never fooled by what an
// engine closed before left at the same address.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

struct uc_struct;

extern "C" {
bool vx_engine_wraps_on() __attribute__((weak));
void vx_engine_note_ram(uc_struct* uc, uint8_t* ram, uint64_t bytes) __attribute__((weak));
void vx_engine_note_code_map(uc_struct* uc, const uint64_t* granules, uint64_t bytes)
    __attribute__((weak));
}

namespace {

bool as_shipped() {
    const char* v = std::getenv("VX_ENGINE_AS_SHIPPED");
    return v && std::strcmp(v, "1") == 0;
}

// Runs `code` at 1000h with the routine `mov ax, 1111h; ret` at 0100h; the
// registers BX and DX after.
struct Regs {
    uint16_t bx, dx;
};

Regs run_caller(uc_engine* uc, uint8_t* ram, const std::vector<uint8_t>& code) {
    const uint8_t routine[] = {0xB8, 0x11, 0x11, 0xC3};
    std::memcpy(ram + 0x100, routine, sizeof routine);
    std::memcpy(ram + 0x1000, code.data(), code.size());
    const uint16_t zero = 0, sp = 0x1FF0;
    for (int reg :
         {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_SS, UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_DX})
        uc_reg_write(uc, reg, &zero);
    uc_reg_write(uc, UC_X86_REG_SP, &sp);
    EXPECT_EQ(uc_emu_start(uc, 0x1000, 0x1000 + code.size(), 0, 0), UC_ERR_OK);
    Regs r{};
    uc_reg_read(uc, UC_X86_REG_BX, &r.bx);
    uc_reg_read(uc, UC_X86_REG_DX, &r.dx);
    return r;
}

// call 0100h; mov bx, ax; mov word [0101h], 2222h; call 0100h; mov dx, ax
const std::vector<uint8_t> kPatchBetweenCalls = {0xE8, 0xFD, 0xF0, 0x89, 0xC3, 0xC7, 0x06, 0x01,
                                                 0x01, 0x22, 0x22, 0xE8, 0xF2, 0xF0, 0x89, 0xC2};

TEST(EngineWraps, TakeEffectOnlyBehindTheSelfCheck) {
    if (!vx_engine_wraps_on) GTEST_SKIP() << "the engine runs as shipped in this build";
    uc_engine* uc = nullptr;  // the self-check is done before the first engine opens
    ASSERT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &uc), UC_ERR_OK);
    uc_close(uc);
    unsigned major = 0, minor = 0;
    const bool release = uc_version(&major, &minor) == (2u << 24 | 1u << 8 | 255u);
    EXPECT_EQ(vx_engine_wraps_on(), release && !as_shipped());
}

// An engine noted with its RAM and code map, closed, and a new engine that
// malloc puts at the same address, with RAM of its own and no notes (as the
// engine probes of pc/cpu open them): a store over its translated code must
// make the new code run. The old notes pointed at a map with no code where
// the new engine's code is.
TEST(EngineWraps, AnEngineAtAClosedOnesAddressSeesItsNewCode) {
    alignas(4096) static uint8_t old_ram[0x2000];
    static uint64_t old_map[0x2000 / 16 / 64];  // no code anywhere
    uc_engine* old_uc = nullptr;
    ASSERT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &old_uc), UC_ERR_OK);
    ASSERT_EQ(uc_mem_map_ptr(old_uc, 0, sizeof old_ram, UC_PROT_ALL, old_ram), UC_ERR_OK);
    if (vx_engine_note_ram)
        vx_engine_note_ram(reinterpret_cast<uc_struct*>(old_uc), old_ram, sizeof old_ram);
    if (vx_engine_note_code_map)
        vx_engine_note_code_map(reinterpret_cast<uc_struct*>(old_uc), old_map, sizeof old_ram);
    std::memset(old_ram, 0x90, sizeof old_ram);
    run_caller(old_uc, old_ram, kPatchBetweenCalls);  // it ran code: it has a slot
    uc_close(old_uc);

    uc_engine* uc = nullptr;
    std::vector<uc_engine*> others;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &uc), UC_ERR_OK);
        if (uc == old_uc) break;
        others.push_back(uc);
        uc = nullptr;
    }
    for (uc_engine* o : others) uc_close(o);
    if (!uc) GTEST_SKIP() << "no engine came at the closed one's address";
    alignas(4096) static uint8_t ram[0x2000];
    std::memset(ram, 0x90, sizeof ram);
    ASSERT_EQ(uc_mem_map_ptr(uc, 0, sizeof ram, UC_PROT_ALL, ram), UC_ERR_OK);
    const Regs r = run_caller(uc, ram, kPatchBetweenCalls);
    EXPECT_EQ(r.bx, 0x1111);
    EXPECT_EQ(r.dx, 0x2222) << "the old code ran after the store over it";
    uc_close(uc);
}

}  // namespace
