// Real-mode programs on the CPU: output through int 21h, exit codes, EXEC,
// memory blocks, vectors and the timer, video memory, keys, ports, faults.
#include <unicorn/unicorn.h>

#include <fstream>
#include <iterator>

#include "cpu_fixture.h"
#include "pc/api.h"
#include "pc/bios/clock.h"
#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"
#include "pc/dos/images.h"
#include "pc/dos/program.h"

namespace cpu_test {
namespace {

TEST_F(CpuTest, ComProgramPrintsAndItsExitCodeIsTheStatus) {
    put("HELLO.COM");
    auto r = run("HELLO");
    EXPECT_EQ(r.out, "Hello from x86\n");
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.row(1).substr(0, 14), "Hello from x86");
}

// int 21h as the CPU runs it, whether the vector is DOS's (answered without
// the trip through the BIOS stub), the program's own, or the program's chained
// to DOS's: registers, stack frame, carry, IF and DF (each case prints its
// letter, or '!').
TEST_F(CpuTest, Int21hFromAProgramLeavesRegistersStackAndFlagsAsTheCpuWould) {
    put("INTCALL.COM");
    for (int pass = 0; pass < 2; ++pass) {  // the second on code already translated
        auto r = run("INTCALL");
        EXPECT_EQ(r.out, "ABCDEF\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.fault, "");
    }
}

TEST_F(CpuTest, ExecRunsTheChildWithItsTailAndTheParentGetsItsCode) {
    put("PARENT.COM");
    put("CHILD.COM");
    auto r = run("PARENT");
    // The child's code 2Ah is 42 and the parent ends with 43, one more. The status therefore shows
    // that the code passed through the parent and was not simply handed on.
    EXPECT_EQ(r.out, "[ abc]\nC:\\CHILD.COM\nchild returned 002A\n");
    EXPECT_EQ(r.status, 43);
}

TEST_F(CpuTest, ExecLoadsAnOverlayAndAProgramWithoutRunningIt) {
    put("OVERLAY.COM");
    put("CHILD.COM");
    // The overlay is raw code without a header: B8 34 12 loads AX with 1234h, low byte first, and
    // CB is a far return, so the parent has to reach it with a far call.
    write("OVL.BIN", std::string("\xB8\x34\x12\xCB", 4));  // mov ax, 1234h; retf
    auto r = run("OVERLAY");
    EXPECT_EQ(r.out, "1234\n0100\n");
    EXPECT_EQ(r.status, 0);
}

// CHILD.COM is deliberately not put on the drive. DOS error 2 means file not found.
TEST_F(CpuTest, ExecOfAMissingFileFailsWithError2) {
    put("PARENT.COM");
    auto r = run("PARENT");
    EXPECT_EQ(r.out, "0002 EXEC failed\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(CpuTest, ExecOfATaggedFileRunsTheRegisteredProgram) {
    // The host function and the file meet through the tag T-CPU-CHILD. The file is stored as
    // CHILD.COM, so the same PARENT.COM starts it unchanged; the 9 returned here comes back as the
    // child's code 0009, and the parent ends with 10.
    pc::register_program("T-CPU-CHILD", [](pc::Program& p) {
        dos::fputs(("host child [" + p.tail() + "]\n").c_str(), p.std_out());
        return 9;
    });
    put("PARENT.COM");
    const auto exe = pc::make_exe("T-CPU-CHILD", pc::exit_stub());
    write("CHILD.COM", std::string(exe.begin(), exe.end()));
    auto r = run("PARENT");
    EXPECT_EQ(r.out, "host child [ abc]\nchild returned 0009\n");
    EXPECT_EQ(r.status, 10);
}

class CpuWindowsTest : public CpuTest {
  protected:
    // SetUp appends this text after the [drives] section, so it has to open with a section header
    // of its own. The override takes effect because SetUp runs on the finished object, not in a
    // constructor.
    std::string extra_ini() const override {
        return "[dos]\nversion = MS-DOS Version 5.0\n[windows]\nrunning = enhanced 3.11\n";
    }
};

TEST_F(CpuWindowsTest, SystemFunctionsAnswerFromTheMachineFile) {
    put("SYSFN.COM");
    pc::RunOptions opt;
    // The trace lies beside the folder C, not in it, so it never shows up as a file on the drive.
    opt.trace_path = (root_ / "trace.txt").string();
    // Versions print as words with the major number in the low byte: 5.00 is 0005, and 3.11 is
    // 0B03 because 0Bh is 11.
    auto r = run("SYSFN", opt);
    // 5.00 twice, switch '/', Windows 3.11, PSP, an unknown function fails
    // twice with error 1, vector 60h as set.
    EXPECT_EQ(r.out, "00050005/\n0B03\n00010001\n1234\n");
    EXPECT_EQ(r.status, 0);
    std::ifstream in(root_ / "trace.txt");
    const std::string trace(std::istreambuf_iterator<char>(in), {});
    // The whole file is compared: two failures are printed above, yet a single line may be traced,
    // and any other traced call would fail the test.
    EXPECT_EQ(trace, "INT 21 AH=77 not implemented\n");
}

TEST_F(CpuTest, MemoryBlocksAreAllocatedFreedAndResized) {
    put("MEMORY.COM");
    auto r = run("MEMORY");
    EXPECT_EQ(r.out, "0008\ngrown in place\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CpuTest, SlicesNeitherRepeatNorLoseWork) {
    put("STRESS.COM");
    auto r = run("STRESS");
    EXPECT_EQ(r.out, "all calls answered\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CpuTest, HookedTimerVectorSeesTicksAndMaskedTicksAreLost) {
    put("TIMER.COM");
    auto r = run("TIMER");
    EXPECT_EQ(r.out, "three ticks seen\nno tick while masked\ntwo seconds polled\n");
    EXPECT_EQ(r.status, 0);
    // The hooked 1Ch chained to the BIOS: the vector is the BIOS stub again.
    pc::cpu::BusMemory mem(machine().bus());
    // A vector takes four bytes, offset first and segment second, so the segment of 1Ch is at 70h
    // + 2 = 72h. The machine outlives the run, which is why its memory can still be read here.
    EXPECT_EQ(mem.read16(0x1C * 4 + 2), 0xF000);
}

TEST_F(CpuTest, VideoMemoryAndInt10hShowOnTheScreen) {
    put("VIDEO.COM");
    auto r = run("VIDEO");
    EXPECT_EQ(r.ch(1, 1), 'X');
    EXPECT_EQ(r.attr(1, 1), 0x1E);
    // 09h left the cursor where it was: DOS output overwrites the characters
    // and keeps their attribute.
    EXPECT_EQ(r.row(5).substr(9, 7), "0409YY ");
    // Columns count from 1 in attr but from 0 in substr: position 9 of the row is column 10. The
    // six characters 0409YY fill columns 10 to 15, and column 16 must still have the plain
    // attribute 07h.
    for (int x = 10; x < 16; ++x) EXPECT_EQ(r.attr(x, 5), 0x2F) << x;
    EXPECT_EQ(r.attr(16, 5), 0x07);
    EXPECT_EQ(r.row(6).substr(0, 6), "Z5003 ");  // teletype; 80 columns, mode 3
    EXPECT_EQ(r.out, "0409\n5003\n");
}

TEST_F(CpuTest, KeysComeFromTheKeyList) {
    put("KEYS.COM");
    pc::RunOptions opt;
    opt.keys = "a,Enter";
    auto r = run("KEYS", opt);
    // Each key prints as a word with the scan code in the high byte and the character in the low
    // one: 1E61 is the A key with 'a' (61h), 1C0D is Enter with a carriage return.
    EXPECT_EQ(r.out, "1E61 1C0D \n");
}

struct BreakCase {
    const char* tail;
    const char* out;
    int status;
};

class CpuBreakTest : public CpuTest, public ::testing::WithParamInterface<BreakCase> {};

// Ctrl-Break puts 0000h into the buffer and sets the BIOS flag; the console
// call after it runs int 23h: a handler's IRET (or RETF with carry clear) runs
// the call again, RETF with carry set and DOS's own handler end the program.
TEST_P(CpuBreakTest, CtrlBreakRunsInt23hAtTheNextConsoleCall) {
    put("CTRLBRK.COM");
    pc::RunOptions opt;
    opt.keys = "Ctrl-Break";
    auto r = run(std::string("CTRLBRK ") + GetParam().tail, opt);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_FALSE(r.keys_exhausted);
}

INSTANTIATE_TEST_SUITE_P(Handlers, CpuBreakTest,
                         ::testing::Values(BreakCase{"i", "ready\n^C\nafter 000000800001\n", 5},
                                           BreakCase{"c", "ready\n^C\nafter 000000800001\n", 5},
                                           BreakCase{"r", "ready\n^C\n", 0},
                                           BreakCase{"", "ready\n^C\n", 0}),
                         [](const auto& i) {
                             return std::string(*i.param.tail ? i.param.tail : "dos");
                         });

struct CriticalCase {
    const char* tail;
    const char* keys;  // after the disk taken out and the key the program waits for
    std::string out;
    int status;
};

// Drive A: a set of two disks, with the disk taken out before the calls.
class CpuCriticalTest : public CpuTest, public ::testing::WithParamInterface<CriticalCase> {
  protected:
    std::string extra_ini() const override {
        std::filesystem::create_directories(root_ / "D1");
        std::filesystem::create_directories(root_ / "D2");
        return "A = " + (root_ / "D1").string() + ";" + (root_ / "D2").string() + "\n";
    }
};

// A call that needs the disk of an empty drive runs int 24h with the flags
// (disk, read or write, directory area, Fail and Retry allowed), the drive
// and error 02h, the caller's registers saved below the frame to DOS and its
// int 21h frame above them. Retry runs the call again (here into the same
// empty drive), Fail and Ignore (not allowed) end it with error 53h, Abort
// ends the program. DOS's own handler asks and reads keys until one answers.
TEST_P(CpuCriticalTest, AnEmptyDriveRaisesTheCriticalError) {
    put("CRITERR.COM");
    pc::RunOptions opt;
    opt.keys = std::string("disk:0,x") + GetParam().keys;
    auto r = run(std::string("CRITERR ") + GetParam().tail, opt);
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_FALSE(r.keys_exhausted);
    // A retry that found the disk back made the file on it.
    EXPECT_EQ(std::filesystem::exists(root_ / "D1" / "NEW.TXT"),
              GetParam().out.find("00050000") != std::string::npos);
}

const std::string kFailed = "ready\n00530001\n00530907\n00530001\n1D0000023C000001";
INSTANTIATE_TEST_SUITE_P(
    Handlers, CpuCriticalTest,
    ::testing::Values(
        CriticalCase{"r", "", kFailed + "0004\n", 5}, CriticalCase{"f", "", kFailed + "0002\n", 5},
        CriticalCase{"i", "", kFailed + "0002\n", 5}, CriticalCase{"a", "", "ready\n", 0},
        CriticalCase{"", ",z,f,disk:1,r",
                     "ready\n\nNot ready reading drive A\nAbort, Retry, Fail?F\n00530001\n00530907\n"
                     "\nNot ready writing drive A\nAbort, Retry, Fail?R\n00050000\n"
                     "00000000000000000000\n",
                     5},
        CriticalCase{"", ",a", "ready\n\nNot ready reading drive A\nAbort, Retry, Fail?A\n", 0}),
    [](const auto& i) {
        return std::string(*i.param.tail ? i.param.tail : "dos") +
               (std::string(i.param.keys).find(",a") != std::string::npos ? "_abort" : "");
    });

TEST_F(CpuTest, CtrlCKeyTokenIsCtrlBreakAndTheTimeLimitStopsAnEndlessLoop) {
    put("CTRLBRK.COM");
    pc::RunOptions opt;
    opt.keys = "ctrl-c";
    EXPECT_EQ(run("CTRLBRK i", opt).out, "ready\n^C\nafter 000000800001\n");
    // jmp $: runs for ever without the limit.
    write("LOOP.COM", std::string("\xEB\xFE", 2));
    opt.keys = "";
    opt.time_limit_s = 2;
    auto r = run("LOOP", opt);
    EXPECT_EQ(r.status, 124);
    EXPECT_NE(r.time_limit.find(":0100"), std::string::npos) << r.time_limit;
    EXPECT_GE(machine().clock().now_ns(), 2000000000u);
    EXPECT_LT(machine().clock().now_ns(), 2100000000u);
}

TEST_F(CpuTest, PortsAndDeviceWindowsGoThroughTheBusAndTheTrace) {
    put("PORTS.COM");
    uint8_t written = 0;
    // Reads answer 50h plus the offset, so the first byte of the window appears as 50 in the
    // trace. A write at any offset but 10h sets written back to 0, so 41h survives only if the
    // last write went to D0010.
    auto window = machine().bus().map_memory(
        0xD0000, 0x1000, [](uint32_t off) { return uint8_t(0x50 + off); },
        [&](uint32_t off, uint8_t v) { written = uint8_t(off == 0x10 ? v : 0); });
    pc::RunOptions opt;
    opt.trace_path = (root_ / "trace.txt").string();
    auto r = run("PORTS", opt);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(written, 0x41);
    std::ifstream in(root_ / "trace.txt");
    const std::string trace(std::istreambuf_iterator<char>(in), {});
    // Each fragment is searched from the start, so their order among each other is not checked.
    // Where a fragment ends after the port number of an IN, the value read is left open.
    for (const char* line : {"OUT 03E0 00\nIN 03E1 ", "OUT 03E0 02\nOUT 03E1 01\nIN 03E0 ",
                             "MRD D0000 50\nMWR D0010 41\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
}

TEST_F(CpuTest, ProtectedModeAndBackWithTheProgramsOwnGdt) {
    put("PMODE.COM");
    auto r = run("PMODE");
    EXPECT_EQ(r.out, "12345678\n");
    EXPECT_EQ(r.status, 0);
}

// One faulting program and what its run must report. The message is compared at its start and its
// end only; whatever stands between the two parts, such as a real-mode segment that depends on
// where the program was loaded, is not checked.
struct CrashCase {
    const char* name;
    const char* program;
    const char* printed;
    const char* fault_start;  // the message up to the segment of CS:IP
    const char* fault_end;    // its offset part
};

class CrashTest : public CpuTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashTest, EndsTheRunWithTheFaultAndItsAddress) {
    const CrashCase& c = GetParam();
    put(std::string(c.program) + ".COM");
    auto r = run(c.program);
    EXPECT_EQ(r.out, c.printed);
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.fault.substr(0, std::string(c.fault_start).size()), c.fault_start) << r.fault;
    const std::string end = c.fault_end;
    // Without this check a message shorter than the expected end would make the unsigned
    // subtraction below wrap, and substr would throw.
    ASSERT_GE(r.fault.size(), end.size());
    EXPECT_EQ(r.fault.substr(r.fault.size() - end.size()), end) << r.fault;
}

// A .COM program starts at offset 0100h, so :0107 is seven bytes into the file. In the
// protected-mode case the selector 0008 is fixed and belongs to the compared start. The names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, CrashTest,
    ::testing::Values(CrashCase{"invalid_opcode", "CRASH", "before the crash\n",
                                "Invalid opcode at ", ":0107"},
                      CrashCase{"jump_into_unmapped_memory", "PMJUMP", "into protected mode\n",
                                "Jump into unmapped memory (00200000h) at 0008:", "00200000"}),
    [](const ::testing::TestParamInfo<CrashCase>& i) { return std::string(i.param.name); });

// Every way the engine can stop is named in vxpc's words, never the engine's.
TEST(CpuStopReason, EveryEngineErrorHasAMessageOfOurOwn) {
    // Starts after UC_ERR_OK, which is no error, and relies on the engine's error codes being
    // numbered without gaps.
    for (int e = UC_ERR_NOMEM; e <= UC_ERR_EXCEPTION; ++e) {
        const std::string text = pc::cpu::stop_reason(e, 0x01234);
        EXPECT_FALSE(text.empty()) << e;
        EXPECT_EQ(text.find(uc_strerror(uc_err(e))), std::string::npos) << e << ": " << text;
        EXPECT_EQ(text.find("UC_"), std::string::npos) << e << ": " << text;
    }
    EXPECT_EQ(pc::cpu::stop_reason(UC_ERR_FETCH_PROT, 0xE1234), "Jump into device memory");
    EXPECT_EQ(pc::cpu::stop_reason(UC_ERR_FETCH_UNMAPPED, 0x200000), "Jump into unmapped memory");
}

// A divide error is a fault: the saved IP is that of the divide itself, so a handler that returned
// without changing IP or the operands would meet the same fault again.
TEST_F(CpuTest, DivideErrorGoesToVector0WithIpAtTheDivide) {
    put("DIVIDE.COM");
    auto r = run("DIVIDE");
    EXPECT_EQ(r.out, "divide error handled\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CpuTest, DriverInConfigSysIsInitialisedOnTheCpu) {
    put("CPUDRV.SYS");
    write("CONFIG.SYS", "DEVICE=C:\\CPUDRV.SYS /X:1 hello\r\n");
    pc::RunOptions opt;
    opt.boot = true;
    opt.cd = "C:\\";
    auto r = run("", opt);
    // The text is searched for, not compared whole, so other boot output may surround it. In the
    // status word 0100h only the done bit is set; the error bit 8000h is clear.
    EXPECT_NE(r.out.find("C:\\CPUDRV.SYS /X:1 hello\nCPUDRV$   status 0100h  resident 33 bytes\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace cpu_test
