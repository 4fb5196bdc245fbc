// Programs that go after vxpc itself: a handle table written by hand, memory
// block chains that loop, instructions the engine cannot translate, EXE
// headers at the edge of what DOS takes. Each must end as DOS (or a CPU)
// would, with a clear message, and never take vxpc down or hang it.
#include <string>

#include "cpu_fixture.h"

using cpu_test::CpuTest;

TEST_F(CpuTest, ForceDuplicateOntoAHandleOfTheSameFileKeepsTheFileOpen) {
    put("DUPSAME.COM");
    auto r = run("DUPSAME");
    EXPECT_EQ(r.out, "both handles wrote\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read("DUP.TXT"), "datadata");
}

struct BrokenChain {
    const char* program;
    const char* printed;  // the program's own report, then DOS's at its end
};

class BrokenChainTest : public CpuTest, public ::testing::WithParamInterface<BrokenChain> {};

// The call that meets the loop is refused with error 7 (memory control
// blocks destroyed); the program's end finds the chain broken and the run
// ends as DOS's would, with DOS's message.
TEST_P(BrokenChainTest, IsRefusedAndEndsTheRun) {
    const BrokenChain& c = GetParam();
    put(std::string(c.program) + ".COM");
    auto r = run(c.program);
    EXPECT_EQ(r.out, c.printed);
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(
        r.fault.rfind("Memory allocation error (the memory control blocks are destroyed) at ", 0),
        0u)
        << r.fault;
}

INSTANTIATE_TEST_SUITE_P(
    Mcb, BrokenChainTest,
    ::testing::Values(BrokenChain{"MCBLOOP", "0007\nMemory allocation error\n"},
                      BrokenChain{"MCBPAIR", "0007\nMemory allocation error\n"}),
    [](const ::testing::TestParamInfo<BrokenChain>& i) { return std::string(i.param.program); });

struct Untranslatable {
    const char* name;
    std::string code;
    const char* printed;
    const char* at;  // the offset of CS:IP in the message
};

void PrintTo(const Untranslatable& u, std::ostream* os) { *os << u.name; }

class UntranslatableTest : public CpuTest, public ::testing::WithParamInterface<Untranslatable> {};

// A far call or jump with a register operand has no memory to take the far
// address from: a CPU raises an invalid opcode, and so must vxpc, wherever
// the instruction stands in its block.
TEST_P(UntranslatableTest, IsAnInvalidOpcode) {
    const Untranslatable& u = GetParam();
    write("BAD.COM", u.code);
    auto r = run("BAD");
    EXPECT_EQ(r.out, u.printed);
    EXPECT_EQ(r.status, 124);
    const std::string want = std::string(":") + u.at;
    EXPECT_EQ(r.fault.rfind("Invalid opcode at ", 0), 0u) << r.fault;
    ASSERT_GE(r.fault.size(), want.size());
    EXPECT_EQ(r.fault.substr(r.fault.size() - want.size()), want) << r.fault;
}

const std::string kPrintX =
    std::string("\xB4\x02\xB2\x78\xCD\x21", 6);  // mov ah,2; mov dl,'x'; int 21h

INSTANTIATE_TEST_SUITE_P(
    Engine, UntranslatableTest,
    ::testing::Values(Untranslatable{"FF_D8", "\xFF\xD8", "", "0100"},
                      Untranslatable{"FF_DF", "\xFF\xDF", "", "0100"},
                      Untranslatable{"FF_DE", "\xFF\xDE", "", "0100"},
                      Untranslatable{"FF_E8", "\xFF\xE8", "", "0100"},
                      Untranslatable{"FF_EE", "\xFF\xEE", "", "0100"},
                      Untranslatable{"FF_EF", "\xFF\xEF", "", "0100"},
                      Untranslatable{"O32_FF_D8", "\x66\xFF\xD8", "", "0100"},
                      Untranslatable{"O32_FF_E8", "\x66\xFF\xE8", "", "0100"},
                      Untranslatable{"SegmentPrefix", "\x26\xFF\xD8", "", "0100"},
                      // Inside a block, after instructions that run first.
                      Untranslatable{"AfterMoves",
                                     std::string("\xB8\x01\x00\x89\xC3\x90\xFF\xDB", 8), "",
                                     "0106"},
                      Untranslatable{"AfterAPrint", kPrintX + "\xFF\xD8", "x", "0106"},
                      // After a jump over data that looks like one.
                      Untranslatable{"JumpedOver", "\xEB\x02\xFF\xD8\x90\xFF\xE8", "", "0105"}),
    [](const ::testing::TestParamInfo<Untranslatable>& i) { return std::string(i.param.name); });

namespace {

// An EXE whose header is one paragraph: the image starts at 10h, inside the
// formatted part; the code at 1Ch ends with status 42.
std::string one_paragraph_exe() {
    std::string f(0x1C, '\0');
    auto put16 = [&](size_t at, uint16_t v) {
        f[at] = char(v & 0xFF);
        f[at + 1] = char(v >> 8);
    };
    f[0] = 'M', f[1] = 'Z';
    const std::string code = "\xB8\x2A\x4C\xCD\x21";  // mov ax,4C2Ah; int 21h
    const size_t total = f.size() + code.size();
    put16(0x02, uint16_t(total % 512));
    put16(0x04, uint16_t((total + 511) / 512));
    put16(0x08, 1);      // header paragraphs
    put16(0x0A, 0x10);   // min extra
    put16(0x0C, 0x10);   // max extra
    put16(0x10, 0x100);  // SP
    put16(0x14, 0x0C);   // IP: file offset 1Ch
    put16(0x18, 0x1C);   // relocation table (none)
    return f + code;
}

}  // namespace

struct ExeCase {
    const char* name;
    std::string file;
    const char* at_prompt;  // output when started at the prompt
    int prompt_status;
    const char* by_exec;  // PARENT.COM's output when it EXECs the file
    int exec_status;
};

void PrintTo(const ExeCase& e, std::ostream* os) { *os << e.name; }

class ExeHeaderTest : public CpuTest, public ::testing::WithParamInterface<ExeCase> {};

// The prompt and EXEC take or refuse a file alike.
TEST_P(ExeHeaderTest, LoadsAlikeAtThePromptAndThroughExec) {
    const ExeCase& e = GetParam();
    write("PROG.EXE", e.file);
    auto r = run("PROG");
    EXPECT_EQ(r.out, e.at_prompt);
    EXPECT_EQ(r.status, e.prompt_status);
    put("PARENT.COM");
    write("CHILD.COM", e.file);  // EXEC goes by the MZ mark, not by the name
    r = run("PARENT");
    EXPECT_EQ(r.out, e.by_exec);
    EXPECT_EQ(r.status, e.exec_status);
}

INSTANTIATE_TEST_SUITE_P(
    Mz, ExeHeaderTest,
    ::testing::Values(ExeCase{"OneParagraphHeader", one_paragraph_exe(), "", 42,
                              "child returned 002A\n", 43},
                      ExeCase{"CutShort", one_paragraph_exe().substr(0, 0x1E),
                              "Error in EXE file\n", 1, "000B EXEC failed\n", 1},
                      ExeCase{"LastPageCountTooBig",
                              [] {
                                  std::string f = one_paragraph_exe();
                                  f[2] = char(0x00), f[3] = char(0x02);  // 512
                                  return f;
                              }(),
                              "Error in EXE file\n", 1, "000B EXEC failed\n", 1}),
    [](const ::testing::TestParamInfo<ExeCase>& i) { return std::string(i.param.name); });

// The time limit (the fuzz targets' bound) also ends an endless loop with
// interrupts masked, where no timer tick comes.
TEST_F(CpuTest, ATimeLimitEndsAnEndlessLoopWithInterruptsMasked) {
    write("LOOP.COM", std::string("\xFA\xEB\xFE", 3));  // cli; jmp $
    pc::RunOptions opt;
    opt.time_limit_s = 0.05;
    auto r = run("LOOP", opt);
    EXPECT_EQ(r.status, 124);
    EXPECT_NE(r.time_limit.find(":0101"), std::string::npos) << r.time_limit;
}

struct CodeEnd {
    const char* name;
    std::string code;
    const char* fault;  // the message up to CS:IP
    const char* at;     // its end (the program's own segment varies)
};

void PrintTo(const CodeEnd& c, std::ostream* os) { *os << c.name; }

class CodeEndTest : public CpuTest, public ::testing::WithParamInterface<CodeEnd> {};

// Straight code that runs off its segment's end or out of RAM stops there, as
// a 386 does, with the address of the first instruction it cannot run.
TEST_P(CodeEndTest, StopsWhereTheCodeEnds) {
    const CodeEnd& c = GetParam();
    write("RUNOFF.COM", c.code);
    auto r = run("RUNOFF");
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.fault.rfind(c.fault, 0), 0u) << r.fault;
    const std::string at = c.at;
    ASSERT_GE(r.fault.size(), at.size());
    EXPECT_EQ(r.fault.substr(r.fault.size() - at.size()), at) << r.fault;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, CodeEndTest,
    ::testing::Values(
        // Two NOPs written at FFFEh, then a jump there: IP runs past FFFFh.
        CodeEnd{"PastTheSegment",
                std::string("\xC6\x06\xFE\xFF\x90\xC6\x06\xFF\xFF\x90\xE9\xF1\xFE", 13),
                "General protection fault (code past the end of its segment) at ", ":00010000"},
        // Sixteen NOPs at BFFF:0000, then a far jump there: the code runs into
        // the adapter area at C000:0000.
        CodeEnd{"IntoTheDeviceWindows",
                std::string("\xB8\xFF\xBF\x8E\xC0\xBF\x00\x00\xB9\x10\x00\xB0\x90\xF3\xAA"
                            "\xEA\x00\x00\xFF\xBF",
                            20),
                "Jump into device memory at ", "BFFF:0010"}),
    [](const ::testing::TestParamInfo<CodeEnd>& i) { return std::string(i.param.name); });
