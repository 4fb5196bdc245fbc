// The real DOS binaries on vxpc's CPU: the enabler's default run against the
// host build's run of the same command, and a boot through the demo CONFIG.SYS
// with the real enabler, CD-ROM and board drivers and the MSCDEX stand-in.
#include <benchmark/benchmark.h>
#include <unicorn/unicorn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rig.h"

namespace bench {
namespace {

// The default run: no options, the settings file of program mode missing.
void enabler_default_run(benchmark::State& state, bool real) {
    Rig rig(demo_hardware());
    rig.put_images('C', "VX");
    if (real) rig.write('C', "VX\\VXPOINT.EXE", real_binary("VXPOINT.exe"));
    for (auto _ : state) {
        const pc::RunResult r = rig.command("C:\\VX\\VXPOINT.EXE");
        if (r.out.find("completed!") == std::string::npos || !r.fault.empty()) {
            state.SkipWithError(
                ("the enabler did not configure the card\n" + r.fault + r.out).c_str());
            break;
        }
    }
}
void BM_EnablerDefaultRunHost(benchmark::State& state) { enabler_default_run(state, false); }
void BM_EnablerDefaultRunReal(benchmark::State& state) { enabler_default_run(state, true); }
BENCHMARK(BM_EnablerDefaultRunHost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnablerDefaultRunReal)->Unit(benchmark::kMillisecond);

// CONFIG.SYS and AUTOEXEC.BAT as the demo installation leaves them.
void BM_BootDemoConfigSys(benchmark::State& state) {
    Rig rig(demo_hardware());
    for (const auto& [dos_name, built] :
         std::vector<std::pair<std::string, std::string>>{{"VXPOINT.EXE", "VXPOINT.exe"},
                                                          {"VXCDROM.SYS", "VXCDROM.sys"},
                                                          {"TETRA-CD.SYS", "KBOARD.sys"}})
        rig.write('C', "VX\\" + dos_name, real_binary(built));
    rig.write('C', "DOS\\MSCDEX.EXE", real_binary("MSCDEX.exe"));
    std::ifstream ini(fs::path(VX_SOURCE_DIR) / "dist" / "disk1" / "VXPOINT.INI", std::ios::binary);
    rig.write('C', "VX\\VXPOINT.INI", std::string(std::istreambuf_iterator<char>(ini), {}));
    rig.write('C', "CONFIG.SYS",
              dos_text("DEVICE=C:\\VX\\VXPOINT.EXE /SA /FC:\\VX\\VXPOINT.INI\n"
                       "DEVICE=C:\\VX\\VXCDROM.SYS /D:VXCD001\nDOS=HIGH\nFILES=40\nBUFFERS=20\n"
                       "STACKS=9,256\nLASTDRIVE=Z\nDEVICE=C:\\VX\\TETRA-CD.SYS /D:VXCD001\n"));
    rig.write('C', "AUTOEXEC.BAT",
              dos_text("SET VXCD=C:\\VX\n@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:VXCD001 /M:10\n"));
    pc::RunOptions opt;
    opt.cd = "C:\\";
    opt.boot = true;
    for (auto _ : state) {
        const std::unique_ptr<pc::Machine> m = rig.new_machine();
        const pc::RunResult r = pc::run_headless_on(*m, "", opt);
        if (r.out.find("completed!") == std::string::npos || !r.fault.empty()) {
            state.SkipWithError(
                ("the boot did not configure the card\n" + r.fault + r.out).c_str());
            break;
        }
    }
}
BENCHMARK(BM_BootDemoConfigSys)->Unit(benchmark::kMillisecond);

// What one guest store to RAM costs the engine, against a load: the real
// enabler's run is mostly its stores (stack, variables), and every store takes
// the engine's self-modifying-code check, in pages that hold code or not.
// mov ecx, 1000000; l: mov [5000h], ax (or mov ax, [5000h]); dec ecx; jnz l; hlt
void engine_memory_loop(benchmark::State& state, bool store) {
    constexpr uint32_t n = 1'000'000;
    const uint8_t code[] = {0x66, 0xB9, 0x40, 0x42, 0x0F, 0x00, uint8_t(store ? 0xA3 : 0xA1),
                            0x00, 0x50, 0x66, 0x49, 0x75, 0xF9, 0xF4};
    auto* ram = static_cast<uint8_t*>(std::aligned_alloc(4096, 0x100000));
    std::memset(ram, 0, 0x100000);
    std::memcpy(ram + 0x10000, code, sizeof code);
    uc_engine* uc = nullptr;
    uc_open(UC_ARCH_X86, UC_MODE_16, &uc);
    uc_mem_map_ptr(uc, 0, 0x100000, UC_PROT_ALL, ram);
    for (auto _ : state) {
        uint32_t cs = 0x1000, ds = 0, ip = 0;
        uc_reg_write(uc, UC_X86_REG_CS, &cs);
        uc_reg_write(uc, UC_X86_REG_DS, &ds);
        uc_reg_write(uc, UC_X86_REG_EIP, &ip);
        benchmark::DoNotOptimize(uc_emu_start(uc, 0x10000, ~0ull, 0, 0));
    }
    uc_close(uc);
    std::free(ram);
    state.counters["ns/iteration"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_EngineStoreLoop(benchmark::State& state) { engine_memory_loop(state, true); }
void BM_EngineLoadLoop(benchmark::State& state) { engine_memory_loop(state, false); }
BENCHMARK(BM_EngineStoreLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLoadLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
