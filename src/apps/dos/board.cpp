// KBOARD.SYS and GBOARD.SYS (the board driver CONFIG.SYS loads as
// TETRA-CD.SYS): at INIT the driver looks for its CD board on the printer
// ports with the adapter search of src/hardware (the three standard ports,
// then the others of the BIOS list), says what it found, and stays resident
// only when the board answered. BOARD_GBOARD selects the logic-board driver.
#include "dosrt/driver.h"
#include "hardware/asictest.h"

namespace {

// The first port of the table at which `probe` accepts the board; 0 for none.
uint16_t search(PortProbe probe, bool calibrate) {
    reset_board_search();
    if (calibrate) MEASURE_CPU_SPEED();  // the download's bit timing
    BUILD_PORT_TABLE();
    TESTROUTINE = probe;
    uint16_t port = 0;
    return FIND_XILINX_PORT(port) ? port : 0;
}

#ifdef BOARD_GBOARD
// The logic board that takes the first image (clocked on AUTOFEED).
bool first_image_answers(uint16_t port) {
    DOWNLOAD(port);
    return IS_IT_AN_XPORT(port);
}

const char BANNER[] = "GBOARD: VANTREX CD board driver (logic board)";
const PortProbe PROBE = first_image_answers;
constexpr bool CALIBRATE = true;
#else
const char BANNER[] = "KBOARD: VANTREX CD board driver (identification board)";
const PortProbe PROBE = CHECK_ASIC_STRING;
constexpr bool CALIBRATE = false;
#endif

bool found_before = false;

}  // namespace

uint16_t driver_request(const dosrt::Request& rq) {
    if (rq.command() != 0 || found_before) return dosrt::STATUS_UNKNOWN_COMMAND;
    dosrt::printf("%s\n", BANNER);
    const uint16_t seg = dosrt::data_segment();
    if (const uint16_t port = search(PROBE, CALIBRATE)) {
        dosrt::printf("VANTREX CD board found at port %04Xh\n", port);
        // The whole driver stays: DOS may call its routines from now on.
        found_before = true;
        rq.set_break(seg, dosrt::image_end());
        return 0;
    }
    dosrt::printf("no CD board answers\n");
    rq.set_break(seg, 0);
    return dosrt::STATUS_ERROR | 0x0C;
}
