// Real-mode programs on the CPU: output through int 21h, exit codes, EXEC,
// memory blocks, vectors and the timer, video memory, keys, ports, faults.
#include "cpu_fixture.h"

namespace cpu_test {
namespace {

TEST_F(CpuTest, ComProgramPrintsAndItsExitCodeIsTheStatus) {
    put("HELLO.COM");
    auto r = run("HELLO");
    EXPECT_EQ(r.out, "Hello from x86\n");
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.row(1).substr(0, 14), "Hello from x86");
}

}  // namespace
}  // namespace cpu_test
