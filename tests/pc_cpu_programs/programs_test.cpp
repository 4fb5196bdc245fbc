// The test programs of build/dos run on vxpc's CPU print what they print in
// DOSBox (tests/dosbox checks the same texts there), show on the screen dump
// and in the port trace, load as a driver at boot, and crash with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../dosbox/expected.h"
#include "../support/case_name.h"
#include "../support/dos_text.h"
#include "vxpc_run.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kAll = {"EXECPAR.COM", "CHILD.COM",   "CHILDEXE.EXE", "TIMER.COM",
                                       "VIDEO.COM",   "KEYS.COM",    "PORTS.COM",    "MEMPSP.COM",
                                       "DEVICE.COM",  "TESTDRV.SYS", "FILES.COM",    "CRASH.COM"};

// What vxpc prints besides the DOSBox text: the socket controller and keys
// that only vxpc is fed.
constexpr const char* kPortsPcic =
    "pcic ident: 83\n"
    "pcic status: 0C\n"
    "pcic window start low: D0\n"
    "pcic word write, read back: 3E\n"
    "pcic word read: D010\n"
    "pcic cis: 01 03 D9 01\n";
constexpr const char* kKeyList = "q,W,x,y,z,F1,\"hello world\",Enter";
constexpr const char* kKeysTyped =
    "typed: peek before any wait sees none\n"
    "typed: 16h wait 1071\n"
    "typed: 16h wait 1157\n"
    "typed: shift state 00\n"
    "typed: 01h echoes [x] 78\n"
    "typed: 07h 79\n"
    "typed: 08h 7A\n"
    "typed: 08h extended 00 3B\n"
    "typed: 0Ah [hello wor\r] 9 [hello wor]\n";

struct Case {
    const char* command;
    const char* keys;  // null: no key list
    std::string expected;
    int status;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.command; }

const Case kCases[] = {
    {"EXECPAR.COM", nullptr, expected::kExecpar, 7},
    {"TIMER.COM", nullptr, expected::kTimer, 0},
    {"VIDEO.COM", nullptr, expected::kVideo, 0},
    {"KEYS.COM", nullptr, expected::kKeysStuffed, 0},
    {"KEYS.COM /K", kKeyList, std::string(expected::kKeysStuffed) + kKeysTyped, 0},
    {"PORTS.COM", nullptr, std::string(expected::kPortsCommon) + kPortsPcic, 0},
    {"MEMPSP.COM a  b", nullptr, expected::kMempsp, 0},
    {"DEVICE.COM TESTDRV.SYS /x Opt", nullptr, expected::kTestdrv, 0},
    {"DEVICE.COM TESTDRV.SYS /fail", nullptr, expected::kTestdrvFails, 1},  // a refused driver
    {"FILES.COM", nullptr, expected::kFiles, expected::kFilesStatus},
};

class VxpcPrograms : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { pc.stage(kAll); }
    vxrun::Pc pc;
};

// Standard output goes to a file on C: as in the DOSBox runs, so the bytes
// compare one for one (CR LF and all).
TEST_P(VxpcPrograms, PrintWhatTheyPrintInDosBox) {
    const Case& k = GetParam();
    std::vector<std::string> options{"--drive", "C=c"};
    if (k.keys) options.insert(options.end(), {"--keys", k.keys});
    vxrun::Outcome o;
    const std::string out = pc.run_to_file(options, k.command, &o);
    EXPECT_EQ(out, vxsupport::dos_text(k.expected)) << o.err;
    EXPECT_EQ(o.status, k.status) << o.err;
    EXPECT_EQ(o.err, "");
}

INSTANTIATE_TEST_SUITE_P(Services, VxpcPrograms, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return vxsupport::case_name(info.param.command); });

class VxpcProgram : public ::testing::Test {
  protected:
    void SetUp() override { pc.stage(kAll); }
    vxrun::Pc pc;
};

// FILES.COM as a person runs it: its text on vxpc's standard output, its exit
// code as vxpc's status, and nothing left on C:.
TEST_F(VxpcProgram, FilesRunsAsInDosBoxWithItsExitCode) {
    const vxrun::Outcome o = pc.run({"--drive", "C=c"}, "FILES.COM");
    EXPECT_EQ(o.out, expected::kFiles);
    EXPECT_EQ(o.status, expected::kFilesStatus);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(fs::exists(pc.c() / "FILES.TXT"));
}

// The real-mode run time holds int 23h: Ctrl-C or Ctrl-Break while the
// program waits ends it through exit, its clean-up first, with status 1.
TEST_F(VxpcProgram, CtrlBreakEndsARealModeProgramThroughItsExit) {
    pc.stage({"HELLO.COM", "HELLOEXE.EXE"});
    for (const char* program : {"HELLO.COM", "HELLOEXE.EXE"}) {
        for (const char* key : {"Ctrl-Break", "ctrl-c"}) {
            SCOPED_TRACE(std::string(program) + " " + key);
            const vxrun::Outcome o =
                pc.run({"--drive", "C=c", "--keys", key}, std::string(program) + " /BREAK");
            EXPECT_NE(o.out.find("arg 1: [/BREAK] 1A2B\n^C\nclean-up ran\n"), std::string::npos)
                << o.out;
            EXPECT_EQ(o.out.find("key "), std::string::npos) << o.out;
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, "");
        }
        // Any other key is a key.
        const vxrun::Outcome o =
            pc.run({"--drive", "C=c", "--keys", "x"}, std::string(program) + " /BREAK");
        EXPECT_NE(o.out.find("key 78\nclean-up ran\n"), std::string::npos) << o.out;
        EXPECT_EQ(o.status, 1);
    }
}

// The screen dump shows direct writes and int 10h output where the program
// put them (its own report went to a file).
TEST_F(VxpcProgram, VideoMemoryShowsInTheScreenDump) {
    vxrun::Outcome o;
    pc.run_to_file({"--drive", "C=c", "--screen", "screen.txt"}, "VIDEO.COM", &o);
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream dump(vxrun::read_file(pc.dir() / "screen.txt"));
    std::vector<std::string> rows;
    for (std::string line; std::getline(dump, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 25u);
    auto row = [&](int n) {
        std::string r = rows[size_t(n)];
        while (!r.empty() && r.back() == ' ') r.pop_back();
        return r;
    };
    EXPECT_EQ(row(0), "MOVES UP");  // scrolled up by the teletype at the bottom
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), "DIRECT");
    EXPECT_EQ(row(5), "          TTY");
    EXPECT_EQ(row(6), "next");
    EXPECT_EQ(row(7), "   XXXX");
    EXPECT_EQ(row(10), "up two");
    EXPECT_EQ(row(12), "");
    EXPECT_EQ(row(15), "down one");
    EXPECT_EQ(row(18), "left  inside");
    EXPECT_EQ(row(19), "right");
    EXPECT_EQ(row(23), "bottom");
    EXPECT_EQ(row(24), std::string(74, ' ') + "CORNER");  // the last cell did not scroll
}

// Every port access and the card window's memory reads appear in the trace,
// in order; word accesses as their two bytes.
TEST_F(VxpcProgram, PortsAndTheCardWindowShowInTheTrace) {
    vxrun::Outcome o;
    pc.run_to_file({"--drive", "C=c", "--trace", "trace.txt"}, "PORTS.COM", &o);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string trace = vxrun::read_file(pc.dir() / "trace.txt");
    const char* in_order[] = {
        "IN 0120 FF\n",                              // unclaimed
        "IN 0120 FF\nIN 0121 FF\n",                  // the word read
        "OUT 0120 5A\nIN 0120 FF\n",                 // nothing keeps the write
        "OUT 03E0 00\nIN 03E1 83\n",                 // identification
        "OUT 03E0 10\nOUT 03E1 D0\n",                // window start
        "OUT 03E0 11\nOUT 03E1 3E\n",                // index and data in one word
        "OUT 03E0 10\nIN 03E0 10\nIN 03E1 D0\n",     // word read of index and data
        "OUT 03E0 06\nOUT 03E1 01\nMRD D0000 01\n",  // window on, first CIS byte
        "MRD D0006 01\n",
    };
    size_t at = 0;
    for (const char* want : in_order) {
        const size_t found = trace.find(want, at);
        ASSERT_NE(found, std::string::npos)
            << "missing after offset " << at << ": " << want << "trace:\n"
            << trace;
        at = found + 1;
    }
}

// CONFIG.SYS loads the driver at boot: its INIT runs on the CPU with the
// DEVICE= text, prints through int 21h, and the report line follows.
TEST_F(VxpcProgram, DriverInConfigSysIsInitialisedAtBoot) {
    std::ofstream(pc.c() / "CONFIG.SYS", std::ios::binary)
        << "DEVICE=C:\\TESTDRV.SYS /fail\r\nDEVICE=TESTDRV.SYS /x Opt\r\n"
           "DEVICE=TESTDRV.SYS /again\r\n";
    const vxrun::Outcome o = pc.run({"--drive", "C=c", "boot"}, "");
    // Once the device TESTDRV is resident, TESTDRV.SYS names it, not the file.
    const std::string drivers =
        "TESTDRV init [C:\\TESTDRV.SYS /fail]\n"
        "TESTDRV word 1: /fail\n"
        "TESTDRV   status 810Ch  resident 0 bytes\n"
        "TESTDRV init [TESTDRV.SYS /x Opt]\n"
        "TESTDRV word 1: /x\n"
        "TESTDRV word 2: Opt\n"
        "TESTDRV   status 0100h  resident 1024 bytes\n"
        "Driver file not found: C:\\TESTDRV.SYS\n";
    EXPECT_NE(o.out.find(drivers), std::string::npos) << o.out << o.err;
    EXPECT_EQ(o.status, 0) << o.err;
}

struct Crash {
    const char* option;
    const char* fault;  // what the message names before CS:IP
};
void PrintTo(const Crash& c, std::ostream* os) { *os << c.option; }

class VxpcCrash : public VxpcProgram, public ::testing::WithParamInterface<Crash> {};

// The program prints where it will fault; vxpc names the fault and that
// CS:IP, ends non-zero, and the file the program left open is whole.
TEST_P(VxpcCrash, NamesTheFaultAndWhereAndEndsNonZero) {
    const vxrun::Outcome o =
        pc.run({"--drive", "C=c"}, std::string("CRASH.COM ") + GetParam().option);
    const size_t at = o.out.find(" at ");
    ASSERT_NE(at, std::string::npos) << o.out;
    const std::string where = o.out.substr(at + 4, 9);  // "SSSS:OOOO"
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(GetParam().fault), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(where), std::string::npos) << o.err << " wanted " << where;
    EXPECT_EQ(o.err.find("UC_ERR"), std::string::npos) << o.err;
    EXPECT_EQ(vxrun::read_file(pc.c() / "CRASH.TXT"), "not closed\r\n");
    for (const auto& e : fs::directory_iterator(pc.c()))
        EXPECT_TRUE(std::find(kAll.begin(), kAll.end(), e.path().filename().string()) !=
                        kAll.end() ||
                    e.path().filename() == "CRASH.TXT")
            << "left on C: " << e.path().filename();
}

INSTANTIATE_TEST_SUITE_P(Faults, VxpcCrash,
                         ::testing::Values(Crash{"/UD", "Invalid opcode at "},
                                           Crash{"/JMP", "Jump into device memory at "}),
                         [](const auto& info) { return vxsupport::case_name(info.param.option); });

}  // namespace
