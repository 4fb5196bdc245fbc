#include "hardware/asictest.h"

#include "hardware/board_data.h"

uint16_t board_port = 0;
uint8_t board_info = 0;

uint8_t INITDONE = 0;
uint32_t LPS_PER_SEC = 0, LPS_PER_MS = 0, LPS_PER_7640NS = 0, LPS_PER_3820NS = 0,
         LPS_PER_WAIT640US = 0;
uint16_t PORT_BASE_PLUS_0 = 0, PORT_BASE_PLUS_1 = 0, PORT_BASE_PLUS_2 = 0, PORT_BASE_PLUS_3 = 0,
         PORT_BASE_PLUS_4 = 0, PORT_BASE_PLUS_5 = 0, PORT_BASE_PLUS_6 = 0, PORT_BASE_PLUS_7 = 0;
uint8_t INFLAGS = 0xFF, OUTFLAGS = 0xFF;
uint32_t WAIT_TIME = 0;
uint16_t PORT_TBL[PORT_TBL_SLOTS] = {0x0378, 0x0278, 0x03BC, 0, 0, 0, 0, 0};
// Changed by INTWEDGE from inside hw::spin(), an outside call, so every test
// of them in a loop reads them afresh.
uint16_t IDLETIMER = 0x8000, TIMELIMIT = 0;
hw::Vector OLDIRQ;
PortProbe TESTROUTINE = nullptr;

namespace {

constexpr uint16_t STANDARD_PORTS[] = {0x0378, 0x0278, 0x03BC};
constexpr uint16_t BIOS_LIST_END = 0x4E57;  // some BIOSes end the list with this word
constexpr int TIMER_VECTOR = 0x08;
constexpr uint16_t ALIGN_TICKS = 2;
constexpr uint16_t CALIBRATION_TICKS = 18;  // taken as one second
constexpr uint32_t WAIT640US_PER_7640NS = 84;
constexpr int POLL_READS = 5000;
constexpr int STARTUP_PULSES = 3;

// Control values (register values): INIT is inactive while bit 2 is set.
constexpr uint8_t CTL_RESET = 0x00;     // INIT active
constexpr uint8_t CTL_IDLE = 0x04;      // INIT inactive, every other line low
constexpr uint8_t CTL_STROBE = 0x05;    // STROBE active
constexpr uint8_t CTL_AUTOFEED = 0x06;  // AUTOFEED active
constexpr uint8_t CTL_SELECT = 0x0C;    // SELECT IN active
constexpr uint8_t CTL_SELECT_AUTOFEED = 0x0E;
constexpr uint8_t CTL_KEEP_MASK = 0x12;  // AUTOFEED and interrupt enable survive a probe
constexpr uint8_t CTL_KEEP_SET = 0x0C;
constexpr uint8_t STATUS_ERROR = 0x08;
constexpr uint8_t STATUS_ACK = 0x40;

constexpr uint8_t DATA_BEFORE_RESET = 0x02;
constexpr uint8_t DATA_ONE = 0x01;
constexpr uint8_t DATA_IDLE = 0xFF;

// The repeat fields of one probe (INFLAGS, OUTFLAGS together).
struct Repeats {
    uint8_t in, out;
};
constexpr Repeats LOCAL_REPEATS{0xFF, 0xFF};  // the probes' own word FFFFh
Repeats module_repeats() { return {INFLAGS, OUTFLAGS}; }

int times(uint8_t flags, int shift) { return 1 + ((flags >> shift) & 3); }

void out_data(Repeats r, uint8_t v) {
    for (int i = times(r.out, 0); i > 0; --i) hw::out(PORT_BASE_PLUS_0, v);
}

void out_control(Repeats r, uint8_t v) {
    for (int i = times(r.out, 4); i > 0; --i) hw::out(PORT_BASE_PLUS_2, v);
}

uint8_t in_control(Repeats r) {
    uint8_t v = 0;
    for (int i = times(r.in, 4); i > 0; --i) v = hw::in(PORT_BASE_PLUS_2);
    return v;
}

uint8_t in_status(Repeats r) {
    uint8_t v = 0;
    for (int i = times(r.in, 2); i > 0; --i) v = hw::in(PORT_BASE_PLUS_1);
    return v;
}

uint8_t kept_control(Repeats r) { return uint8_t((in_control(r) & CTL_KEEP_MASK) | CTL_KEEP_SET); }

bool is_standard(uint16_t port) {
    for (uint16_t s : STANDARD_PORTS)
        if (s == port) return true;
    return false;
}

bool answer_matches(uint8_t entry, uint8_t status) {
    if (entry < NIBBLE_ACK_ONLY) return (status >> 3) == entry;
    return ((entry >> 3) & 1) == ((status & STATUS_ACK) ? 1 : 0);
}

// Polls until the ERROR status bit is `high`; false after POLL_READS reads.
bool wait_error_line(Repeats r, bool high) {
    for (int i = 0; i < POLL_READS; ++i)
        if (((in_status(r) & STATUS_ERROR) != 0) == high) return true;
    return false;
}

uint32_t at_least_1(uint32_t v) { return v ? v : 1; }

// One clock pulse: the bit on data line 0, the clock line inactive, then active.
void pulse(Repeats r, uint8_t data, uint8_t clock_active) {
    out_data(r, data);
    out_control(r, CTL_IDLE);
    DO_WAIT(WAIT_TIME);
    out_control(r, clock_active);
}

void send_image(uint16_t port, const uint8_t* image, uint16_t size, uint8_t clock_active) {
    SET_PORT_ADDR(port);
    hw::disable();
    WAIT_TIME = LPS_PER_3820NS;
    const Repeats r = module_repeats();
    const uint8_t kept = kept_control(r);
    out_data(r, DATA_BEFORE_RESET);
    out_control(r, CTL_IDLE);
    DO_WAIT(WAIT_TIME);
    // INIT resets the logic device for its configuration.
    out_control(r, CTL_RESET);
    WAIT640US();
    out_control(r, CTL_IDLE);
    WAIT640US();
    out_data(r, DATA_ONE);
    out_control(r, clock_active);
    WAIT640US();
    for (uint16_t i = 0; i < size; ++i)
        for (int bit = 0; bit < 8; ++bit) pulse(r, uint8_t((image[i] >> bit) & 1), clock_active);
    for (int i = 0; i < STARTUP_PULSES; ++i) {
        WAIT640US();
        pulse(r, DATA_ONE, clock_active);
    }
    WAIT640US();
    hw::enable();
    out_control(r, kept);
}

}  // namespace

void reset_board_search() {
    board_port = 0;
    board_info = 0;
    INITDONE = 0;
    LPS_PER_SEC = LPS_PER_MS = LPS_PER_7640NS = LPS_PER_3820NS = LPS_PER_WAIT640US = 0;
    PORT_BASE_PLUS_0 = PORT_BASE_PLUS_1 = PORT_BASE_PLUS_2 = PORT_BASE_PLUS_3 = 0;
    PORT_BASE_PLUS_4 = PORT_BASE_PLUS_5 = PORT_BASE_PLUS_6 = PORT_BASE_PLUS_7 = 0;
    INFLAGS = OUTFLAGS = 0xFF;
    WAIT_TIME = 0;
    for (int i = 0; i < PORT_TBL_SLOTS; ++i) PORT_TBL[i] = 0;
    for (int i = 0; i < 3; ++i) PORT_TBL[i] = STANDARD_PORTS[i];
    IDLETIMER = 0x8000;
    TIMELIMIT = 0;
    OLDIRQ = nullptr;
    TESTROUTINE = nullptr;
}

void get_board_info() {
    if (INITDONE == 0) {
        INITDONE = 0xFF;
        MEASURE_CPU_SPEED();
    }
    BUILD_PORT_TABLE();
    board_info = 0;
    board_port = 0;
    uint16_t port = 0;
    TESTROUTINE = CHECK_ASIC_STRING;
    if (FIND_XILINX_PORT(port)) {
        board_port = port;
        board_info = 1;
        return;
    }
    TESTROUTINE = DOWNLOAD_AND_TEST_PORT;
    if (FIND_XILINX_PORT(port)) {
        board_port = port;  // board_info is the probe's: 2 or 3
        return;
    }
    board_info = 0;
}

void BUILD_PORT_TABLE() {
    int end = 0;
    while (end < PORT_TBL_SLOTS && PORT_TBL[end] != 0) ++end;
    for (int i = 0; i < BIOS_PORT_WORDS; ++i) {
        const uint16_t w = hw::peekw(BIOS_PORT_TBL_SEG, uint16_t(BIOS_PORT_TBL_OFF + 2 * i));
        if (w == 0 || w == BIOS_LIST_END) break;
        if (is_standard(w)) continue;
        // A full table takes no more ports; it keeps its eight.
        if (end == PORT_TBL_SLOTS) break;
        PORT_TBL[end++] = w;
    }
}

bool FIND_XILINX_PORT(uint16_t& port) {
    for (int i = 0; i < PORT_TBL_SLOTS && PORT_TBL[i] != 0; ++i) {
        const uint16_t p = PORT_TBL[i];
        SET_PORT_ADDR(p);
        WRITE_COMM_NO_XOR(COMM_IDENTIFY);
        if (TESTROUTINE && TESTROUTINE(p)) {
            port = p;
            return true;
        }
    }
    return false;
}

void SET_PORT_ADDR(uint16_t port) {
    PORT_BASE_PLUS_0 = port;
    PORT_BASE_PLUS_1 = uint16_t(port + 1);
    PORT_BASE_PLUS_2 = uint16_t(port + 2);
    PORT_BASE_PLUS_3 = uint16_t(port + 3);
    PORT_BASE_PLUS_4 = uint16_t(port + 4);
    PORT_BASE_PLUS_5 = uint16_t(port + 5);
    PORT_BASE_PLUS_6 = uint16_t(port + 6);
    PORT_BASE_PLUS_7 = uint16_t(port + 7);
}

void WRITE_COMM_NO_XOR(uint8_t command) {
    const Repeats r = LOCAL_REPEATS;
    out_control(r, CTL_IDLE);
    out_data(r, COMMAND_PREFIX);
    out_control(r, CTL_IDLE);
    out_data(r, command);
    // SELECT IN frames the command; the AUTOFEED edge inside it latches it.
    for (uint8_t c : {CTL_SELECT, CTL_SELECT_AUTOFEED, CTL_SELECT_AUTOFEED, CTL_SELECT, CTL_IDLE})
        out_control(r, c);
}

bool CHECK_ASIC_STRING(uint16_t port) {
    SET_PORT_ADDR(port);
    const Repeats r = LOCAL_REPEATS;
    out_control(r, CTL_IDLE);
    out_data(r, 0x04);
    bool passed = false;
    for (int i = 0; i <= NIBBLE_ENTRIES; ++i) {
        // The answer alternates with AUTOFEED: even entries while it is active.
        out_control(r, i % 2 == 0 ? CTL_AUTOFEED : CTL_IDLE);
        const uint8_t entry = NIBBLE_TABLE[i];
        if (entry == NIBBLE_END) {
            passed = true;
            break;
        }
        if (!answer_matches(entry, in_status(r))) break;
    }
    out_data(r, DATA_IDLE);
    return passed;
}

bool DOWNLOAD_AND_TEST_PORT(uint16_t port) {
    board_info = 2;
    DOWNLOAD(port);
    if (IS_IT_AN_XPORT(port)) return true;
    board_info = 3;
    DOWNLOADB(port);
    if (IS_IT_AN_XPORT(port)) return true;
    board_info = 0;
    return false;
}

void DOWNLOAD(uint16_t port) { send_image(port, XDATA_BLK, XDATA_SIZE, CTL_AUTOFEED); }

void DOWNLOADB(uint16_t port) { send_image(port, XDATA_BLKB, XDATA_SIZEB, CTL_STROBE); }

bool IS_IT_AN_XPORT(uint16_t port) {
    SET_PORT_ADDR(port);
    INFLAGS = 0xFF;
    OUTFLAGS = 0xFF;
    const Repeats r = module_repeats();
    out_data(r, 0x00);
    out_data(r, 0xFF);
    out_data(r, 0x00);
    const uint8_t kept = kept_control(r);
    WRITE_COMM_NO_XOR(COMM_HANDSHAKE);
    // The configured board's ERROR line follows STROBE: low, high, low.
    const struct {
        uint8_t control;
        bool error_high;
    } steps[] = {{CTL_IDLE, false}, {CTL_STROBE, true}, {CTL_IDLE, false}};
    for (const auto& s : steps) {
        out_control(r, s.control);
        if (!wait_error_line(r, s.error_high)) {
            out_control(r, kept);
            return false;
        }
    }
    return true;
}

void MEASURE_CPU_SPEED() {
    INSERTWEDGE();
    const uint32_t count = DETECT();
    LPS_PER_SEC = at_least_1(count);
    LPS_PER_MS = at_least_1(LPS_PER_SEC >> 10);
    LPS_PER_7640NS = at_least_1(LPS_PER_MS >> 7);
    LPS_PER_3820NS = at_least_1(LPS_PER_7640NS >> 1);
    LPS_PER_WAIT640US = uint32_t(uint16_t(LPS_PER_7640NS)) * WAIT640US_PER_7640NS;
    REMOVEWEDGE();
}

void INSERTWEDGE() {
    OLDIRQ = hw::get_vector(TIMER_VECTOR);
    hw::set_vector(TIMER_VECTOR, INTWEDGE);
}

void INTWEDGE() {
    ++IDLETIMER;
    if (TIMELIMIT != 0) --TIMELIMIT;
    if (OLDIRQ) OLDIRQ();  // the system clock keeps running
}

void REMOVEWEDGE() { hw::set_vector(TIMER_VECTOR, OLDIRQ); }

uint32_t DETECT() {
    hw::enable();
    TIMELIMIT = ALIGN_TICKS;  // starts the count on a tick
    while (TIMELIMIT != 0) hw::spin();
    TIMELIMIT = CALIBRATION_TICKS;
    uint32_t count = 0;
    do {
        hw::spin();
        ++count;
    } while (TIMELIMIT != 0);
    return count;
}

void WAIT640US() { DO_WAIT(LPS_PER_WAIT640US); }

void DO_WAIT(uint32_t count) {
    // A count of 0 waits nothing (it never wraps round to 2^32 passes).
    while (count != 0) {
        hw::spin();
        --count;
    }
}
