// At INIT each driver looks for its board on the printer ports (the three
// standard ports, then the others of the BIOS list), says what it found, and
// stays resident only when the board answered. The search is the adapter
// search's own: the same port table, probes and configuration download.
#include "apps/board_drivers.h"

#include <algorithm>
#include <iterator>

#include "hardware/asictest.h"
#include "pc/api.h"
#include "pc/dos/devhdr.h"
#include "pc/dos/program.h"

namespace apps {

namespace {

namespace rq = pc::request;

constexpr uint16_t RESIDENT_PARAGRAPHS = 0x40;

// A driver is a program of its own: it has its own copy of the search's data.
// The installer loads the drivers while its own search state is alive (the
// driver pre-load), so a driver works on a fresh copy and puts the caller's
// back when it is done.
class OwnSearchData {
  public:
    OwnSearchData()
        : board_port_(board_port),
          board_info_(board_info),
          initdone_(INITDONE),
          lps_{LPS_PER_SEC, LPS_PER_MS, LPS_PER_7640NS, LPS_PER_3820NS, LPS_PER_WAIT640US},
          ports_{PORT_BASE_PLUS_0, PORT_BASE_PLUS_1, PORT_BASE_PLUS_2, PORT_BASE_PLUS_3,
                 PORT_BASE_PLUS_4, PORT_BASE_PLUS_5, PORT_BASE_PLUS_6, PORT_BASE_PLUS_7},
          inflags_(INFLAGS),
          outflags_(OUTFLAGS),
          wait_time_(WAIT_TIME),
          idletimer_(IDLETIMER),
          timelimit_(TIMELIMIT),
          oldirq_(OLDIRQ),
          testroutine_(TESTROUTINE) {
        std::copy(std::begin(PORT_TBL), std::end(PORT_TBL), table_);
        reset_board_search();
    }
    ~OwnSearchData() {
        board_port = board_port_;
        board_info = board_info_;
        INITDONE = initdone_;
        LPS_PER_SEC = lps_[0];
        LPS_PER_MS = lps_[1];
        LPS_PER_7640NS = lps_[2];
        LPS_PER_3820NS = lps_[3];
        LPS_PER_WAIT640US = lps_[4];
        uint16_t* const bases[] = {&PORT_BASE_PLUS_0, &PORT_BASE_PLUS_1, &PORT_BASE_PLUS_2,
                                   &PORT_BASE_PLUS_3, &PORT_BASE_PLUS_4, &PORT_BASE_PLUS_5,
                                   &PORT_BASE_PLUS_6, &PORT_BASE_PLUS_7};
        for (int i = 0; i < 8; ++i) *bases[i] = ports_[i];
        INFLAGS = inflags_;
        OUTFLAGS = outflags_;
        WAIT_TIME = wait_time_;
        std::copy(std::begin(table_), std::end(table_), PORT_TBL);
        IDLETIMER = idletimer_;
        TIMELIMIT = timelimit_;
        OLDIRQ = oldirq_;
        TESTROUTINE = testroutine_;
    }
    OwnSearchData(const OwnSearchData&) = delete;
    OwnSearchData& operator=(const OwnSearchData&) = delete;

  private:
    uint16_t board_port_;
    uint8_t board_info_, initdone_;
    uint32_t lps_[5];
    uint16_t ports_[8];
    uint8_t inflags_, outflags_;
    uint32_t wait_time_;
    uint16_t table_[PORT_TBL_SLOTS];
    uint16_t idletimer_, timelimit_;
    hw::Vector oldirq_;
    PortProbe testroutine_;
};

// The logic board that takes the first image (clocked on AUTOFEED).
bool first_image_answers(uint16_t port) {
    DOWNLOAD(port);
    return IS_IT_AN_XPORT(port);
}

// The first port of the table at which `probe` accepts the board; 0 for none.
uint16_t search(PortProbe probe, bool calibrate) {
    OwnSearchData own;
    if (calibrate) MEASURE_CPU_SPEED();  // the download's bit timing
    BUILD_PORT_TABLE();
    TESTROUTINE = probe;
    uint16_t port = 0;
    return FIND_XILINX_PORT(port) ? port : 0;
}

void init_request(uint16_t image_seg, const char* banner, PortProbe probe, bool calibrate) {
    const uint16_t rq_off = hw::peekw(image_seg, pc::devhdr::saved_request);
    const uint16_t rq_seg = hw::peekw(image_seg, pc::devhdr::saved_request_seg);
    uint16_t status = rq::status_done;
    uint16_t paragraphs = 0;
    if (hw::peek(rq_seg, uint16_t(rq_off + rq::command)) != rq::init) {
        status |= rq::status_error | rq::err_unknown_command;
    } else {
        dos::printf("%s\n", banner);
        if (const uint16_t found = search(probe, calibrate)) {
            dos::printf("VANTREX CD board found at port %04Xh\n", found);
            paragraphs = RESIDENT_PARAGRAPHS;
        } else {
            dos::printf("no CD board answers\n");
            status |= rq::status_error | rq::err_general;
        }
    }
    hw::pokew(rq_seg, uint16_t(rq_off + rq::status), status);
    hw::pokew(rq_seg, uint16_t(rq_off + rq::break_address), 0);
    hw::pokew(rq_seg, uint16_t(rq_off + rq::break_address + 2), uint16_t(image_seg + paragraphs));
}

void kboard_interrupt(pc::Program&, uint16_t image_seg) {
    init_request(image_seg, "KBOARD: VANTREX CD board driver (identification board)",
                 CHECK_ASIC_STRING, false);
}

void gboard_interrupt(pc::Program&, uint16_t image_seg) {
    init_request(image_seg, "GBOARD: VANTREX CD board driver (logic board)", first_image_answers,
                 true);
}

}  // namespace

void register_board_drivers(ImageList* images) {
    pc::register_driver("KBOARD", kboard_interrupt);
    pc::register_driver("GBOARD", gboard_interrupt);
    if (images) {
        images->push_back({"KBOARD.SYS", pc::make_sys("KBOARD", "KBOARD$ ")});
        images->push_back({"GBOARD.SYS", pc::make_sys("GBOARD", "GBOARD$ ")});
    }
}

}  // namespace apps
