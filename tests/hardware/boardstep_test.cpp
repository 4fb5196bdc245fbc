// The installer's CD board step: the driver copied by the board that answers,
// the notice and the choice when none does, and the search repeated.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

#include "hardware/tnach.h"
#include "pc/api.h"
#include "pc/devices/cdboard.h"
#include "pc/devices/lpt.h"
#include "rig.h"

namespace {

using hwtest::Rig;
using hwtest::say;
using hwtest::screen_at;
using hwtest::text_of;

constexpr const char* kKboard = "kboard driver\r\n";
constexpr const char* kGboard = "gboard driver\r\n";

void put_drivers(Rig& rig) {
    rig.write('C', "VX/KBOARD.SYS", "kboard driver\n");
    rig.write('C', "VX/GBOARD.SYS", "gboard driver\n");
}

// Runs the step on a screen of its own and tells whether it was put back.
int board_step() {
    con::go_to(10, 3);
    con::put_string("THE SCREEN BEFORE THE BOARD STEP");
    uint8_t before[4000], after[4000];
    con::read_video(before, sizeof before);
    cdboardtest();
    con::read_video(after, sizeof after);
    say("screen %s\n", std::memcmp(before, after, sizeof before) == 0 ? "restored" : "changed");
    return 40;
}

struct StepCase {
    const char* name;
    const char* lpt;
    const char* keys;
    int status;
    const char* tetra;  // what tetra-cd.sys holds afterwards; nullptr: not there
    const char* out;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class BoardStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(BoardStep, CopiesTheDriverOfTheBoardThatAnswers) {
    const StepCase& c = GetParam();
    Rig rig;
    rig.lpt = c.lpt;
    put_drivers(rig);
    auto r = rig.step(board_step, c.keys);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    if (c.tetra) {
        EXPECT_EQ(rig.read('C', "VX/TETRA-CD.SYS"), c.tetra);
    } else {
        EXPECT_FALSE(rig.exists('C', "VX/TETRA-CD.SYS"));
    }
}

// Keys: any key after the notice, then the list (Down moves, Space marks, F10 ends).
INSTANTIATE_TEST_SUITE_P(
    Cdboard, BoardStep,
    ::testing::Values(
        StepCase{"IdentificationBoard", "bios = 378\n378 = cdboard-id\n", "", 40, kKboard,
                 "screen restored\n"},
        StepCase{"FirstImageBoard", "bios = 378\n278 = cdboard-logic-1\n", "", 40, kGboard,
                 "screen restored\n"},
        StepCase{"SecondImageBoardAsksAndTakesKboard", "bios = 378\n378 = cdboard-logic-2\n",
                 "Enter,Down,Space,F10", 40, kKboard, "screen restored\n"},
        StepCase{"NoBoardTakesKboard", "bios = 378\n", "Enter,Down,Space,F10", 40, kKboard,
                 "screen restored\n"},
        StepCase{"NoBoardEndsTheInstaller", "bios = 378\n", "Enter,Space,F10", 0, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoardStep, MissingDriverFileIsPassedOverSilently) {
    Rig rig;
    rig.lpt = "bios = 378\n378 = cdboard-id\n";
    auto r = rig.step(board_step);
    EXPECT_EQ(r.status, 40);
    EXPECT_EQ(r.out, "screen restored\n");
    EXPECT_FALSE(rig.exists('C', "VX/TETRA-CD.SYS"));
}

TEST(BoardStep, NoticeThenTheChoiceList) {
    Rig rig;
    rig.lpt = "bios = 378\n";
    put_drivers(rig);
    auto notice = rig.step(board_step);  // the keys run out at the notice
    ASSERT_TRUE(notice.keys_exhausted);
    EXPECT_EQ(screen_at(notice, 5, 6, 10), text_of("cdb04"));
    EXPECT_EQ(screen_at(notice, 5, 7, 10), text_of("cdb05"));
    EXPECT_EQ(screen_at(notice, 5, 9, 10), text_of("cdb06"));

    auto list = rig.step(board_step, "Enter");  // the keys run out in the list
    ASSERT_TRUE(list.keys_exhausted);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen_at(list, 8, 7 + i, 10), text_of("cdb0" + std::to_string(i + 1)));
    EXPECT_EQ(screen_at(list, 5, 19, 10), text_of("cdb11"));
    EXPECT_EQ(screen_at(list, 5, 20, 10), text_of("cdb12"));
}

// A logic board whose cable is plugged in while the user reads the notice: it
// sees nothing of the first search (two configuration images, two INIT resets).
class LateBoard : public pc::LptPeer {
  public:
    void data_written(uint8_t v) override {
        if (plugged_) board_.data_written(v);
    }
    void control_written(uint8_t v) override {
        if (!plugged_) {
            if ((control_ & pc::lpt::CONTROL_INIT) && !(v & pc::lpt::CONTROL_INIT)) ++resets_;
            control_ = v;
            plugged_ = resets_ > 2;
            if (!plugged_) return;
        }
        board_.control_written(v);
    }
    uint8_t status_read() override {
        return plugged_ ? board_.status_read() : pc::lpt::STATUS_OPEN;
    }

  private:
    pc::CdBoard board_{pc::CdBoard::Kind::logic_autofeed};
    uint8_t control_ = pc::lpt::CONTROL_POWER_ON;
    int resets_ = 0;
    bool plugged_ = false;
};

TEST(BoardStep, SearchAgainFindsTheBoardNowPluggedIn) {
    Rig rig;
    rig.lpt = "bios = 378\n378 = none\n";
    put_drivers(rig);
    pc::LptPort port(rig.machine().bus(), 0x378, std::make_unique<LateBoard>());
    const auto& trace = rig.trace();
    auto r = rig.step(board_step, "Enter,Down,Down,Space,F10");
    EXPECT_EQ(r.status, 40);
    EXPECT_EQ(r.out, "screen restored\n");
    EXPECT_EQ(rig.read('C', "VX/TETRA-CD.SYS"), kGboard);
    // A whole first search, then the second finds the board in its second pass.
    EXPECT_EQ(hwtest::probe_order(trace),
              (std::vector<uint16_t>{0x378, 0x278, 0x3BC, 0x378, 0x278, 0x3BC, 0x378, 0x278, 0x3BC,
                                     0x378}));
}

}  // namespace
