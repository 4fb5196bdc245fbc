// The adapter search as the CD board step uses it: which port answers and as
// what, the order in which the ports are probed, the calibration, and what a
// printer on a probed port receives.
#include <gtest/gtest.h>

#include <memory>

#include "../support/case_name.h"
#include "hardware/asictest.h"
#include "pc/devices/cdboard_data.h"
#include "pc/devices/lpt.h"
#include "pc/devices/printer.h"
#include "rig.h"

namespace {

using hwtest::Rig;
using Ports = std::vector<uint16_t>;

// One search in a fresh run, its result on standard output.
int search_once() {
    // Without the reset the search would go on with the port table left by an earlier call, as the
    // SearchAgain tests show.
    reset_board_search();
    get_board_info();
    hwtest::say("info=%d port=%04X\n", board_info, board_port);
    return 0;
}

// The format must stay equal to the one in search_once(), because tests compare the whole output.
// result(3, 0x2BC) gives "info=3 port=02BC" and a line end.
std::string result(int info, uint16_t port) {
    char text[40];
    std::snprintf(text, sizeof text, "info=%d port=%04X\n", info, unsigned(port));
    return text;
}

struct SearchCase {
    const char* name;
    const char* lpt;
    // The cases use 0 for no board, 1 for an identification board, and 2 or 3 for a logic board
    // that answers after the first or the second image.
    int info;
    uint16_t port;
    Ports order;  // every probe of both passes, in order
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsTheBoardThatAnswersInProbeOrder) {
    const SearchCase& c = GetParam();
    Rig rig;
    rig.lpt = c.lpt;
    // Asking for the trace builds the machine, so it comes after lpt is set, and it comes before
    // the run so that no probe is missed.
    const auto& trace = rig.trace();
    auto r = rig.run(search_once);
    EXPECT_EQ(r.out, result(c.info, c.port));
    EXPECT_EQ(hwtest::probe_order(trace), c.order);
}

// The order of a search that finds nothing, or finds its board at the very last probe. The first
// pass asks the whole table for an identification board; logic boards are found in the second.
const Ports kBothPasses = {0x378, 0x278, 0x3BC, 0x378, 0x278, 0x3BC};

// BIOS ports follow the three standard ones and are added just when they are not among them. The
// list is read up to a zero word or the end mark 4E57, so a port behind either is not probed. An
// identification board ends the search in the first pass: with a logic board on 378 and an
// identification board on 278, the order is 378, 278 and the logic board is passed over.
INSTANTIATE_TEST_SUITE_P(
    Boards, Search,
    ::testing::Values(
        SearchCase{"IdentificationBoard", "bios = 378\n378 = cdboard-id\n", 1, 0x378, {0x378}},
        SearchCase{"BoardOnAPortTheBiosDoesNotList",
                   "bios = 378\n278 = cdboard-id\n",
                   1,
                   0x278,
                   {0x378, 0x278}},
        SearchCase{"FirstImage", "bios = 3BC\n3BC = cdboard-logic-1\n", 2, 0x3BC, kBothPasses},
        SearchCase{"OnlyTheSecondImage",
                   "bios = 378\n378 = cdboard-logic-2\n",
                   3,
                   0x378,
                   {0x378, 0x278, 0x3BC, 0x378}},
        SearchCase{"IdentificationWinsOverAnEarlierLogicBoard",
                   "bios = 378, 278\n378 = cdboard-logic-1\n278 = cdboard-id\n",
                   1,
                   0x278,
                   {0x378, 0x278}},
        SearchCase{"BiosPortsInOtherOrderAddNothing", "bios = 3BC, 378\n", 0, 0, kBothPasses},
        SearchCase{"ExtraBiosPortAfterTheStandardOnes",
                   "bios = 378, 2BC\n2BC = cdboard-id\n",
                   1,
                   0x2BC,
                   {0x378, 0x278, 0x3BC, 0x2BC}},
        SearchCase{"WordZeroInTheFirstSlotEndsTheList", "bios = 0, 2BC\n2BC = cdboard-id\n", 0, 0,
                   kBothPasses},
        SearchCase{"EndMarkEndsTheList", "bios = 4E57, 2BC\n2BC = cdboard-id\n", 0, 0, kBothPasses},
        SearchCase{"NoPortsAtAll", "bios =\n", 0, 0, kBothPasses}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchAgain, SkipsTheCalibrationAndAppendsTheBiosPortAgain) {
    Rig rig;
    rig.lpt = "bios = 378, 2BC\n2BC = cdboard-logic-2\n";
    const auto& trace = rig.trace();
    size_t first_call_end = 0;
    auto r = rig.run([&] {
        reset_board_search();
        get_board_info();
        hwtest::say("%s", result(board_info, board_port).c_str());
        // IDLETIMER advances while the calibration has its timer handler installed, so an
        // unchanged count across the second call shows that nothing was calibrated again.
        const uint16_t wedge_ticks = IDLETIMER;
        // The size is taken inside the run, between the two calls, to cut the trace there later.
        first_call_end = trace.size();
        get_board_info();
        hwtest::say("%s", result(board_info, board_port).c_str());
        hwtest::say("wedge ticks in the second call: %d\n", IDLETIMER - wedge_ticks);
        for (uint16_t p : PORT_TBL) hwtest::say("%04X ", p);
        return 0;
    });
    EXPECT_EQ(r.out, result(3, 0x2BC) + result(3, 0x2BC) +
                         "wedge ticks in the second call: 0\n"
                         "0378 0278 03BC 02BC 02BC 0000 0000 0000 ");
    std::vector<hwtest::Access> second(trace.begin() + long(first_call_end), trace.end());
    // The first pass goes through all five entries, with 2BC twice. The second stops at the first
    // 2BC, where the logic board answers, which makes nine probes.
    EXPECT_EQ(hwtest::probe_order(second),
              (Ports{0x378, 0x278, 0x3BC, 0x2BC, 0x2BC, 0x378, 0x278, 0x3BC, 0x2BC}));
}

TEST(SearchAgain, AFullPortTableKeepsItsEightSlots) {
    Rig rig;
    rig.lpt = "bios = 2BC, 3E8, 2E8\n2BC = none\n3E8 = none\n2E8 = none\n";
    const auto& trace = rig.trace();
    size_t third_call_start = 0;
    auto r = rig.run([&] {
        reset_board_search();
        get_board_info();
        get_board_info();
        third_call_start = trace.size();
        get_board_info();
        for (uint16_t p : PORT_TBL) hwtest::say("%04X ", p);
        return 0;
    });
    // The first call fills 3 + 3 = 6 slots. The second adds 2BC and 3E8 again, which makes eight,
    // and 2E8 finds no room. The third call adds nothing and probes the eight entries in both
    // passes, 16 probes in all.
    EXPECT_EQ(r.out, "0378 0278 03BC 02BC 03E8 02E8 02BC 03E8 ");
    std::vector<hwtest::Access> third(trace.begin() + long(third_call_start), trace.end());
    const Ports table = {0x378, 0x278, 0x3BC, 0x2BC, 0x3E8, 0x2E8, 0x2BC, 0x3E8};
    Ports both = table;
    both.insert(both.end(), table.begin(), table.end());
    EXPECT_EQ(hwtest::probe_order(third), both);
}

TEST(SearchPrinter, SeesTheProbeTrafficAndTheSecondImageOnItsStrobe) {
    Rig rig;
    rig.lpt = "bios = 378\n378 = none\n";
    auto* printer = new pc::Printer;
    // The port owns the printer; the raw pointer is kept for the questions below and is valid
    // while the port lives. The port is declared after the rig and so is destroyed before the bus
    // it is attached to.
    pc::LptPort port(rig.machine().bus(), 0x378, std::unique_ptr<pc::LptPeer>(printer));
    auto r = rig.run(search_once);
    EXPECT_EQ(r.out, result(0, 0));
    // Each image begins with an INIT reset; only the second is clocked on STROBE:
    // a start bit, the image's bits, three start-up pulses.
    EXPECT_EQ(printer->resets(), 2);
    using pc::cdboard_data::IMAGE_BYTES;
    using pc::cdboard_data::IMAGE_STROBE;
    std::vector<uint8_t> expected = {1};
    // Bits go out lowest first, each as a data byte of 0 or 1: i = 0 to 7 are bits 0 to 7 of the
    // first byte, and i = 8 is bit 0 of the second.
    for (size_t i = 0; i < IMAGE_BYTES * 8; ++i)
        expected.push_back(uint8_t((IMAGE_STROBE[i / 8] >> (i % 8)) & 1));
    expected.insert(expected.end(), {1, 1, 1});
    EXPECT_EQ(printer->received(), expected);
}

// How often `value` stands on the control lines after the n-th INIT reset (0x00)
// and before the download puts back the kept value (0x0C).
int pulses_after_reset(const std::vector<hwtest::Run>& runs, int n, uint8_t value) {
    int resets = 0, pulses = 0;
    bool in_image = false;
    // Runs are counted instead of writes, because each access is issued several times. The next
    // reset also ends the image, as the count then no longer equals n. For n = 1 and value 06h,
    // the runs 00 04 06 04 06 0C give 2.
    for (const auto& run : runs) {
        if (run.value == 0x00)
            in_image = ++resets == n;
        else if (run.value == 0x0C)
            in_image = false;
        else if (in_image && run.value == value)
            ++pulses;
    }
    return pulses;
}

TEST(SearchTrace, ShowsEveryBitOfBothImagesOnItsClockLine) {
    Rig rig;
    rig.lpt = "bios = 378\n378 = cdboard-logic-2\n";
    const auto& trace = rig.trace();
    auto r = rig.run(search_once);
    EXPECT_EQ(r.out, result(3, 0x378));
    const auto runs = hwtest::control_runs(trace, 0x378);
    // A start bit, 1853 bytes of 8 bits, three start-up pulses.
    const int pulses = 1 + 14824 + 3;
    // Both values hold INIT (04h) inactive: 06h adds AUTOFEED (02h) and 05h adds STROBE (01h).
    // Each image must show 14828 pulses on its own line.
    EXPECT_EQ(pulses_after_reset(runs, 1, 0x06), pulses) << "first image on AUTOFEED";
    EXPECT_EQ(pulses_after_reset(runs, 2, 0x05), pulses) << "second image on STROBE";
}

TEST(SearchTrace, NoTimerTickFallsInsideADownload) {
    Rig rig;
    rig.loop_ns = 100'000;  // a slow machine: an image takes seconds
    rig.lpt = "bios = 378\n378 = cdboard-logic-2\n";
    const auto& trace = rig.trace();
    std::vector<size_t> ticks;  // where in the trace each tick came
    rig.run([&] {
        const hw::Vector bios = hw::get_vector(8);
        // The handler notes how long the trace is when a tick comes, then passes the tick on so
        // that the BIOS clock keeps running. It refers to locals of this test, so the old vector
        // is put back before the body returns.
        hw::set_vector(8, [&, bios] {
            ticks.push_back(trace.size());
            if (bios) bios();
        });
        search_once();
        hw::set_vector(8, bios);
        return 0;
    });
    // From INIT (control 00h) to the kept control value written back (0Ch).
    std::vector<std::pair<size_t, size_t>> downloads;
    // An end of 0 marks a download that is still open. Repeated writes of 00h therefore do not
    // open a second one, the first 0Ch closes it, and a 0Ch outside a download is ignored.
    for (size_t i = 0; i < trace.size(); ++i) {
        const auto& a = trace[i];
        if (!a.write || a.port != 0x37A) continue;
        if (a.value == 0x00 && (downloads.empty() || downloads.back().second != 0))
            downloads.push_back({i, 0});
        if (a.value == 0x0C && !downloads.empty() && downloads.back().second == 0)
            downloads.back().second = i;
    }
    ASSERT_EQ(downloads.size(), 2u);
    int inside = 0;
    for (size_t t : ticks)
        for (const auto& d : downloads) inside += t > d.first && t < d.second;
    // Without a single tick in the run, the zero below would prove nothing.
    EXPECT_FALSE(ticks.empty());
    EXPECT_EQ(inside, 0);
}

class SearchRepeats : public ::testing::TestWithParam<const char*> {};

TEST_P(SearchRepeats, IssuesEveryPortAccessFourTimes) {
    Rig rig;
    rig.lpt = GetParam();
    const auto& trace = rig.trace();
    rig.run(search_once);
    // Runs of the same access to the same port (writes: with the same value).
    size_t run = 0, odd = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        ++run;
        // The value of a read is left out of the comparison, since a status line may change
        // between the repeats.
        const bool last = i + 1 == trace.size() || trace[i + 1].write != trace[i].write ||
                          trace[i + 1].port != trace[i].port ||
                          (trace[i].write && trace[i + 1].value != trace[i].value);
        if (!last) continue;
        // A run may be 8 or 12 long when the same access is wanted several times in a row, so the
        // test asks for a multiple of four and not for exactly four.
        if (run % 4 != 0) ++odd;
        run = 0;
    }
    // An almost empty trace would pass the check below without showing anything.
    EXPECT_GT(trace.size(), 1000u);
    EXPECT_EQ(odd, 0u);
}

INSTANTIATE_TEST_SUITE_P(SearchTrace, SearchRepeats,
                         ::testing::Values("bios = 378\n378 = cdboard-id\n",
                                           "bios = 378\n378 = cdboard-logic-2\n"),
                         [](const auto& i) {
                             // The name is taken from the text after the first line end, such as
                             // "378 = cdboard-id", because the first line is the same in both
                             // cases.
                             return vxsupport::case_name(
                                 std::string(i.param).substr(std::string(i.param).find('\n') + 1));
                         });

struct SlowCase {
    const char* name;
    uint64_t loop_ns;
};

void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

class SlowMachine : public ::testing::TestWithParam<SlowCase> {};

// At 5,000,000 ns a loop, a second holds 200 loops and a millisecond a fifth of one, which
// whole-number division would turn into 0. The slowest case barely fits one loop into a second.
// The search must still find its board with such counts.
TEST_P(SlowMachine, DerivedCountsStayAtLeastOne) {
    Rig rig;
    rig.loop_ns = GetParam().loop_ns;
    rig.lpt = "bios = 378\n378 = cdboard-logic-1\n";
    auto r = rig.run([] {
        search_once();
        // The loops per second are reduced to zero or not zero, as that count differs between the
        // cases; the derived counts are the same in both and are compared exactly.
        hwtest::say("%u %u %u %u %u\n", unsigned(LPS_PER_SEC != 0), unsigned(LPS_PER_MS),
                    unsigned(LPS_PER_7640NS), unsigned(LPS_PER_3820NS),
                    unsigned(LPS_PER_WAIT640US));
        return 0;
    });
    EXPECT_EQ(r.out, result(2, 0x378) + "1 1 1 1 84\n");
}

INSTANTIATE_TEST_SUITE_P(Calibration, SlowMachine,
                         ::testing::Values(SlowCase{"FewHundredLoopsASecond", 5'000'000},
                                           SlowCase{"OneLoopASecond", 999'999'999}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Calibration, PutsTheTimerVectorBack) {
    Rig rig;
    rig.lpt = "bios = 378\n378 = cdboard-id\n";
    auto r = rig.run([] {
        search_once();
        const uint16_t wedge = IDLETIMER;
        const uint32_t before = hw::ticks();
        con::delay(1000);
        // Both halves are needed. An unchanged IDLETIMER shows that the calibration's handler is
        // out of the vector, and a moving tick count shows that the BIOS handler is back in it.
        hwtest::say("wedge %d, clock %s\n", IDLETIMER - wedge,
                    hw::ticks() != before ? "runs" : "stopped");
        return 0;
    });
    EXPECT_EQ(r.out, result(1, 0x378) + "wedge 0, clock runs\n");
}

}  // namespace
