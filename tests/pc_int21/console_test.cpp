// 01h-0Ch: keys from the keyboard model, output through standard output, and
// standard input redirected to a file.
#include "int21_fixture.h"
#include "pc/bios/keyboard.h"

namespace int21test {
namespace {

struct ConsoleCase {
    const char* name;
    const char* typed;
    uint16_t ax, dx;
    const char* shown;  // on the console
    int al;             // -1: not checked
    int zero = -1;      // ZF after the call, -1: not checked
};

class Console : public Int21Test, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(Console, Function) {
    boot();
    const auto& k = GetParam();
    keys.type(k.typed);
    put_string(kData, 0, "Hello, DOS$ not this");
    auto r = ax(k.ax);
    r.set_dx(k.dx);
    r.eflags |= pc::cpu::flag::ZERO;  // whatever it was: 06h input sets or clears it
    if (k.zero == 1) r.eflags &= ~pc::cpu::flag::ZERO;
    r = call(r);
    EXPECT_EQ(keys.out, k.shown);
    if (k.al >= 0) {
        EXPECT_EQ(r.al(), k.al);
    }
    if (k.zero >= 0) {
        EXPECT_EQ((r.eflags & pc::cpu::flag::ZERO) != 0, k.zero == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Int21, Console,
    ::testing::Values(ConsoleCase{"ReadWithEcho01", "x", 0x0100, 0, "x", 'x'},
                      ConsoleCase{"WriteChar02", "", 0x0200, 'A', "A", 'A'},
                      ConsoleCase{"DirectOutput06", "", 0x0600, 'B', "B", 'B'},
                      ConsoleCase{"DirectInputNone06", "", 0x0600, 0xFF, "", 0, 1},
                      ConsoleCase{"DirectInputKey06", "q", 0x0600, 0xFF, "", 'q', 0},
                      ConsoleCase{"ReadNoEcho07", "s", 0x0700, 0, "", 's'},
                      ConsoleCase{"ReadNoEcho08", "t", 0x0800, 0, "", 't'},
                      ConsoleCase{"DollarString09", "", 0x0900, 0, "Hello, DOS", '$'},
                      ConsoleCase{"StatusNone0B", "", 0x0B00, 0, "", 0x00},
                      ConsoleCase{"StatusKey0B", "k", 0x0B00, 0, "", 0xFF},
                      ConsoleCase{"FlushThenRead0C", "z", 0x0C01, 0, "z", 'z'},
                      ConsoleCase{"FlushOnly0C", "", 0x0C00, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A program that asks for the input status between steps of its work must not
// be held or ended there when no key will come.
TEST_F(Int21Test, StatusNeverWaitsWhenNoKeyWillCome) {
    boot();
    for (int i = 0; i < 3 * pc::Keyboard::polls_before_pull; ++i) {
        ASSERT_EQ(call(ax(0x0B00)).al(), 0x00) << "call " << i;
    }
    keys.type("k");  // a program that only polls gets it in time
    int polls = 0;
    while (call(ax(0x0B00)).al() == 0x00) ASSERT_LT(++polls, 2 * pc::Keyboard::polls_before_pull);
    EXPECT_EQ(call(ax(0x0800)).al(), 'k');
}

TEST_F(Int21Test, ExtendedKeyComesInTwoReads) {
    boot();
    keys.keys = {0x3B00};  // F1
    EXPECT_EQ(call(ax(0x0700)).al(), 0);
    EXPECT_EQ(call(ax(0x0700)).al(), 0x3B);
}

TEST_F(Int21Test, BufferedInputEditsTheLine) {
    boot();
    keys.type("abc\bd");
    keys.keys.push_back(0x3B00);  // F1: ignored
    keys.type("ef\r");
    mem.write8(pc::cpu::linear(kBuf, 0), 5);  // room for 4 characters and the CR
    auto r = ax(0x0A00);
    r.ds = kBuf;
    call(r);
    EXPECT_EQ(mem.read8(pc::cpu::linear(kBuf, 1)), 4);
    EXPECT_EQ(bytes(kBuf, 2, 5), "abde\r");
    EXPECT_EQ(keys.out, "abc\b \bde");  // the CR goes out alone
}

TEST_F(Int21Test, BufferedInputStartsAgainOnEsc) {
    boot();
    keys.type("wrong\x1bok\r");
    mem.write8(pc::cpu::linear(kBuf, 0), 10);
    auto r = ax(0x0A00);
    r.ds = kBuf;
    call(r);
    EXPECT_EQ(bytes(kBuf, 1, 4), "\x02ok\r");
    EXPECT_EQ(keys.out, "wrong\\\nok");
}

TEST_F(Int21Test, ConsoleHandleReadsALineAtATime) {
    boot();
    keys.type("dir\r");
    EXPECT_EQ(read(0, 2), "di");
    EXPECT_EQ(read(0, 10), "r\r\n");
    EXPECT_EQ(keys.out, "dir\n");
}

TEST_F(Int21Test, RedirectedStandardInputReadsTheFile) {
    put(c / "IN.TXT", "ab\r\nline two\r\n");
    boot();
    int h = open("IN.TXT", 0);
    auto r = ax(0x4600);
    r.set_bx(uint16_t(h));
    r.set_cx(0);
    call(r);
    close(h);
    EXPECT_EQ(call(ax(0x0B00)).al(), 0xFF);
    EXPECT_EQ(call(ax(0x0800)).al(), 'a');
    EXPECT_EQ(call(ax(0x0100)).al(), 'b');
    EXPECT_EQ(keys.out, "b");
    call(ax(0x0800));  // CR
    mem.write8(pc::cpu::linear(kBuf, 0), 20);
    r = ax(0x0A00);
    r.ds = kBuf;
    call(r);
    EXPECT_EQ(mem.read_string(kBuf, 2), "line two\r");
    call(ax(0x0800));                        // LF
    EXPECT_EQ(call(ax(0x0B00)).al(), 0x00);  // at the end
}

}  // namespace
}  // namespace int21test
