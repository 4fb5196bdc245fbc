// Programs that do what DOS allows but few programs do: EXEC 01h with the
// child started by the parent, divide errors with and without a handler, a
// jump into the host's return trap, 32-bit code far into a high segment.
#include "cpu_fixture.h"

namespace cpu_test {
namespace {

class HostileTest : public CpuTest {
  protected:
    // The largest block a small program finds free, as FREEMEM prints it.
    std::string largest_free() {
        auto r = run("FREEMEM");
        EXPECT_EQ(r.status, 0) << r.out << r.fault;
        return r.out;
    }
};

// The child's end is its own: the parent goes on at the terminate address
// with its stack as the call left it, is the current process again, and gets
// the child's code; the memory of both is free afterwards. FreeDOS in QEMU
// prints the same (DOSBox's DOS ends the parent: not a peer for this).
TEST_F(HostileTest, ChildLoadedWithExec01hEndsItselfNotItsParent) {
    put("LOADRUN.COM");
    put("CHILD.COM");
    put("FREEMEM.COM");
    const std::string before = largest_free();
    auto r = run("LOADRUN");
    EXPECT_EQ(r.out, "[ abc]\nC:\\CHILD.COM\nchild returned 002A\n") << r.fault;
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(largest_free(), before);
}

// A parent that loads a child, takes its own PSP back and ends: the child it
// never ran goes with it.
TEST_F(HostileTest, ChildNeverRunIsFreedWithItsParent) {
    put("OVERLAY.COM");
    put("CHILD.COM");
    put("FREEMEM.COM");
    write("OVL.BIN", std::string("\xB8\x34\x12\xCB", 4));
    const std::string before = largest_free();
    auto r = run("OVERLAY");
    EXPECT_EQ(r.status, 0) << r.out << r.fault;
    EXPECT_EQ(largest_free(), before);
}

TEST_F(HostileTest, EveryDivideErrorReachesTheProgramsHandler) {
    put("DIVIDES.COM");
    auto r = run("DIVIDES");
    std::string want;
    for (int i = 0; i < 5; ++i) want += "divide error\n";
    EXPECT_EQ(r.out, want + "went on\n") << r.fault;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.fault, "");
}

// Without a handler DOS says so and ends the program as Ctrl-Break does; the
// parent sees type 1 and the code FFh.
TEST_F(HostileTest, UnhandledDivideErrorEndsTheProgramWithDivideOverflow) {
    put("DIVNONE.COM");
    auto r = run("DIVNONE");
    EXPECT_EQ(r.out, "before the divide\n\nDivide overflow\n") << r.fault;
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.fault, "");

    put("PARENT.COM");
    put("DIVNONE.COM", "CHILD.COM");
    r = run("PARENT");
    EXPECT_EQ(r.out, "before the divide\n\nDivide overflow\nchild returned 01FF\n") << r.fault;
    EXPECT_EQ(r.status, 0);  // PARENT ends with the code plus one
}

// Not an end through DOS: a fault naming the place, and the program's memory
// is free for the next one.
TEST_F(HostileTest, JumpIntoTheHostReturnTrapIsAFaultAndFreesTheProgram) {
    put("HOSTRET.COM");
    put("FREEMEM.COM");
    const std::string before = largest_free();
    auto r = run("HOSTRET");
    EXPECT_EQ(r.out, "before the jump\n");
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.fault, "Jump into the BIOS's return trap at F000:0410");
    EXPECT_EQ(largest_free(), before);
}

TEST_F(HostileTest, ThirtyTwoBitCodeFarIntoAHighSegmentRunsManySlices) {
    put("PMHIGH.COM");
    auto r = run("PMHIGH");
    EXPECT_EQ(r.out, "back in real mode\n") << r.fault;
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace cpu_test
