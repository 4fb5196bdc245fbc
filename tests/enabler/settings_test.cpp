// The settings file: each kind of line, what the user is told, and what ends
// up in the controller.
#include "rig.h"

namespace enablertest {
namespace {

using Settings = Rig;

struct LineCase {
    const char* line;
    std::vector<std::string> messages;              // in order
    std::vector<std::pair<uint8_t, uint8_t>> regs;  // register, value after the run
};

// Every message the parser can print, to count the ones a case did not expect.
int parser_messages(const std::string& out) {
    return count(out, "INI_ERROR:") + count(out, "ERROR: Unexpected EOL!!");
}

const LineCase LINE_CASES[] = {
    {"IO_WINDOW1=1F0,1F7", {}, {{0x08, 0xF0}, {0x09, 0x01}, {0x0A, 0xF7}, {0x0B, 0x01}}},
    {"IO_WINDOW1 = 1F0",
     {"INI_ERROR:0001: Unexpected EOL\n"},
     {{0x08, 0x70}, {0x09, 0x01}, {0x0A, 0x77}, {0x0B, 0x01}}},
    {"IO_WINDOW1=0x170,0x177", {}, {{0x08, 0x00}, {0x09, 0x00}, {0x0A, 0x70}, {0x0B, 0x01}}},
    {"IO_WINDOW1 =", {"INI_ERROR:0001: Unexpected EOL line ignored!\n"}, {{0x08, 0x70}}},
    {"IO_WINDOW1", {"ERROR: Unexpected EOL!!\n"}, {{0x08, 0x70}}},
    {"IO_WINDOW2=300", {"INI_ERROR:0001: Unexepected EOL\n"}, {{0x0C, 0x76}, {0x0D, 0x03}}},
    // Both of IO_WINDOW2's messages read the same, the first number missing too.
    {"IO_WINDOW2 =", {"INI_ERROR:0001: Unexepected EOL\n"}, {{0x0C, 0x76}, {0x0D, 0x03}}},
    {"IO_WINDOW2 zz", {"INI_ERROR:0001: Unexepected EOL\n"}, {{0x0C, 0x76}, {0x0E, 0x77}}},
    {"IO_WINDOW2 ; x", {"INI_ERROR:0001: Unexepected EOL\n"}, {{0x0C, 0x76}}},
    {"IO_WINDOW2=360 36F", {}, {{0x0C, 0x60}, {0x0D, 0x03}, {0x0E, 0x6F}, {0x0F, 0x03}}},
    {"irq_byte=6A", {}, {{0x03, 0x6A}}},
    {"IRQ_BYTE=16A", {}, {{0x03, 0x6A}}},  // the low byte of a wider number
    {"IRQ_BYTE\t6A", {"ERROR: Unexpected EOL!!\n"}, {{0x03, 0x6F}}},  // a tab is part of the label
    {" IRQ_BYTE=6A", {"INI_ERROR:0001: Unknown label -><- line ignored.\n"}, {{0x03, 0x6F}}},
    {"IO_CONTROL=11", {}, {{0x07, 0x11}}},
    {"WIN_ENABLE=C1", {}, {{0x06, 0xC0}}},  // memory window 0 is closed at the end
    {"GLOBAL_CONTROL=2", {}, {{0x1E, 0x02}}},
    {"CD&GEN_CONTROL=3", {}, {{0x16, 0x03}}},
    {"STSCHG_INT=0", {}, {{0x05, 0x00}}},
    {"S_BYTE05=41", {}, {{0x05, 0x41}}},
    {"s_byte2a=44", {}, {{0x2A, 0x44}}},
    {"S_BYTE3A=55", {}, {{0x3A, 0x01}}},  // accepted, but only the Cirrus table writes 3Ah
    {"S_BYTE40=1", {"INI_ERROR:0001: Unknown label ->S_BYTE40<- line ignored.\n"}, {}},
    {"S_BYTEA=1", {"INI_ERROR:0001: Unknown label ->S_BYTEA<- line ignored.\n"}, {}},
    {"WIN_ENABLE ; off", {"INI_ERROR:0001: Unexpected EOL line ignored!\n"}, {{0x06, 0xE0}}},
    {"WIN_ENABLE;x", {"ERROR: Unexpected EOL!!\n"}, {{0x06, 0xE0}}},
    {"; only a comment", {}, {}},
    {"", {}, {}},
    {"COREGS 41 00 01",
     {"INI_ERROR:0001: Unexpected EOL line ignored!\n",
      "INI_ERROR:0001: Unexpected EOL line ignored!\n"},
     {}},
};

TEST_F(Settings, EachKindOfLine) {
    for (const LineCase& k : LINE_CASES) {
        SCOPED_TRACE(k.line);
        sockets(DEMO_CARD);
        put_c("VX\\VXPOINT.INI", std::string(k.line) + "\n");
        auto r = run("C:\\VX\\VXPOINT.EXE");
        std::string rest = r.out;
        for (const std::string& m : k.messages) {
            size_t at = rest.find(m);
            ASSERT_NE(at, std::string::npos) << m;
            rest = rest.substr(at + m.size());
        }
        EXPECT_EQ(parser_messages(r.out), int(k.messages.size())) << r.out;
        EXPECT_TRUE(has(r.out, "Initialization using C:\\VX\\VXPOINT.INI completed!"));
        for (auto [index, value] : k.regs)
            EXPECT_EQ(reg(index), value) << "register " << int(index);
    }
}

TEST_F(Settings, EveryBadLineIsReportedWithItsNumberAndTheRunGoesOn) {
    put_c("VX\\VXPOINT.INI",
          "; VX settings\n"
          "\n"
          "IRQ_BYTE=6A\n"
          "NO_SUCH_LABEL=1\n"
          "IO_WINDOW1 = 1F0\n"
          "IO_WINDOW2 = 300\n"
          "COREGS 41\n"
          "WIN_ENABLE\n"
          "IRQ_BYTE ;\n"
          "S_BYTE40 = 00\n"
          "CSTSCHG=\n");
    auto r = run("C:\\VX\\VXPOINT.EXE");
    const std::string expected =
        "INI_ERROR:0004: Unknown label ->NO_SUCH_LABEL<- line ignored.\n"
        "INI_ERROR:0005: Unexpected EOL\n"
        "INI_ERROR:0006: Unexepected EOL\n"
        "INI_ERROR:0007: Unexpected EOL line ignored!\n"
        "INI_ERROR:0007: Unexpected EOL line ignored!\n"
        "INI_ERROR:0007: Unexpected EOL line ignored!\n"
        "INI_ERROR:0007: Unexpected EOL line ignored!\n"
        "ERROR: Unexpected EOL!!\n"
        "INI_ERROR:0009: Unexpected EOL line ignored!\n"
        "INI_ERROR:0010: Unknown label ->S_BYTE40<- line ignored.\n"
        "INI_ERROR:0011: Unexpected EOL line ignored!\n"
        "Found PCCARD: ";
    EXPECT_TRUE(has(r.out, expected)) << r.out;
    EXPECT_TRUE(has(r.out, "Initialization using C:\\VX\\VXPOINT.INI completed!"));
    EXPECT_EQ(reg(0x03), 0x6A);
}

TEST_F(Settings, ALineLongerThanOneReadCountsAsTwo) {
    std::string first = "IRQ_BYTE=6A";
    first += std::string(126 - first.size(), ' ');
    put_c("VX\\VXPOINT.INI", first + "MORE_TEXT=1\nBAD\n");
    auto r = run("C:\\VX\\VXPOINT.EXE");
    EXPECT_TRUE(has(r.out,
                    "INI_ERROR:0002: Unknown label ->MORE_TEXT<- line ignored.\n"
                    "ERROR: Unexpected EOL!!\n"));
    EXPECT_EQ(reg(0x03), 0x6A);
}

TEST_F(Settings, CoregsGoToTheCardsConfigurationRegisters) {
    put_c("VX\\VXPOINT.INI", "COREGS 43,0,2,0,1C\n");
    auto r = run("C:\\VX\\VXPOINT.EXE /I");
    EXPECT_TRUE(has(r.out, "Configuration registers: 43 00 02 00 1C \n"));
    // Index 3: the card decodes the secondary addresses itself.
    EXPECT_NE(in(0x177), 0xFF);
}

TEST_F(Settings, RegistersZeroAndOneAreWrittenLast) {
    put_c("VX\\VXPOINT.INI", "S_BYTE00=12\nS_BYTE01=34\nCSTSCHG=5\n");
    run("C:\\VX\\VXPOINT.EXE");
    auto w = writes();
    auto at = std::find(w.begin(), w.end(), RegAccess{0x02, 0xF5});
    ASSERT_NE(at, w.end());
    std::vector<RegAccess> tail(at, std::min(w.end(), at + 3));
    EXPECT_EQ(tail, (std::vector<RegAccess>{{0x02, 0xF5}, {0x01, 0x34}, {0x00, 0x12}}));
    EXPECT_NE(std::find(w.begin(), w.end(), RegAccess{0x04, 0x05}), w.end());
}

TEST_F(Settings, PWinsOverTheFile) {
    put_c("VX\\VXPOINT.INI", "IO_WINDOW1=1F0,1F7\nIO_WINDOW2=3F6,3F7\nWIN_ENABLE=E1\n");
    auto r = run("C:\\VX\\VXPOINT.EXE /P170");
    ASSERT_TRUE(has(r.out, "completed!"));
    EXPECT_EQ(reg(0x08), 0x70);
    EXPECT_EQ(reg(0x09), 0x01);
    EXPECT_EQ(reg(0x0A), 0x7F);
    EXPECT_EQ(reg(0x0B), 0x01);
    for (uint8_t r2 = 0x0C; r2 <= 0x0F; ++r2) EXPECT_EQ(reg(r2), 0x00) << int(r2);
    auto w = writes();
    EXPECT_NE(std::find(w.begin(), w.end(), RegAccess{0x06, 0x61}), w.end());
}

TEST_F(Settings, ANumberEndsAtTheFirstNonDigit) {
    // 3E0h reads 3E0h; the "h" only ends the number.
    put_c("VX\\VXPOINT.INI", "IO_WINDOW1=1F0h-1F7h\n");
    run("C:\\VX\\VXPOINT.EXE");
    EXPECT_EQ(reg(0x08), 0xF0);
    EXPECT_EQ(reg(0x0A), 0xF7);
}

}  // namespace
}  // namespace enablertest
