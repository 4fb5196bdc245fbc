// The CPU keeps translated code across runs and machines (its engine is
// pooled with the machine's RAM): code that memory no longer holds must never
// run, and a machine must find the CPU as a new one would be.
#include <ostream>
#include <string>
#include <vector>

#include "cpu_fixture.h"

namespace cpu_test {
namespace {

// mov dl, c; mov ah, 02h; int 21h; mov ax, 4C00h + code; int 21h
std::string print_and_exit(char c, uint8_t code) {
    return std::string{'\xB2', c,          '\xB4', '\x02', '\xCD', '\x21',
                       '\xB8', char(code), '\x4C', '\xCD', '\x21'};
}

struct Pair {
    const char* name;
    bool new_machine;  // the second program runs on a new machine
    std::string first;
    std::string first_out;
    int first_status;
    std::string second;
    std::string second_out;
    int second_status;
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.name; }

class SecondProgramTest : public CpuTest, public ::testing::WithParamInterface<Pair> {};

// Both programs load at the same address; the second one runs its own bytes.
TEST_P(SecondProgramTest, RunsItsOwnCode) {
    const Pair& p = GetParam();
    write("PROG.COM", p.first);
    auto r = run("PROG");
    EXPECT_EQ(r.out, p.first_out);
    EXPECT_EQ(r.status, p.first_status);
    if (p.new_machine) new_machine();
    write("PROG.COM", p.second);
    r = run("PROG");
    EXPECT_EQ(r.out, p.second_out);
    EXPECT_EQ(r.status, p.second_status);
    EXPECT_EQ(r.fault, "");
}

const Pair pairs[] = {
    // Only an immediate inside the first block differs.
    Pair{"NewMachineOneByteDiffers", true, print_and_exit('A', 1), "A", 1, print_and_exit('B', 2),
         "B", 2},
    Pair{"SameMachineOneByteDiffers", false, print_and_exit('A', 1), "A", 1, print_and_exit('B', 2),
         "B", 2},
    // A shorter program of other instructions where the first one's code was.
    Pair{"NewMachineShorterProgram", true, print_and_exit('A', 1), "A", 1,
         std::string{'\xB8', '\x03', '\x4C', '\xCD', '\x21'}, "", 3},
    // The change lies far into one long block, in the next chunk of memory.
    Pair{"NewMachineChangeFarIntoALongBlock", true,
         std::string(300, '\x90') + print_and_exit('A', 1), "A", 1,
         std::string(300, '\x90') + print_and_exit('D', 5), "D", 5},
    // A jump over bytes that the first program ran as code.
    Pair{"NewMachineJumpOverOldCode", true, print_and_exit('A', 1), "A", 1,
         "\xEB\x06" + std::string(6, '\x90') + print_and_exit('C', 4), "C", 4}};

std::string pair_name(const ::testing::TestParamInfo<Pair>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(CodeCache, SecondProgramTest, ::testing::ValuesIn(pairs), pair_name);

// Function 3Fh reads new bytes over a routine that already ran; the next call
// runs the new bytes.
TEST_F(CpuTest, CodeReadOverByTheHostRunsTheNewBytes) {
    put("HOSTOVER.COM");
    // mov dl, 'N'; mov ah, 02h; int 21h; ret
    write("NEW.BIN", std::string{'\xB2', 'N', '\xB4', '\x02', '\xCD', '\x21', '\xC3'});
    auto r = run("HOSTOVER");
    EXPECT_EQ(r.out, "ON\n");
    EXPECT_EQ(r.status, 0);
}

// The program stores code and changes it with its own stores: every call runs
// the bytes stored last, also in a page that took data stores before it held
// code, for an instruction that changes the next one, and after the CPU
// dropped a routine it had run.
TEST_F(CpuTest, CodeStoredByTheProgramRunsAsStoredLast) {
    put("SMC.COM");
    auto r = run("SMC");
    EXPECT_EQ(r.out, "ABCDEF\n");
    EXPECT_EQ(r.status, 0);
    // Again on the same machine: the engine keeps what it translated.
    r = run("SMC");
    EXPECT_EQ(r.out, "ABCDEF\n");
}

// Data stores beside code in the same page (the same 16 bytes too), then
// stores into that code: a short routine, the end of a long one, the same
// bytes through another segment, and a routine that ran in protected mode.
TEST_F(CpuTest, StoresBesideCodeLeaveItAndStoresIntoItChangeIt) {
    put("SMCNEAR.COM");
    for (int pass = 0; pass < 2; ++pass) {
        auto r = run("SMCNEAR");
        EXPECT_EQ(r.out, "ABCDE\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.fault, "");
    }
}

// REP STOS in each width, up and down, at the end of a segment, over a
// routine that ran and at an odd address in another segment: memory, DI and
// CX come out as the CPU leaves them (the fill of plain RAM is done in one go
// from the second repeat on).
TEST_F(CpuTest, RepeatedStoresFillAsTheCpuDoes) {
    put("REPSTOS.COM");
    auto r = run("REPSTOS");
    EXPECT_EQ(r.out, "ABCDEFGHI\n");
    EXPECT_EQ(r.status, 0);
    r = run("REPSTOS");
    EXPECT_EQ(r.out, "ABCDEFGHI\n");
}

// EXEC loads the second child into the memory that the first one left.
TEST_F(CpuTest, ExecOverAFinishedChildRunsTheNewChild) {
    put("EXECTWO.COM");
    write("FIRST.COM", print_and_exit('A', 1));
    write("SECOND.COM", print_and_exit('B', 2));
    auto r = run("EXECTWO");
    EXPECT_EQ(r.out, "A0001\nB0002\n");
    EXPECT_EQ(r.status, 0);
    // And the other way round on the same machine: each run its own bytes.
    write("FIRST.COM", print_and_exit('C', 3));
    write("SECOND.COM", print_and_exit('A', 1));
    r = run("EXECTWO");
    EXPECT_EQ(r.out, "C0003\nA0001\n");
}

// A program that leaves the CPU in protected mode (its own GDT and IDT, flat
// segments, a fault) does not leave that to the next machine.
TEST_F(CpuTest, NextMachineFindsTheCpuInRealModeWithCleanState) {
    put("CPUSTATE.COM");
    put("PMSTAY.COM");
    put("HELLO.COM");
    const auto before = run("CPUSTATE");
    ASSERT_EQ(before.status, 0) << before.fault;
    const int msw = std::stoi(before.out.substr(0, 4), nullptr, 16);
    EXPECT_EQ(msw & 1, 0) << before.out;

    new_machine();
    const auto pm = run("PMSTAY");
    // It stopped in its 32-bit code segment.
    EXPECT_NE(pm.fault.find("at 0008:"), std::string::npos) << pm.fault << pm.out;

    new_machine();
    const auto after = run("CPUSTATE");
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(after.status, 0) << after.fault;
    const auto hello = run("HELLO");
    EXPECT_EQ(hello.out, "Hello from x86\n");
    EXPECT_EQ(hello.status, 7);
}

// The same on one machine: the next program's CPU state is a fresh one's.
TEST_F(CpuTest, NextProgramOnTheSameMachineStartsInRealMode) {
    put("CPUSTATE.COM");
    put("PMSTAY.COM");
    const auto before = run("CPUSTATE");
    const auto pm = run("PMSTAY");
    // It stopped in its 32-bit code segment.
    EXPECT_NE(pm.fault.find("at 0008:"), std::string::npos) << pm.fault << pm.out;
    const auto after = run("CPUSTATE");
    EXPECT_EQ(after.status, 0) << after.fault;
    const int msw = std::stoi(after.out.substr(0, 4), nullptr, 16);
    EXPECT_EQ(msw & 1, 0) << after.out;
}

}  // namespace
}  // namespace cpu_test
