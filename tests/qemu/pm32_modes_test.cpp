// The 32-bit run time on the DOS configurations of its users, on FreeDOS in
// QEMU: plain DOS with an XMS driver (the program's own switch), a memory
// manager with VCPI (virtual-8086 mode), and a DPMI host over either. In each,
// PMTEST's checks pass and say the same as in real mode, the program's timer
// handler sees every tick, a critical error fails the call without a question,
// Ctrl-C ends the program through its clean-ups, and three runs in a row work.
#include <gtest/gtest.h>

#include "peer.h"

namespace {

namespace fs = std::filesystem;

const fs::path BUILD = VX_BUILD_DIR;

struct Config {
    const char* name;
    const char* config_sys;
    const char* before;  // AUTOEXEC.BAT lines before the program's runs
    const char* mode;    // what PMTEST says of the way it entered protected mode
};

const Config CONFIGS[] = {
    {"himemx", "DEVICE=C:\\HIMEMX.EXE", "", "real mode"},
    {"jemmex", "DEVICE=C:\\JEMMEX.EXE", "", "VCPI"},
    {"himemx_jemm386", "DEVICE=C:\\HIMEMX.EXE\nDEVICE=C:\\JEMM386.EXE", "", "VCPI"},
    {"hdpmi_over_himemx", "DEVICE=C:\\HIMEMX.EXE", "C:\\HDPMI32.EXE -r\n", "DPMI"},
    {"hdpmi_over_jemmex", "DEVICE=C:\\JEMMEX.EXE", "C:\\HDPMI32.EXE -r\n", "DPMI"},
};

// The lines of a run's output that do not depend on the file left by the run
// before it (the first run finds other files than the later ones).
std::vector<std::string> steady(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : qemu::lines(text))
        if (!l.starts_with("find=") && !l.starts_with("dfree=") && !l.starts_with("mkdir=") &&
            !l.starts_with("rename=") && !l.starts_with("calls="))
            out.push_back(l);
    return out;
}

fs::path stage_programs(const fs::path& dir) {
    fs::create_directories(dir);
    fs::copy_file(BUILD / "dos32" / "PMTEST.EXE", dir / "PMTEST.EXE");
    for (const char* f : {"HIMEMX.EXE", "JEMMEX.EXE", "JEMM386.EXE", "HDPMI32.EXE"})
        fs::copy_file(qemu::peers() / "dos" / f, dir / f);
    return dir;
}

class Pm32Modes : public ::testing::TestWithParam<Config> {};

TEST_P(Pm32Modes, ChecksTimerCriticalErrorAndCtrlC) {
    QEMU_PEER_OR_SKIP();
    const Config& c = GetParam();
    const fs::path w = qemu::work_dir(std::string("pm32_") + c.name);
    qemu::Boot b;
    b.dirs = {stage_programs(w / "files")};
    b.config = c.config_sys;
    // Five runs, one after another in the same DOS: each leaves the host or
    // the server as it found it. Then Ctrl-C while the program writes to the
    // console.
    b.autoexec = std::string(c.before) +
                 "C:\\PMTEST.EXE mode > C:\\R1.TXT\n"
                 "C:\\PMTEST.EXE libc > C:\\R2.TXT\n"
                 "C:\\PMTEST.EXE timer > C:\\R3.TXT\n"
                 "C:\\PMTEST.EXE crit > C:\\R4.TXT\n"
                 "C:\\PMTEST.EXE calls > C:\\R5.TXT\n"
                 "C:\\PMTEST.EXE ctrlc\n";
    b.quit = false;
    b.keys = "wait waiting for Ctrl-C 60\nsleep 1\nkey ctrl-c\nwait clean-up ran 20\n"
             "sleep 1\ntype c:\\quit\nkey ret\n";
    b.timeout_s = 120;
    const qemu::Result q = qemu::run(b, w / "run");
    ASSERT_EQ(q.status, "quit(0)") << q.console;
    EXPECT_FALSE(q.waited_out) << q.screen_at_timeout;

    auto out = [&](const char* name) { return qemu::read_file(q.out / "C" / name); };
    const std::string r1 = out("R1.TXT"), r2 = out("R2.TXT"), r3 = out("R3.TXT"),
                      r4 = out("R4.TXT"), r5 = out("R5.TXT");
    EXPECT_NE(r1.find(std::string("mode=") + c.mode + "\r\n"), std::string::npos) << r1;
    EXPECT_NE(r2.find("libc ok, text ok\r\n"), std::string::npos) << r2;
    // The handler ran once for each tick the BIOS counted.
    unsigned seen = 0, ticks = 0;
    const size_t t = r3.find("timer=");
    ASSERT_NE(t, std::string::npos) << r3;
    ASSERT_EQ(std::sscanf(r3.c_str() + t, "timer=%u of %u", &seen, &ticks), 2) << r3;
    EXPECT_GE(ticks, 18u);
    EXPECT_GE(seen + 1, ticks) << r3;
    EXPECT_LE(seen, ticks) << r3;
    // No floppy in A:: the open fails, nobody is asked Abort, Retry, Fail.
    EXPECT_NE(r4.find("crit=failed\r\n"), std::string::npos) << r4;
    EXPECT_EQ(q.console.find("Abort"), std::string::npos) << q.console;
    EXPECT_NE(r5.find("calls=10000 ticks="), std::string::npos) << r5;
    // Every run ended from deep inside through exit, its static objects gone.
    for (const std::string* r : {&r1, &r2, &r3, &r4, &r5})
        EXPECT_NE(r->find("static object destroyed"), std::string::npos) << *r;
    // Ctrl-C: the clean-up removed the work file, and DOS went on.
    EXPECT_NE(q.console.find("clean-up ran"), std::string::npos) << q.console;
    EXPECT_FALSE(fs::exists(q.out / "C" / "BREAK.TMP"));
    EXPECT_EQ(q.console.find("no Ctrl-C came"), std::string::npos);
}

// What the program says in each mode is what it says in real mode.
TEST(Pm32ModesSame, OutputEqualsRealModeOutputInEveryMode) {
    QEMU_PEER_OR_SKIP();
    const fs::path w = qemu::work_dir("pm32_same");
    const fs::path files = stage_programs(w / "files");
    std::vector<std::vector<std::string>> seen;
    for (const Config& c : CONFIGS) {
        qemu::Boot b;
        b.dirs = {files};
        b.config = c.config_sys;
        b.autoexec = std::string(c.before) + "C:\\PMTEST.EXE A B > C:\\R.TXT\n" +
                     "C:\\PMTEST.EXE A B > C:\\R.TXT\n";
        const qemu::Result q = qemu::run(b, w / c.name);
        ASSERT_EQ(q.status, "quit(0)") << c.name << "\n" << q.console;
        seen.push_back(steady(qemu::read_file(q.out / "C" / "R.TXT")));
        ASSERT_FALSE(seen.back().empty()) << c.name;
        EXPECT_EQ(seen.back(), seen.front()) << c.name << " against " << CONFIGS[0].name;
    }
}

// Virtual-8086 mode without VCPI or DPMI: the one line, and nothing else.
TEST(Pm32ModesRefusal, VirtualModeWithoutAServiceIsRefusedWithOneLine) {
    QEMU_PEER_OR_SKIP();
    const fs::path w = qemu::work_dir("pm32_novcpi");
    qemu::Boot b;
    b.dirs = {stage_programs(w / "files")};
    b.config = "DEVICE=C:\\JEMMEX.EXE NOVCPI";
    b.autoexec = "C:\\PMTEST.EXE mode > C:\\R.TXT\nIF ERRORLEVEL 1 ECHO status 1 > C:\\S.TXT\n";
    const qemu::Result q = qemu::run(b, w / "run");
    ASSERT_EQ(q.status, "quit(0)") << q.console;
    EXPECT_EQ(qemu::read_file(q.out / "C" / "R.TXT"),
              "The processor runs in virtual-8086 mode without a VCPI or DPMI service: start DOS "
              "with EMM386 (or JEMM, QEMM), inside Windows, or without a memory manager, then run "
              "this program again.\r\n");
    EXPECT_TRUE(fs::exists(q.out / "C" / "S.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Dos, Pm32Modes, ::testing::ValuesIn(CONFIGS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
