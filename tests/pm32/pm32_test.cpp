// The 32-bit DOS run-time on the CPU: PMTEST.EXE switches to protected mode,
// calls DOS and the BIOS in real mode for each service, and ends through exit
// from a few calls down, as it does in DOSBox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "apps/programs.h"
#include "pc/dos/program.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace {

namespace fs = std::filesystem;

class Pm32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        apps::register_all();
        root_ = fs::temp_directory_path() /
                ("vx_pm32_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "C");
        const fs::path exe = fs::path(VX_BUILD_DIR) / "dos32" / "PMTEST.EXE";
        ASSERT_TRUE(fs::exists(exe)) << exe;
        fs::copy_file(exe, root_ / "C" / "PMTEST.EXE");
        machine_ = std::make_unique<pc::Machine>(
            pc::Ini::parse("[drives]\nC = " + (root_ / "C").string() + "\n"));
    }
    void TearDown() override {
        machine_.reset();
        fs::remove_all(root_);
    }
    pc::RunResult run(const std::string& line, const std::string& keys = "") {
        pc::RunOptions opt;
        if (!keys.empty()) opt.keys = keys;
        return pc::run_headless_on(*machine_, line, opt);
    }
    std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    fs::path root_;
    std::unique_ptr<pc::Machine> machine_;
};

// The command tail splits as vxpc and the real-mode programs split it: a pair
// of double quotes groups words, the quotes go.
TEST_F(Pm32Test, QuotesGroupWordsOfTheCommandLine) {
    auto got = lines(run("PMTEST.EXE A \"B  C\" D\"E\"").out);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], "argc=4 argv0=C:\\PMTEST.EXE");
    EXPECT_EQ(got[1], "arg1=A");
    EXPECT_EQ(got[2], "arg2=B  C");
    EXPECT_EQ(got[3], "arg3=DE");
}

// On a drive with less room than a text append needs, the append writes
// nothing: the file keeps its one line (12 bytes with CR LF).
TEST_F(Pm32Test, TextAppendBeyondTheFreeSpaceWritesNothing) {
    machine_ = std::make_unique<pc::Machine>(
        pc::Ini::parse("[drives]\nC = " + (root_ / "C").string() + "\n[free]\nC = 2000\n"));
    const auto out = run("PMTEST.EXE full").out;
    EXPECT_NE(out.find("append=0 size=12\n"), std::string::npos) << out;
}

// Arguments go right to left into printf (i386), so a call's result may come
// before the call that prepares it: these lines are what DOSBox prints too.
TEST_F(Pm32Test, RunsEveryServiceGroupAndExitsFromDeepInside) {
    auto r = run("PMTEST.EXE A B");
    const std::vector<std::string> want = {
        "argc=3 argv0=C:\\PMTEST.EXE",
        "arg1=A",
        "arg2=B",
        "PATH=C:\\DOS",
        "vector 100 last=item 99 fmt=[   42|ab  |beef|-123456]",
        "close=0",
        "binary size=25 crlf=1",
        "text: line one",
        "text: line two",
        "text: n=3",
        "tell=25",
        "find=0 PMTEST.TXT 25",
        "cwd=C:\\ disk=2",
        "dfree=0 bps=0",
        "mkdir=0 rmdir=-1",
        "rename=0 remove=-1",
    };
    auto got = lines(r.out);
    ASSERT_EQ(got.size(), want.size() + 2) << r.out;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i;
    EXPECT_EQ(got[want.size()].rfind("where=13,1 ticks>0=", 0), 0u) << got[want.size()];
    EXPECT_EQ(got.back(), "static object destroyed");
    EXPECT_EQ(r.status, 7);
    // Direct video writes at the cursor: row 1, column 1, yellow on blue.
    EXPECT_EQ(r.row(1).substr(0, 12), "direct video");
    // The file went through a new name and was renamed: no temporary is left.
    EXPECT_TRUE(fs::exists(root_ / "C" / "PMTEST2.TXT"));
    EXPECT_TRUE(fs::is_directory(root_ / "C" / "PMDIR"));
    size_t files = 0;
    for (auto& e : fs::directory_iterator(root_ / "C")) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST_F(Pm32Test, SystemRunsTheCommandInterpreterThroughExec) {
    auto r = run("PMTEST.EXE sys");
    EXPECT_NE(r.out.find("child ran\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("system=0\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 7);
}

// An interpreter of the user's own that COMSPEC names is the program EXEC
// loads: it gets "/C" and the line.
TEST_F(Pm32Test, SystemExecsTheInterpreterThatComspecNames) {
    static const bool registered = [] {
        pc::register_program("T-MYSHELL", [](pc::Program& p) {
            dos::printf("my shell:%s\n", p.tail().c_str());
            return 0;
        });
        return true;
    }();
    (void)registered;
    const auto exe = pc::make_exe("T-MYSHELL", std::vector<uint8_t>(32, 0x90));
    std::ofstream(root_ / "C" / "MYSHELL.EXE", std::ios::binary)
        .write(reinterpret_cast<const char*>(exe.data()), std::streamsize(exe.size()));
    pc::RunOptions opt;
    opt.set = {"COMSPEC=C:\\MYSHELL.EXE"};
    auto r = pc::run_headless_on(*machine_, "PMTEST.EXE sys", opt);
    EXPECT_NE(r.out.find("my shell: /C echo child ran\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nchild ran\n"), std::string::npos) << r.out;
}

// Many slices of the CPU end in 32-bit code above 64 KB; each goes on where it
// stopped, with all of EIP.
TEST_F(Pm32Test, ALongComputationInProtectedModeGoesOnAcrossSlices) {
    auto r = run("PMTEST.EXE spin");
    EXPECT_NE(r.out.find("spin=a6824b85\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 7);
}

// The run-time's own string, memory and text-stream functions, checked by the
// program itself against plain loops over many lengths and offsets.
TEST_F(Pm32Test, StringMemoryAndTextReadingMatchPlainLoops) {
    auto r = run("PMTEST.EXE libc");
    EXPECT_NE(r.out.find("libc ok, text ok\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 7);
}

// The sizes the kit promises: the files fit a floppy with room, the installer
// runs in 450 KB of conventional memory (load module, BSS, heap and stack as
// the EXE header asks for them, and the PSP).
TEST(Pm32Programs, StayWithinTheirFileAndMemoryLimits) {
    struct Limit {
        const char* name;
        uintmax_t file, memory;
    };
    for (const Limit& l : {Limit{"VXINST.EXE", 200 * 1024, 450 * 1024},
                           Limit{"UNINST.EXE", 100 * 1024, 450 * 1024}}) {
        const fs::path exe = fs::path(VX_BUILD_DIR) / "dos32" / l.name;
        ASSERT_TRUE(fs::exists(exe)) << exe;
        EXPECT_LT(fs::file_size(exe), l.file) << l.name;
        std::ifstream in(exe, std::ios::binary);
        unsigned char h[12] = {};
        in.read(reinterpret_cast<char*>(h), sizeof h);
        ASSERT_TRUE(h[0] == 'M' && h[1] == 'Z') << l.name;
        const auto word = [&](int at) { return uintmax_t(h[at] | h[at + 1] << 8); };
        const uintmax_t last = word(2), pages = word(4), header = word(8) * 16,
                        extra = word(10) * 16;
        const uintmax_t image = pages * 512 - (last ? 512 - last : 0) - header;
        EXPECT_LE(256 + image + extra, l.memory) << l.name;
    }
}

// Ctrl-Break while a "w" stream is half written: the program goes on until the
// new file has taken the old one's place, whole, then ends through exit (its
// static object's clean-up runs) with status 0; no work file stays.
TEST_F(Pm32Test, CtrlBreakEndsTheProgramOnceNoFileIsHalfReplaced) {
    std::ofstream(root_ / "C" / "WHOLE.TXT", std::ios::binary) << "old\r\n";
    auto r = run("PMTEST.EXE break", "Ctrl-Break,x");
    EXPECT_NE(r.out.find("^C\nkey=2d78\nclosed\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("static object destroyed"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0);
    std::ifstream in(root_ / "C" / "WHOLE.TXT", std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    EXPECT_EQ(whole.str(), "first half\r\nsecond half\r\n");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "C"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // What every run leaves (see above), and the file: no stream's work file.
    EXPECT_EQ(names, (std::vector<std::string>{"PMDIR", "PMTEST.EXE", "PMTEST2.TXT", "WHOLE.TXT"}));
}

TEST_F(Pm32Test, BiosKeysReachTheProgramInProtectedMode) {
    auto r = run("PMTEST.EXE key", "F1");
    EXPECT_NE(r.out.find("key=3b00\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 7);
}

}  // namespace
