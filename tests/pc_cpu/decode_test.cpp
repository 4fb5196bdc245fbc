// The look at a run of code before the engine translates it: the far call or
// jump with a register operand is found where it stands, and bytes that only
// look like one (inside another instruction's displacement or immediate,
// after the run has ended) are not taken for it.
#include "pc/cpu/decode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodeRun {
    const char* name;
    std::string code;
    bool code32;
    long found;  // the offset of the instruction, -1 for none
};

void PrintTo(const CodeRun& r, std::ostream* os) { *os << r.name; }

class DecodeTest : public ::testing::TestWithParam<CodeRun> {};

TEST_P(DecodeTest, FindsTheInstructionTheEngineCannotTranslate) {
    const CodeRun& r = GetParam();
    auto byte = [&](uint32_t i) { return i < r.code.size() ? int(uint8_t(r.code[i])) : -1; };
    EXPECT_EQ(pc::cpu::untranslatable_in_run(byte, r.code32), r.found);
}

std::string b(std::initializer_list<int> bytes) {
    std::string s;
    for (int v : bytes) s += char(v);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DecodeTest,
    ::testing::Values(
        CodeRun{"AtTheStart", b({0xFF, 0xD8}), false, 0},
        CodeRun{"FarJumpRegister", b({0xFF, 0xEF}), false, 0},
        CodeRun{"AfterPrefixes", b({0x90, 0x66, 0x26, 0xFF, 0xD8}), false, 1},
        CodeRun{"MemoryOperandIsFine", b({0xFF, 0x1E, 0x00, 0x10, 0xFF, 0xD8}), false, -1},
        CodeRun{"CallRegisterIsFine", b({0xFF, 0xD0, 0xFF, 0xD8}), false, -1},
        CodeRun{"InADisplacement16", b({0x8B, 0x80, 0xFF, 0xD8, 0x90, 0xFF, 0xD8}), false, 5},
        CodeRun{"InAnImmediate16", b({0xC7, 0x06, 0x34, 0x12, 0xFF, 0xD8, 0xFF, 0xE8}), false, 6},
        CodeRun{"InAnImmediate32", b({0x66, 0xB8, 0xFF, 0xD8, 0xFF, 0xD8, 0xFF, 0xDF}), false, 6},
        CodeRun{"InASibDisplacement32", b({0x8B, 0x84, 0x24, 0xFF, 0xD8, 0x00, 0x00, 0xFF, 0xD8}),
                true, 7},
        CodeRun{"AddressSizePrefix", b({0x67, 0x8B, 0x05, 0xFF, 0xD8, 0xFF, 0xD8, 0xFF, 0xD8}),
                false, 7},
        CodeRun{"TwoByteOpcodes", b({0x0F, 0xB6, 0xC0, 0x0F, 0xBA, 0xE0, 0xD8, 0xFF, 0xD8}), false,
                7},
        CodeRun{"TestImmediate", b({0xF6, 0xC1, 0xFF, 0xF7, 0xC1, 0xD8, 0xFF, 0xFF, 0xD8}), false,
                7},
        CodeRun{"AfterAJump", b({0xEB, 0x00, 0xFF, 0xD8}), false, -1},
        CodeRun{"AfterAConditionalJump", b({0x74, 0x02, 0xFF, 0xD8}), false, -1},
        CodeRun{"AfterAnInterrupt", b({0xCD, 0x21, 0xFF, 0xD8}), false, -1},
        CodeRun{"AfterAReturn", b({0xC3, 0xFF, 0xD8}), false, -1},
        CodeRun{"CodeEndsFirst", b({0x90, 0xFF}), false, -1}),
    [](const ::testing::TestParamInfo<CodeRun>& i) { return std::string(i.param.name); });

}  // namespace
