// What the kit leans on in the layer: a screen save and restore, reading a long
// text file line by line, the command interpreter's COPY of a large file, and
// new files written whole.
// Each loop runs inside a program of the virtual PC, as the kit's code does.
#include <benchmark/benchmark.h>

#include <string>

#include "pc/api.h"
#include "rig.h"
#include "tui/extio.h"

namespace bench {
namespace {

constexpr int kLines = 10000;
constexpr size_t kMegabyte = 1 << 20;
constexpr int kLineBuffer = 130;  // the installer's line buffer

// Fails the benchmark when the body inside the PC did not finish.
void expect_done(benchmark::State& state, const pc::RunResult& r) {
    if (r.status != 0)
        state.SkipWithError(
            ("the run ended with status " + std::to_string(r.status) + "\n" + r.out).c_str());
}

void BM_ScreenSaveRestore(benchmark::State& state) {
    Rig rig;
    const auto r = rig.run([&] {
        con::clear_screen();
        con::put_string("a screen worth keeping");
        for (auto _ : state) {
            unsigned char* saved = videomemory(1, nullptr);
            benchmark::DoNotOptimize(saved);
            videomemory(2, saved);
        }
        return 0;
    });
    expect_done(state, r);
}
BENCHMARK(BM_ScreenSaveRestore);

void BM_TextLinesThroughFgets(benchmark::State& state) {
    Rig rig;
    std::string text;
    for (int i = 0; i < kLines; ++i)
        text += "DEVICE=C:\\VX\\LINE" + std::to_string(i) + ".SYS /D:VXCD001 /M:10\n";
    rig.write('C', "LINES.TXT", dos_text(text));
    long lines = 0;
    const auto r = rig.run([&] {
        char buf[kLineBuffer];
        for (auto _ : state) {
            dos::FILE* f = dos::fopen("C:\\LINES.TXT", "rt");
            if (!f) return 1;
            while (dos::fgets(buf, sizeof buf, f)) ++lines;
            dos::fclose(f);
        }
        return 0;
    });
    expect_done(state, r);
    if (lines != kLines * long(state.iterations())) state.SkipWithError("lines went missing");
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_TextLinesThroughFgets)->Unit(benchmark::kMillisecond);

void BM_CopyOneMegabyte(benchmark::State& state) {
    Rig rig;
    std::string big(kMegabyte, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 131 % 251);
    rig.write('C', "BIG.DAT", big);
    const std::string line =
        state.range(0) ? "COPY BIG.DAT COPY.DAT /V >NUL" : "COPY BIG.DAT COPY.DAT >NUL";
    const auto r = rig.run([&] {
        for (auto _ : state) {
            if (dos::system(line.c_str()) != 0) return 1;
        }
        return 0;
    });
    expect_done(state, r);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMegabyte));
}
BENCHMARK(BM_CopyOneMegabyte)->ArgName("verify")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// New files written whole and closed, as an installation's copy makes them
// (the files go again between the rounds, untimed).
void BM_WriteNewFiles(benchmark::State& state) {
    constexpr int kFiles = 64;
    Rig rig;
    const std::string data(4096, 'v');
    const auto r = rig.run([&] {
        for (auto _ : state) {
            for (int i = 0; i < kFiles; ++i) {
                const std::string name = "C:\\NEW" + std::to_string(i) + ".DAT";
                dos::FILE* f = dos::fopen(name.c_str(), "wb");
                if (!f || dos::fwrite(data.data(), 1, data.size(), f) != data.size()) return 1;
                if (dos::fclose(f) != 0) return 1;
            }
            state.PauseTiming();
            for (int i = 0; i < kFiles; ++i)
                dos::remove(("C:\\NEW" + std::to_string(i) + ".DAT").c_str());
            state.ResumeTiming();
        }
        return 0;
    });
    expect_done(state, r);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFiles);
}
BENCHMARK(BM_WriteNewFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
