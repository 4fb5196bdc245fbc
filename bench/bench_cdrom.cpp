// The CD-ROM chain as a user waits for it: COPY of a 32 MB file from the CD's
// letter to NUL after a boot (the enabler, VXCDROM.SYS, MSCDEX), every sector
// through the driver's READ LONG on the CPU and the drive's data register.
// The goal is 8 MB/s, above the fastest drives of the time (52x, 7.8 MB/s);
// the driver's resident size (goal: under 8 KB) is a counter of the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rig.h"

namespace bench {
namespace {

constexpr size_t BIG = 32u << 20;

// A disc with BIG.DAT (32 MB) in a folder of its own; empty when genisoimage is missing.
fs::path big_disc(const fs::path& dir) {
    fs::create_directories(dir / "tree");
    {
        std::ofstream f(dir / "tree" / "BIG.DAT", std::ios::binary);
        std::string block(1 << 16, '\0');
        for (size_t at = 0; at < BIG; at += block.size()) {
            for (size_t i = 0; i < block.size(); ++i) block[i] = char((at + i) * 2654435761u >> 24);
            f << block;
        }
    }
    const fs::path iso = dir / "big.iso";
    const std::string cmd = "genisoimage -quiet -V BIG -o '" + iso.string() + "' '" +
                            (dir / "tree").string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0 ? iso : fs::path();
}

void BM_CdCopyBigFileToNul(benchmark::State& state) {
    const fs::path work = fs::temp_directory_path() / ("vx_bench_cd_" + std::to_string(::getpid()));
    const fs::path iso = big_disc(work);
    if (iso.empty()) {
        fs::remove_all(work);
        state.SkipWithError("genisoimage is not installed (make deps)");
        return;
    }
    std::string hardware = demo_hardware();
    hardware.insert(hardware.find("[lpt]"), "disc = " + iso.string() + "\n");
    Rig rig(hardware);
    rig.write('C', "VX\\VXPOINT.EXE", real_binary("VXPOINT.exe"));
    rig.write('C', "VX\\VXCDROM.SYS", real_binary("VXCDROM.sys"));
    rig.write('C', "DOS\\MSCDEX.EXE", real_binary("MSCDEX.exe"));
    std::ifstream ini(fs::path(VX_SOURCE_DIR) / "dist" / "disk1" / "VXPOINT.INI", std::ios::binary);
    rig.write('C', "VX\\VXPOINT.INI", std::string(std::istreambuf_iterator<char>(ini), {}));
    rig.write('C', "CONFIG.SYS",
              dos_text("DEVICE=C:\\VX\\VXPOINT.EXE /SA /FC:\\VX\\VXPOINT.INI\n"
                       "DEVICE=C:\\VX\\VXCDROM.SYS /D:VXCD001\n"));
    rig.write('C', "AUTOEXEC.BAT", dos_text("@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:VXCD001\n"));
    pc::RunOptions boot;
    boot.cd = "C:\\";
    boot.boot = true;
    pc::RunOptions copy;
    double resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<pc::Machine> m = rig.new_machine();
        const pc::RunResult b = pc::run_headless_on(*m, "", boot);
        static const std::string said = "VXCD001   status 0100h  resident ";
        const size_t at = b.out.find(said);
        if (at == std::string::npos ||
            b.out.find("Drive D: = Driver VXCD001") == std::string::npos) {
            state.SkipWithError(("the boot gave the CD no letter\n" + b.out).c_str());
            break;
        }
        resident = std::atof(b.out.c_str() + at + said.size());
        state.ResumeTiming();
        const pc::RunResult r = pc::run_headless_on(*m, "COPY D:\\BIG.DAT NUL", copy);
        if (r.out.find("1 file(s) copied") == std::string::npos) {
            state.SkipWithError(("the copy failed\n" + r.out).c_str());
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BIG));
    state.counters["vxcdrom_resident_bytes"] = resident;
    fs::remove_all(work);
}
BENCHMARK(BM_CdCopyBigFileToNul)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace bench
