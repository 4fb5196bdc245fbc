// The CD board component on printer ports with each kind of board: the board
// step puts the driver of the board that answers under the name CONFIG.SYS
// loads, or asks when none does; the boot then shows what the driver finds.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_pc.h"
#include "journey.h"
#include "texts.h"

namespace life {
namespace {

struct BoardCase {
    const char* name;
    const char* lpt;  // what hangs on LPT1
    char modus;
    bool asks;           // the board step asks the user (who takes the standard driver)
    const char* driver;  // the driver TETRA-CD.SYS must be a copy of
    const char* boot;    // what the boot shows of it
};

const char* const FOUND = "VANTREX CD board found at port 0378h";
const char* const NONE = "no CD board answers";

const BoardCase kBoards[] = {
    {"demo_board", "cdboard-id", '2', false, "KBOARD.SYS", FOUND},
    {"logic_board_first_image", "cdboard-logic-1", '2', false, "GBOARD.SYS", FOUND},
    {"logic_board_second_image", "cdboard-logic-2", '2', true, "KBOARD.SYS", NONE},
    {"no_board", "none", '2', true, "KBOARD.SYS", NONE},
    {"printer", "printer", '2', true, "KBOARD.SYS", NONE},
    // Without questions the board is looked for all the same and asks nothing:
    // the driver of the board found, or the disk's standard driver when none answers.
    {"automatic_demo_board", "cdboard-id", '1', false, "KBOARD.SYS", FOUND},
    {"automatic_logic_board_first_image", "cdboard-logic-1", '1', false, "GBOARD.SYS", FOUND},
    {"automatic_logic_board_second_image", "cdboard-logic-2", '1', false, "KBOARD.SYS", NONE},
    {"automatic_no_board", "none", '1', false, "KBOARD.SYS", NONE},
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class Board : public ::testing::TestWithParam<BoardCase> {
  protected:
    Board() { pc.set("lpt", "378", GetParam().lpt); }
    DemoPc pc;
    Texts texts{pc.disk1()};
};

TEST_P(Board, StepPutsTheDriverOfTheBoardInPlace) {
    const BoardCase& c = GetParam();
    Plan plan{3, c.modus, "2"};
    plan.board_asks = c.asks;
    const Journey journey = installation(plan);
    for (const Stop& stop : journey.stops) {
        if (stop.name.rfind("board", 0) != 0) continue;
        SCOPED_TRACE(stop.name);
        DemoPc fresh;
        fresh.set("lpt", "378", c.lpt);
        const auto r = fresh.run(INSTALLER, journey.list_to(stop));
        ASSERT_TRUE(r.keys_exhausted) << screen_text(r);
        const std::string missing = missing_texts(texts, plan.sprache, stop.ids, r.screen);
        if (!missing.empty()) ADD_FAILURE() << missing << screen_text(r);
    }

    const auto r = pc.run(INSTALLER, journey.list());
    ASSERT_FALSE(r.keys_exhausted) << screen_text(r);
    ASSERT_EQ(r.status, 3);
    ASSERT_TRUE(pc.exists_c("VX\\TETRA-CD.SYS"));
    EXPECT_EQ(pc.bytes_c("VX\\TETRA-CD.SYS"), pc.bytes_c(std::string("VX\\") + c.driver));

    // The driver under its new name says which one it is and what it finds.
    const std::string booted = pc.boot().out;
    const std::string banner = std::string(c.driver).substr(0, 6) + ": VANTREX CD board driver";
    EXPECT_NE(booted.find(banner), std::string::npos) << booted;
    EXPECT_NE(booted.find(c.boot), std::string::npos) << booted;

    // The uninstall log names the driver, so nothing of the board stays behind.
    ASSERT_EQ(pc.uninstall().status, 0);
    EXPECT_FALSE(pc.exists_c("VX"));
}

INSTANTIATE_TEST_SUITE_P(Lpt1, Board, ::testing::ValuesIn(kBoards),
                         [](const auto& info) { return std::string(info.param.name); });

// Choosing to end in the board step ends the installer before the start-up
// files are touched.
TEST(BoardStep, EndingThereLeavesTheStartUpFiles) {
    DemoPc pc;
    pc.set("lpt", "378", "none");
    Plan plan{1, '2', "2"};
    plan.board_asks = true;
    const Journey journey = installation(plan);
    const auto choice = std::find_if(journey.stops.begin(), journey.stops.end(),
                                     [](const Stop& s) { return s.name == "board choice"; });
    ASSERT_NE(choice, journey.stops.end());
    const auto r = pc.run(INSTALLER, journey.list_to(*choice) + ",Space,F10");
    EXPECT_FALSE(r.keys_exhausted) << screen_text(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(pc.bytes_c("CONFIG.SYS"), pc.seed_bytes("CONFIG.SYS"));
    EXPECT_EQ(pc.bytes_c("AUTOEXEC.BAT"), pc.seed_bytes("AUTOEXEC.BAT"));
    EXPECT_TRUE(pc.exists_c("VX\\UNINST.TXT")) << "the copied files can still be uninstalled";
}

}  // namespace
}  // namespace life
