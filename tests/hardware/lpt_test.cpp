// The machine file's [lpt] section (the bad line of a case is line 3): the BIOS list of printer
// ports and what hangs on each port, as a program sees them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pc/bus/bus.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"

namespace {

std::unique_ptr<pc::Machine> machine_with(const std::string& lpt) {
    return std::make_unique<pc::Machine>(pc::Ini::parse("[drives]\n" + lpt));
}

uint16_t bios_word(pc::Machine& m, int slot) {
    pc::Bus& bus = m.bus();
    // Slot 0 lies at 0040:0008 and each slot takes two bytes, low byte first: for port 378h in
    // slot 0, 78h is read at 408h and 03h at 409h.
    const uint32_t at = pc::Bus::physical(0x40, uint16_t(8 + 2 * slot));
    return uint16_t(bus.read(at) | bus.read(at + 1) << 8);
}

struct BiosCase {
    const char* name;
    const char* ini;
    uint16_t words[3];
};

void PrintTo(const BiosCase& c, std::ostream* os) { *os << c.name; }

class BiosList : public ::testing::TestWithParam<BiosCase> {};

TEST_P(BiosList, FillsTheThreeWordsMissingOnesZero) {
    auto m = machine_with(GetParam().ini);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bios_word(*m, i), GetParam().words[i]) << "slot " << i;
}

// Numbers are hexadecimal with or without "0x" or "h", and names may be in either case. A zero
// keeps its slot instead of closing the gap, and naming a device on 378 does not put that port
// into the BIOS list.
INSTANTIATE_TEST_SUITE_P(
    Lpt, BiosList,
    ::testing::Values(
        BiosCase{"NoSection", "", {0, 0, 0}},
        BiosCase{"TwoPorts", "[lpt]\nbios = 378, 278\n", {0x378, 0x278, 0}},
        BiosCase{"ThreeSpellings", "[LPT]\nBIOS = 3bc,0x378 , 278h\n", {0x3BC, 0x378, 0x278}},
        BiosCase{"ZeroInTheFirstSlot", "[lpt]\nbios = 0, 2BC\n", {0, 0x2BC, 0}},
        BiosCase{"Empty", "[lpt]\nbios =\n378 = printer\n", {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct HangsCase {
    const char* name;
    const char* ini;
    uint16_t port;
    uint8_t status;
};

void PrintTo(const HangsCase& c, std::ostream* os) { *os << c.name; }

class WhatHangsThere : public ::testing::TestWithParam<HangsCase> {};

TEST_P(WhatHangsThere, ShowsInTheIdleStatus) {
    auto m = machine_with(GetParam().ini);
    // The status register is at base + 1. A port that is only listed in "bios" gets a printer
    // (DFh), "none" overrides that (7Fh), and a port that is neither listed nor named reads FFh.
    EXPECT_EQ(m->bus().in(uint16_t(GetParam().port + 1)), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Lpt, WhatHangsThere,
    ::testing::Values(HangsCase{"NoPortHardware", "[lpt]\nbios = 378\n", 0x278, 0xFF},
                      HangsCase{"ListedPortHasAPrinter", "[lpt]\nbios = 378\n", 0x378, 0xDF},
                      HangsCase{"NamedPrinter", "[lpt]\n278 = Printer\n", 0x278, 0xDF},
                      HangsCase{"NothingOnTheCable", "[lpt]\nbios = 378\n378 = none\n", 0x378,
                                0x7F},
                      HangsCase{"IdleBoard", "[lpt]\n3BC = cdboard-logic-2\n", 0x3BC, 0x7F}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LptPort, ControlReadsBackWithItsUnusedBitsSet) {
    auto m = machine_with("[lpt]\n378 = none\n");
    m->bus().out(0x37A, 0x06);
    m->bus().out(0x378, 0x5A);
    // The upper three bits read as ones, so 06h comes back as 06h | E0h = E6h. Both reads follow
    // both writes, which also shows that the data write leaves the control value alone.
    EXPECT_EQ(m->bus().in(0x37A), 0xE6);
    EXPECT_EQ(m->bus().in(0x378), 0x5A);
}

struct BadCase {
    const char* name;
    const char* ini;
    const char* says;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadSection : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSection, IsRefusedWithItsLine) {
    try {
        machine_with(GetParam().ini);
        // FAIL() leaves the test body by a return, not by an exception, so the handler below sees
        // just what parsing or building the machine threw.
        FAIL() << "accepted";
    } catch (const pc::IniError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
    }
}

// In the overlap case the error is expected on the 379 line, the earlier of the two. Zero is
// accepted as a BIOS word but not as a key that names a port.
INSTANTIATE_TEST_SUITE_P(
    Lpt, BadSection,
    ::testing::Values(
        BadCase{"UnknownKind", "[lpt]\n378 = scanner\nbios = 378\n", "'scanner'"},
        BadCase{"FourBiosPorts", "[lpt]\nbios = 378, 278, 3BC, 2BC\n", "at most three"},
        BadCase{"BadBiosWord", "[lpt]\nbios = 378, 37G\n", "'37G'"},
        BadCase{"EmptyBiosItem", "[lpt]\nbios = 378,,278\n", "no port address"},
        BadCase{"UnknownKey", "[lpt]\nlpt1 = printer\n", "unknown key 'lpt1'"},
        BadCase{"PortZero", "[lpt]\n0 = printer\n", "unknown key '0'"},
        BadCase{"OverlappingPorts", "[lpt]\n379 = cdboard-id\n378 = printer\n", "overlaps"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
