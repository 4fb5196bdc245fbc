// The kit's programs as users meet them: a whole automatic installation of a
// small distribution, the card enabler's program-mode run, and the adapter
// search's download of one configuration image into a logic board.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>

#include "hardware/asictest.h"
#include "pc/api.h"
#include "pc/bios/clock.h"
#include "rig.h"

namespace bench {
namespace {

// One component: the enabler with its settings file, a CONFIG.SYS line, an
// AUTOEXEC.BAT line, and the CD board step.
const char kScript[] =
    "[VXONLY]\n\n[WIN95CHOICE]\nNO\n[FEATURES]\n1\n[LOAD]\n\n[DEVICE]\n[FILES]\n"
    "0|1|UNINST.EXE\n1|1|VXPOINT.EXE\n1|1|VXPOINT.INI\n1|1|KBOARD.SYS\n1|1|README.TXT\n"
    "[CONFIG]\n1|VXPOINT.EXE|DEVICE=#\\VXPOINT.EXE /SA /F#\\VXPOINT.INI|first|rem01\n"
    "[AUTOEXEC]\n0|SET VXCD=|SET VXCD=#|first|rem05\n[WINDOWS]\n\n[CALLS]\n\n[OPTION]\n\n"
    "[DISKFREE]\n100000\n[CDBOARD]\nYES\n";
// English, component 1 marked, automatic mode, the closing screen.
const char kInstallKeys[] = "Enter,Space,Down,F10,Space,F10,Enter";

// A file that cannot be opened comes back as an empty string, not as an error.
std::string source_file(const std::string& name) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each installation the same starting drive C:, whatever the one before left there.
void seed_c(Rig& rig) {
    rig.clear_c();
    rig.write('C', "CONFIG.SYS", dos_text("DOS=HIGH\nFILES=40\n"));
    rig.write('C', "AUTOEXEC.BAT", dos_text("@ECHO OFF\nPATH C:\\DOS\n"));
    // An empty file is enough to create C:\TEMP, the folder the rig's TEMP variable names, because
    // write makes the parent folders.
    rig.write('C', "TEMP\\KEEP.TXT", "");
}

void BM_HeadlessInstall(benchmark::State& state) {
    Rig rig(demo_hardware());
    rig.put_images('A', "");
    rig.write('A', "vxinst.ini", dos_text(kScript));
    rig.write('A', "language.tx$", source_file("dist/language.tx$"));
    rig.write('A', "delo.tx$", source_file("dist/delo.tx$"));
    rig.write('A', "VXPOINT.INI", source_file("dist/disk1/VXPOINT.INI"));
    rig.write('A', "README.TXT", dos_text("read me\n"));
    rig.write('A', "DISK1.IDN", dos_text("disk 1\n"));
    // 'B' is the second disk of the set in drive A:, not a drive of its own.
    rig.write('B', "DISK2.IDN", dos_text("disk 2\n"));
    for (auto _ : state) {
        // Reseeding C: stays off the clock; building the machine is timed with the installation.
        state.PauseTiming();
        seed_c(rig);
        state.ResumeTiming();
        auto m = rig.new_machine();
        pc::RunOptions opt;
        opt.keys = kInstallKeys;
        opt.cd = "A:\\";
        const pc::RunResult r = pc::run_headless_on(*m, "VXINST.EXE", opt);
        // Status 3 is the one outcome accepted; with any other the final screen goes into the
        // error message.
        if (r.status != 3) {
            std::string screen;
            for (const auto& row : r.screen) screen += row + "\n";
            state.SkipWithError(
                ("the installation ended with status " + std::to_string(r.status) + "\n" + screen)
                    .c_str());
            // SkipWithError does not leave a range-based loop by itself.
            break;
        }
    }
    // The peak covers the whole process, so benchmarks run earlier in it count too.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["max_rss_kb"] = double(u.ru_maxrss);
}
BENCHMARK(BM_HeadlessInstall)->Unit(benchmark::kMillisecond);

void BM_EnablerProgramRun(benchmark::State& state) {
    Rig rig(demo_hardware());
    rig.put_images('C', "VX");
    rig.write('C', "VX\\VXPOINT.INI", source_file("dist/disk1/VXPOINT.INI"));
    // The rig's one machine serves every iteration, so its state carries over, and the first
    // iteration also pays for building it.
    for (auto _ : state) {
        const pc::RunResult r = rig.command("C:\\VX\\VXPOINT.EXE /SA /I");
        if (r.out.find("completed!") == std::string::npos) {
            state.SkipWithError(("the enabler did not configure the card\n" + r.out).c_str());
            break;
        }
    }
}
BENCHMARK(BM_EnablerProgramRun)->Unit(benchmark::kMicrosecond);

// The benchmark loop runs inside the PC, so starting BENCH is not part of the timed iterations.
void BM_AdapterImageDownload(benchmark::State& state) {
    Rig rig(demo_hardware("cdboard-logic-1"));
    // run() uses this same machine, so its clock shows the virtual time that passes in the body.
    const pc::Clock& clock = rig.machine().clock();
    uint64_t virtual_ns = 0;
    const pc::RunResult r = rig.run([&] {
        reset_board_search();
        MEASURE_CPU_SPEED();
        for (auto _ : state) {
            const uint64_t start = clock.now_ns();
            // Port 378h is where demo_hardware attaches the board; the 1 returned on failure
            // becomes the run's status, checked after the run.
            if (!DOWNLOAD_AND_TEST_PORT(0x378)) return 1;
            // Sums over the iterations: three downloads of 2,000,000 ns make 6.0 after the
            // division by 1e6, and kAvgIterations reports 2 ms.
            virtual_ns += clock.now_ns() - start;
        }
        return 0;
    });
    if (r.status != 0) state.SkipWithError("the board did not take the first image");
    // How long the download would keep a user waiting at the machine's loop speed.
    state.counters["virtual_ms"] =
        benchmark::Counter(double(virtual_ns) / 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AdapterImageDownload)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
