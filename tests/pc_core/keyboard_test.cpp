#include "pc/bios/keyboard.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "pc/bios/bda.h"
#include "pc/bios/screen.h"
#include "pc/bus/bus.h"
#include "pc/machine/machine.h"

namespace {

class KeyboardTest : public ::testing::Test {
  protected:
    pc::Machine m{pc::Ini()};
    pctest::ListFrontend f;
    pc::Keyboard& kb = m.keyboard();
    void SetUp() override { m.set_frontend(&f); }
    void TearDown() override { m.set_frontend(nullptr); }
};

TEST_F(KeyboardTest, WaitPullsFromTheFrontEnd) {
    f.keys = {0x1C0D, 0x011B};
    EXPECT_EQ(kb.wait(), 0x1C0D);
    EXPECT_EQ(kb.wait(), 0x011B);
    EXPECT_EQ(f.waits, 2);
}

TEST_F(KeyboardTest, ExtendedKeyIsReadInTwoSteps) {
    f.keys = {0x3B00, 0x48E0, 0x1265, 0x00E0};
    EXPECT_EQ(kb.get_key(), 0);
    EXPECT_TRUE(kb.ready());  // the second half waits
    EXPECT_EQ(kb.get_key(), 0x3B);
    EXPECT_EQ(kb.get_key(), 0);  // grey Up: character E0h
    EXPECT_EQ(kb.get_key(), 0x48);
    EXPECT_EQ(kb.get_key(), 'e');
    EXPECT_EQ(kb.get_key(), 0xE0);  // alpha typed with Alt: an ordinary character
}

TEST_F(KeyboardTest, PeekAndReadyDoNotTakeKeysNotYetTyped) {
    f.keys = {0x1265};
    // A program that drains the buffer before asking.
    while (kb.ready()) kb.get_key();
    EXPECT_EQ(kb.peek(), 0);
    kb.flush();
    EXPECT_EQ(f.waits, 0);
    EXPECT_EQ(kb.wait(), 0x1265);
}

TEST_F(KeyboardTest, TypedKeysAreSeenByPeekAndDrained) {
    f.typed = {0x2064, 0x2166};
    EXPECT_EQ(kb.peek(), 0x2064);
    EXPECT_EQ(kb.peek(), 0x2064);
    kb.flush();
    EXPECT_EQ(kb.peek(), 0x2166);
    kb.flush();
    EXPECT_FALSE(kb.ready());
}

// A key stuffer writes into the BIOS ring at 0040:001Eh and moves the tail:
// those keys count as typed, in order, and the head follows them.
TEST_F(KeyboardTest, KeysPutIntoTheBiosRingAreTyped) {
    f.keys = {0x1C0D};
    pc::Bus& bus = m.bus();
    const uint16_t tail = pc::bda::get16(bus, pc::bda::keys_tail);
    ASSERT_EQ(tail, pc::bda::get16(bus, pc::bda::keys_head));
    uint16_t at = tail;
    for (uint16_t key : {0x1E61, 0x3B00}) {
        pc::bda::set16(bus, at, key);
        at = uint16_t(at + 2 >= pc::bda::keys_buffer_end ? pc::bda::keys_buffer : at + 2);
    }
    pc::bda::set16(bus, pc::bda::keys_tail, at);
    EXPECT_EQ(kb.peek(), 0x1E61);
    EXPECT_EQ(kb.wait(), 0x1E61);
    EXPECT_EQ(kb.get_key(), 0);
    EXPECT_EQ(kb.get_key(), 0x3B);
    EXPECT_EQ(pc::bda::get16(bus, pc::bda::keys_head), at);
    EXPECT_EQ(f.waits, 0);
    EXPECT_EQ(kb.wait(), 0x1C0D);  // then the front-end's keys
}

TEST_F(KeyboardTest, EndlessPollingEventuallyGetsAKey) {
    f.keys = {0x3920};
    int polls = 0;
    while (!kb.ready()) ++polls;
    EXPECT_EQ(polls, pc::Keyboard::polls_before_pull - 1);
    EXPECT_EQ(kb.wait(), 0x3920);
}

TEST_F(KeyboardTest, RunningOutCarriesTheScreen) {
    m.screen().move_to(1, 1);
    m.screen().put("Press a key");
    try {
        kb.wait();
        FAIL();
    } catch (const pc::KeysExhausted& e) {
        EXPECT_EQ(e.rows(), 25);
        ASSERT_EQ(e.cells().size(), 4000u);
        EXPECT_EQ(e.cells()[0], 'P');
        EXPECT_EQ(e.cells()[12], 'a');
    }
}

TEST_F(KeyboardTest, PollingForeverAfterTheListEndsAlsoEnds) {
    EXPECT_THROW(
        {
            while (!kb.ready()) {
            }
        },
        pc::KeysExhausted);
}

// DOS input status answers at once: a program that checks for a key between
// steps of its work goes on after the key list is over, and still gets the
// list's next key when it only polls.
TEST_F(KeyboardTest, StatusAfterTheListEndsSaysNoKeyAndGoesOn) {
    f.keys = {0x3920};
    int polls = 0;
    while (!kb.status()) ++polls;
    EXPECT_EQ(polls, pc::Keyboard::polls_before_pull - 1);
    EXPECT_EQ(kb.wait(), 0x3920);
    for (int i = 0; i < 3 * pc::Keyboard::polls_before_pull; ++i) ASSERT_FALSE(kb.status()) << i;
    f.typed = {0x1E61};
    EXPECT_TRUE(kb.status());
    EXPECT_EQ(kb.wait(), 0x1E61);
}

TEST_F(KeyboardTest, StatusPolledForeverAfterTheListEndsAlsoEnds) {
    EXPECT_THROW(
        {
            while (!kb.status()) {
            }
        },
        pc::KeysExhausted);
}

TEST(Keyboard, NoFrontEndMeansNoKeys) {
    pc::Machine m{pc::Ini()};
    EXPECT_THROW(m.keyboard().wait(), pc::KeysExhausted);
}

}  // namespace
