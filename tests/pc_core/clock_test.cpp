/*
 * Moves a simulated clock forward by delays and idle passes, then checks the tick count, the
 * hooked timer handlers and the start times of tones. Time passes only when a test calls delay_ms
 * or spin, so the numbers are exact and do not depend on the host. Ticks reach the count through a
 * handler in the vector table, which is why the tests can replace, chain or mask it. Each test
 * starts from its own bus and clock with a count of 0.
 */
#include "pc/bios/clock.h"

#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "pc/bios/speaker.h"
#include "pc/bus/bus.h"

namespace {

using pc::Clock;

class ClockTest : public ::testing::Test {
  protected:
    pc::Bus bus;
    Clock clock{bus};
};

struct DelayCase {
    unsigned ms;
    uint32_t ticks;
};

class TicksPerDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P(TicksPerDelay, CountedInDataArea) {
    pc::Bus bus;
    Clock clock(bus);
    clock.delay_ms(GetParam().ms);
    EXPECT_EQ(clock.ticks(), GetParam().ticks);
    // The count lies in memory with its low byte first at 46Ch. Only its low word is compared
    // here.
    EXPECT_EQ(bus.ram()[0x46C] | bus.ram()[0x46D] << 8, int(GetParam().ticks & 0xFFFF));
}

// One tick every 54.925 ms.
INSTANTIATE_TEST_SUITE_P(Clock, TicksPerDelay,
                         ::testing::Values(DelayCase{0, 0}, DelayCase{54, 0}, DelayCase{55, 1},
                                           DelayCase{1000, 18}, DelayCase{10000, 182},
                                           DelayCase{60000, 1092}),
                         [](const auto& i) {
                             return vxsupport::case_name(std::to_string(i.param.ms) + "ms");
                         });

TEST_F(ClockTest, ManySmallDelaysLoseNoTicks) {
    // One millisecond is shorter than a tick, so a clock that dropped the rest after each call
    // would stay at 0. Kept rests add up to 1000 / 54.925 = 18.2, hence 18.
    for (int i = 0; i < 1000; ++i) clock.delay_ms(1);
    EXPECT_EQ(clock.ticks(), 18u);
    EXPECT_EQ(clock.now_ns(), 1000000000u);
}

TEST_F(ClockTest, HookedVectorIsCalledOncePerTickAndCanChain) {
    int calls = 0;
    Clock::Vector old = clock.get_vector(Clock::timer_vector);
    clock.set_vector(Clock::timer_vector, [&] {
        ++calls;
        old();  // the BIOS keeps counting
    });
    // 550 / 54.925 is 10.01, so the tenth tick just fits; 1100 ms in all gives 20.
    clock.delay_ms(550);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(clock.ticks(), 10u);
    clock.set_vector(Clock::timer_vector, old);
    clock.delay_ms(550);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(clock.ticks(), 20u);
}

TEST_F(ClockTest, TicksWhileInterruptsAreOffAreLost) {
    clock.disable();
    clock.delay_ms(1000);
    EXPECT_EQ(clock.ticks(), 0u);
    clock.enable();
    // This second runs from 18.2 to 36.4 ticks and brings numbers 19 to 36. Catching up on the
    // masked ones would give 36 instead of 18.
    clock.delay_ms(1000);
    // Only the ticks of the second second count.
    EXPECT_EQ(clock.ticks(), 18u);
}

TEST_F(ClockTest, BusyLoopCostsLoopTime) {
    // A calibration loop: count passes until 18 ticks have gone by.
    pc::Bus bus2;
    Clock slow(bus2, 1000);
    uint32_t start = slow.ticks();
    uint64_t passes = 0;
    while (slow.ticks() - start < 18) {
        slow.spin();
        ++passes;
    }
    // 18 ticks = 988.66 ms at 1 us a pass.
    EXPECT_NEAR(double(passes), 988659.0, 2.0);
}

TEST_F(ClockTest, HandlerThatDelaysDoesNotNest) {
    int depth = 0, max_depth = 0, calls = 0;
    clock.set_vector(Clock::timer_vector, [&] {
        ++calls;
        max_depth = std::max(max_depth, ++depth);
        // The handler starts near 54.9 ms and its delay runs past the next tick at 109.9 ms. That
        // tick must not enter the handler again, or depth would reach 2.
        clock.delay_ms(100);  // crosses a tick inside the handler
        --depth;
    });
    clock.delay_ms(60);
    EXPECT_EQ(max_depth, 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ClockTest, SpeakerRecordsTonesWithTheirTimes) {
    pc::Speaker speaker(clock);
    // The error chime of the path input.
    speaker.sound(440);
    clock.delay_ms(100);
    speaker.sound(340);
    clock.delay_ms(100);
    speaker.sound(240);
    clock.delay_ms(100);
    speaker.nosound();
    using E = pc::Speaker::Event;
    // Silence is recorded as an event with frequency 0.
    EXPECT_EQ(speaker.record(),
              (std::vector<E>{{0.0, 440}, {100.0, 340}, {200.0, 240}, {300.0, 0}}));
    EXPECT_EQ(speaker.playing(), 0u);
}

TEST_F(ClockTest, VectorNumbersOutsideTheTableAreIgnored) {
    // Valid numbers are 0 to 255, so 256 is the first one past the table.
    clock.set_vector(256, [] {});
    clock.set_vector(-1, [] {});
    EXPECT_FALSE(clock.get_vector(300));
    EXPECT_TRUE(clock.get_vector(8));
}

}  // namespace
