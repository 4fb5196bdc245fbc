// The emulated CPU: a busy loop's instruction rate, the cost of an int 21h call
// that does nothing (30h), and the start of vxpc for one command.
#include <benchmark/benchmark.h>
#include <unicorn/unicorn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "apps/programs.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace {

namespace fs = std::filesystem;

// A drive C: in a temporary folder holding one COM program.
class ComRig {
  public:
    explicit ComRig(const std::vector<uint8_t>& code) {
        apps::register_all();
        dir_ = fs::temp_directory_path() / ("vx_bench_cpu_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "PROG.COM", std::ios::binary)
            .write(reinterpret_cast<const char*>(code.data()), std::streamsize(code.size()));
        ini_ = "[drives]\nC = " + dir_.string() + "\n";
    }
    ~ComRig() { fs::remove_all(dir_); }
    int run() {
        pc::RunOptions opt;
        opt.cd = "C:\\";
        return pc::run_headless(pc::Ini::parse(ini_), "PROG", opt).status;
    }

  private:
    fs::path dir_;
    std::string ini_;
};

std::vector<uint8_t> le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// mov ecx, N; l: <body>; dec ecx; jnz l; then `tail`. The body is a run of
// register additions (add ax, bx / add dx, ax / ...), two bytes each.
std::vector<uint8_t> loop_code(uint32_t n, int body, std::vector<uint8_t> tail) {
    std::vector<uint8_t> code = {0x66, 0xB9};
    for (uint8_t b : le32(n)) code.push_back(b);
    static constexpr uint8_t adds[][2] = {{0x01, 0xD8}, {0x01, 0xC2}, {0x01, 0xD6}, {0x01, 0xF7}};
    for (int i = 0; i < body; ++i) code.insert(code.end(), adds[i % 4], adds[i % 4] + 2);
    const int rel = -(2 * body + 4);  // back over the body, dec ecx and jnz
    for (uint8_t b : {uint8_t(0x66), uint8_t(0x49), uint8_t(0x75), uint8_t(rel)}) code.push_back(b);
    code.insert(code.end(), tail.begin(), tail.end());
    return code;
}

const std::vector<uint8_t> exit_call = {0xB8, 0x00, 0x4C, 0xCD, 0x21};  // mov ax, 4C00h; int 21h

// A busy loop on vxpc, as a COM program run by vxpc for one command: the
// tightest (two instructions per iteration: each iteration is one block of
// translated code, so the cost per block dominates) and one with a body of
// eight additions, closer to a program's loops.
void BM_BusyLoop(benchmark::State& state) {
    const int body = int(state.range(0));
    const uint32_t n = body ? 50'000'000 : 200'000'000;
    ComRig rig(loop_code(n, body, exit_call));
    for (auto _ : state) benchmark::DoNotOptimize(rig.run());
    state.counters["instructions/s"] = benchmark::Counter(
        double(n) * (body + 2), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BusyLoop)->ArgName("body")->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

// The same loops on the engine alone, 16-bit real mode, no hook at all: the
// ceiling any design of vxpc's run loop can reach on this machine.
void BM_BusyLoopEngineAlone(benchmark::State& state) {
    const int body = int(state.range(0));
    const uint32_t n = body ? 50'000'000 : 200'000'000;
    const std::vector<uint8_t> code = loop_code(n, body, {0xF4});  // ...; hlt
    std::vector<uint8_t> ram(0x100000);
    std::copy(code.begin(), code.end(), ram.begin() + 0x10000);
    uc_engine* uc = nullptr;
    uc_open(UC_ARCH_X86, UC_MODE_16, &uc);
    uc_mem_map_ptr(uc, 0, ram.size(), UC_PROT_ALL, ram.data());
    for (auto _ : state) {
        uint32_t cs = 0x1000, ip = 0;
        uc_reg_write(uc, UC_X86_REG_CS, &cs);
        uc_reg_write(uc, UC_X86_REG_EIP, &ip);
        benchmark::DoNotOptimize(uc_emu_start(uc, 0x10000, ~0ull, 0, 0));
    }
    uc_close(uc);
    state.counters["instructions/s"] = benchmark::Counter(
        double(n) * (body + 2), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BusyLoopEngineAlone)->ArgName("body")->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

// mov ebp, N; l: mov ah, 30h; int 21h; dec ebp; jnz l; mov ax, 4C00h; int 21h
void BM_Int21NoOp(benchmark::State& state) {
    constexpr uint32_t n = 1'000'000;
    std::vector<uint8_t> code = {0x66, 0xBD};
    for (uint8_t b : le32(n)) code.push_back(b);
    for (uint8_t b : {0xB4, 0x30, 0xCD, 0x21, 0x66, 0x4D, 0x75, 0xF8, 0xB8, 0x00, 0x4C, 0xCD, 0x21})
        code.push_back(b);
    ComRig rig(code);
    for (auto _ : state) benchmark::DoNotOptimize(rig.run());
    state.counters["calls/s"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["us/call"] =
        benchmark::Counter(double(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_Int21NoOp)->Unit(benchmark::kMillisecond);

// A machine built and VER run, as `vxpc -- VER` does after its own start.
void BM_VerStartup(benchmark::State& state) {
    apps::register_all();
    const pc::Ini ini = pc::demo_machine_ini();
    for (auto _ : state) benchmark::DoNotOptimize(pc::run_headless(ini, "VER", {}).status);
}
BENCHMARK(BM_VerStartup)->Unit(benchmark::kMillisecond);

}  // namespace
