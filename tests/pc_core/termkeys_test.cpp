/*
 * Checks how bytes from a terminal become PC key codes. decode_all() feeds a string to the decoder
 * until it is used up or only an unfinished sequence is left, and the table compares the codes
 * collected. The last test drives the decoder directly, to show that a sequence arriving in two
 * parts still gives one key.
 */
#include "pc/front/termkeys.h"

#include <gtest/gtest.h>

#include "../support/case_name.h"

namespace {

using pc::TermKey;

struct Bytes {
    const char* what;
    std::string in;
    // Settles what a lone ESC means: with true it is the Esc key (011Bh), with false it may still
    // begin a sequence and gives nothing yet.
    bool timed_out;
    std::vector<uint16_t> keys;  // 0xD15C: the disk key
};

// Decodes everything the bytes hold.
std::vector<uint16_t> decode_all(std::string in, bool timed_out) {
    std::vector<uint16_t> out;
    // The decoder takes the bytes it has used off the front of `in`, which is what ends this loop.
    // Incomplete input stays in place, so the loop must break there or it would spin. Other kinds
    // add no code.
    while (!in.empty()) {
        TermKey k = pc::decode_terminal_key(in, timed_out);
        if (k.kind == TermKey::incomplete) break;
        if (k.kind == TermKey::key) out.push_back(k.code);
        if (k.kind == TermKey::next_disk) out.push_back(0xD15C);
    }
    return out;
}

class TerminalBytes : public ::testing::TestWithParam<Bytes> {};

TEST_P(TerminalBytes, Decode) {
    EXPECT_EQ(decode_all(GetParam().in, GetParam().timed_out), GetParam().keys) << GetParam().what;
}

// The literal for ESC 1 is split because a hex escape takes in all hex digits that follow: "\x1b1"
// would be one character. Plain + and - give the keypad codes 4E2Bh and 4A2Dh here, unlike in a
// key list, where + is 0D2Bh.
INSTANTIATE_TEST_SUITE_P(
    TermKeys, TerminalBytes,
    ::testing::Values(Bytes{"letters keep their scan codes", "eE", false, {0x1265, 0x1245}},
                      Bytes{"enter from CR or LF", "\r\n", false, {0x1C0D, 0x1C0D}},
                      Bytes{"backspace from DEL or BS", "\x7f\b", false, {0x0E08, 0x0E08}},
                      Bytes{"tab", "\t", false, {0x0F09}},
                      Bytes{"arrows",
                            "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA",
                            false,
                            {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4800}},
                      Bytes{"editing keys",
                            "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[3~\x1b[5~\x1b[6~\x1b[2~",
                            false,
                            {0x4700, 0x4F00, 0x4700, 0x4F00, 0x5300, 0x4900, 0x5100, 0x5200}},
                      Bytes{"function keys",
                            "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[[A",
                            false,
                            {0x3B00, 0x3E00, 0x3F00, 0x4400, 0x3B00}},
                      Bytes{"modifier dropped", "\x1b[1;5A", false, {0x4800}},
                      Bytes{"esc digit is an F-key",
                            "\x1b"
                            "1\x1b"
                            "0",
                            false,
                            {0x3B00, 0x4400}},
                      Bytes{"lone esc after the wait", "\x1b", true, {0x011B}},
                      Bytes{"lone esc before the wait is pending", "\x1b", false, {}},
                      Bytes{"esc esc", "\x1b\x1b", true, {0x011B, 0x011B}},
                      Bytes{"keypad plus and minus, plain ones too",
                            "\x1bOk\x1bOm+-",
                            false,
                            {0x4E2B, 0x4A2D, 0x4E2B, 0x4A2D}},
                      Bytes{"ctrl-d is the disk key", "\x04", false, {0xD15C}},
                      // NUL is Ctrl-2, a key of its own, never the 0000h of Ctrl-Break.
                      Bytes{"nul is ctrl-2", std::string("\0", 1), false, {0x0300}},
                      Bytes{"utf-8 to cp437", "\xc3\xa4", false, {0x0084}},
                      Bytes{"unknown sequence gives nothing", "\x1b[99~x", false, {0x2D78}}),
    [](const auto& i) { return vxsupport::case_name(i.param.what); });

// The first call must leave its three bytes in the string: only with them does the added "5~" make
// up ESC [15~, which is F5 (3F00h).
TEST(TermKeys, PartialSequenceWaitsForTheRest) {
    std::string in = "\x1b[1";
    EXPECT_EQ(pc::decode_terminal_key(in, false).kind, TermKey::incomplete);
    in += "5~";
    TermKey k = pc::decode_terminal_key(in, false);
    EXPECT_EQ(k.kind, TermKey::key);
    EXPECT_EQ(k.code, 0x3F00);
    EXPECT_TRUE(in.empty());
}

}  // namespace
