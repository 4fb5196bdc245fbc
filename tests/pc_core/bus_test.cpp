/*
 * Checks how the bus routes port and memory accesses to handlers and what answers where no handler
 * is registered. Claims, memory windows and observers are held by registration objects, so the
 * tests use inner scopes, release() and moves to end them and then look at what the bus does
 * afterwards. Port handlers receive the full port number, while memory handlers receive the offset
 * into their window.
 */
#include "pc/bus/bus.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using pc::Bus;

TEST(Bus, UnclaimedPortReadsFF) {
    Bus bus;
    EXPECT_EQ(bus.in(0x3E1), 0xFF);
    bus.out(0x3E0, 0x12);  // goes nowhere, breaks nothing
    EXPECT_EQ(bus.in(0x3E0), 0xFF);
}

TEST(Bus, ClaimAnswersItsRangeOnly) {
    Bus bus;
    uint8_t latch = 0;
    // Three ports from 378h are 378h to 37Ah. The reads of 377h and 37Bh below check both edges,
    // where FFh shows that nobody answers.
    auto reg = bus.claim_ports(
        0x378, 3, [&](uint16_t p) { return uint8_t(p == 0x379 ? 0x7F : latch); },
        [&](uint16_t, uint8_t v) { latch = v; });
    bus.out(0x378, 0x55);
    EXPECT_EQ(bus.in(0x378), 0x55);
    EXPECT_EQ(bus.in(0x379), 0x7F);
    EXPECT_EQ(bus.in(0x37A), 0x55);
    EXPECT_EQ(bus.in(0x377), 0xFF);
    EXPECT_EQ(bus.in(0x37B), 0xFF);
}

TEST(Bus, LaterClaimWinsUntilItEnds) {
    Bus bus;
    auto first = bus.claim_ports(
        0x3E0, 2, [](uint16_t) { return uint8_t(0x11); }, nullptr);
    {
        // Overlaps only the upper port of the first claim, so 3E0h must still reach the first
        // handler.
        auto second = bus.claim_ports(
            0x3E1, 1, [](uint16_t) { return uint8_t(0x22); }, nullptr);
        EXPECT_EQ(bus.in(0x3E0), 0x11);
        EXPECT_EQ(bus.in(0x3E1), 0x22);
    }
    EXPECT_EQ(bus.in(0x3E1), 0x11);
    first.release();
    EXPECT_FALSE(first);
    EXPECT_EQ(bus.in(0x3E0), 0xFF);
}

TEST(Bus, MovedRegistrationKeepsTheClaim) {
    Bus bus;
    Bus::Registration kept;
    {
        auto reg = bus.claim_ports(
            0x100, 1, [](uint16_t) { return uint8_t(1); }, nullptr);
        // The moved-from reg is destroyed at the end of this scope and must not end the claim that
        // kept now holds.
        kept = std::move(reg);
    }
    EXPECT_EQ(bus.in(0x100), 1);
    // Assigning an empty registration ends the claim held before.
    kept = Bus::Registration();
    EXPECT_EQ(bus.in(0x100), 0xFF);
}

TEST(Bus, HandlerMayReleaseItsOwnClaim) {
    Bus bus;
    Bus::Registration reg;
    // The handler ends its own claim while the bus is still calling it, so the bus has to cope
    // with a claim vanishing during dispatch. reg is declared beforehand so that the lambda can
    // capture it.
    reg = bus.claim_ports(0x200, 1, nullptr, [&](uint16_t, uint8_t) { reg.release(); });
    bus.out(0x200, 1);
    EXPECT_EQ(bus.in(0x200), 0xFF);
}

TEST(Bus, TraceLinesForPortsAndDeviceMemoryOnly) {
    Bus bus;
    std::ostringstream trace;
    bus.set_trace(&trace);
    auto ports = bus.claim_ports(
        0x3E0, 2, [](uint16_t) { return uint8_t(0x0A); }, nullptr);
    auto window = bus.map_memory(
        0xD0000, 0x1000, [](uint32_t off) { return uint8_t(off); }, nullptr);
    bus.out(0x3E0, 0x01);
    bus.in(0x3E1);
    bus.in(0x278);  // unclaimed: traced as read FF
    bus.read(0xD0003);
    bus.write(0xD0200, 0x41);
    bus.write(0x00500, 0x99);  // plain RAM: not traced
    bus.read(0x00500);
    // Lines stand in access order, with four hex digits for a port, five for a memory address and
    // two for the value. D0003h reads 03 because the handler returns its offset.
    EXPECT_EQ(trace.str(),
              "OUT 03E0 01\n"
              "IN 03E1 0A\n"
              "IN 0278 FF\n"
              "MRD D0003 03\n"
              "MWR D0200 41\n");
}

TEST(Bus, MemoryWindowCoversItsRangeAndEnds) {
    Bus bus;
    std::vector<std::pair<uint32_t, uint8_t>> writes;
    // Put into RAM before the window exists, so that later reads can tell RAM from the device:
    // D0FFFh gives 8Fh while mapped and 77h afterwards.
    bus.write(0xD0FFF, 0x77);
    bus.write(0xD1000, 0x66);
    {
        auto w = bus.map_memory(
            0xD0000, 0x1000, [](uint32_t off) { return uint8_t(0x80 | (off & 0x0F)); },
            [&](uint32_t off, uint8_t v) { writes.emplace_back(off, v); });
        EXPECT_EQ(bus.read(0xD0001), 0x81);
        EXPECT_EQ(bus.read(0xD0FFF), 0x8F);
        EXPECT_EQ(bus.read(0xD1000), 0x66);  // just past the window: RAM
        bus.write(0xD0200, 0x41);
        EXPECT_EQ(bus.ram()[0xD0200], 0);  // the device took it, not RAM
    }
    ASSERT_EQ(writes.size(), 1u);
    // The handler sees D0200h as offset 200h from the window's start.
    EXPECT_EQ(writes[0], std::make_pair(0x200u, uint8_t(0x41)));
    EXPECT_EQ(bus.read(0xD0FFF), 0x77);  // RAM shows again
}

TEST(Bus, AddressesWrapAtOneMegabyte) {
    Bus bus;
    // FFFFh * 16 + 10h is 100000h, one past the last address, and wraps to 0.
    EXPECT_EQ(Bus::physical(0xFFFF, 0x0010), 0x00000u);
    EXPECT_EQ(Bus::physical(0xB800, 0x0002), 0xB8002u);
    bus.write(0x100005, 0x5A);
    EXPECT_EQ(bus.read(0x00005), 0x5A);
}

TEST(Bus, ObserversSeeEveryPortAccessUntilReleased) {
    Bus bus;
    std::vector<std::string> seen;
    auto claim = bus.claim_ports(
        0x60, 1, [](uint16_t) { return uint8_t(0x1C); }, nullptr);
    {
        // The flag is true for a write. Port 61h has no claim, yet its write is seen too.
        auto obs = bus.observe_ports([&](bool w, uint16_t p, uint8_t v) {
            seen.push_back((w ? "w" : "r") + std::to_string(p) + "=" + std::to_string(v));
        });
        bus.in(0x60);
        bus.out(0x61, 3);
    }
    bus.in(0x60);
    // Values are decimal: port 60h is 96 and 1Ch is 28. The last read adds no entry, as the
    // observer ended with its scope.
    EXPECT_EQ(seen, (std::vector<std::string>{"r96=28", "w97=3"}));
}

}  // namespace
