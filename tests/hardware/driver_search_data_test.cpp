// A board driver is a program of its own: loading one (as the installer's
// driver pre-load does) leaves the caller's adapter search data as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "hardware/asictest.h"
#include "rig.h"

namespace {

TEST(BoardDriverSearchData, LoadingADriverKeepsTheCallersSearchData) {
    const struct {
        const char* driver;
        const char* says;
    } cases[] = {{"KBOARD.SYS", "no CD board answers\n"},
                 {"GBOARD.SYS", "VANTREX CD board found at port 02BCh\n"}};
    for (const auto& c : cases) {
        const char* driver = c.driver;
        hwtest::Rig rig;
        rig.lpt = "bios = 378, 2BC\n2BC = cdboard-logic-1\n";
        reset_board_search();
        board_port = 0x0278;
        board_info = 2;
        INITDONE = 0xFF;
        LPS_PER_WAIT640US = 1234;
        PORT_TBL[3] = 0x02BC;  // the caller's table already holds the BIOS port
        const std::vector<uint16_t> table(std::begin(PORT_TBL), std::end(PORT_TBL));

        auto r = rig.command(std::string("DEVICE.COM A:\\") + driver);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(board_port, 0x0278) << driver;
        EXPECT_EQ(board_info, 2) << driver;
        EXPECT_EQ(INITDONE, 0xFF) << driver;
        EXPECT_EQ(LPS_PER_WAIT640US, 1234u) << driver;
        EXPECT_EQ(std::vector<uint16_t>(std::begin(PORT_TBL), std::end(PORT_TBL)), table) << driver;
        EXPECT_EQ(TESTROUTINE, nullptr) << driver;
        reset_board_search();
    }
}

}  // namespace
