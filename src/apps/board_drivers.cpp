// At INIT each driver looks for its board on the printer ports (the three
// standard ports, then the others of the BIOS list), says what it found, and
// stays resident only when the board answered.
#include "apps/board_drivers.h"

#include <vector>

#include "hardware/board_data.h"
#include "pc/api.h"
#include "pc/dos/program.h"

namespace apps {

namespace {

// Request header fields and status words.
constexpr uint16_t RQ_COMMAND = 2, RQ_STATUS = 3, RQ_BREAK = 0x0E;
constexpr uint16_t STATUS_DONE = 0x0100, STATUS_ERROR = 0x8000, ERR_GENERAL = 0x0C,
                   ERR_UNKNOWN_COMMAND = 0x03;
constexpr uint16_t RESIDENT_PARAGRAPHS = 0x40;

constexpr uint16_t STANDARD_PORTS[] = {0x0378, 0x0278, 0x03BC};
constexpr uint16_t BIOS_SEG = 0x0040, BIOS_OFF = 0x0008, BIOS_LIST_END = 0x4E57;
constexpr int BIOS_WORDS = 3;

constexpr int REPEATS = 4;  // the board takes a level only after four equal writes
constexpr int POLL_READS = 5000;
constexpr int BIT_WAIT_SPINS = 4;
constexpr uint8_t CTL_RESET = 0x00, CTL_IDLE = 0x04, CTL_STROBE = 0x05, CTL_AUTOFEED = 0x06,
                  CTL_SELECT = 0x0C, CTL_SELECT_AUTOFEED = 0x0E;
constexpr uint8_t STATUS_ERROR_LINE = 0x08, STATUS_ACK = 0x40;

class Port {
  public:
    explicit Port(uint16_t base) : base_(base) {}
    void data(uint8_t v) const { repeat(base_, v); }
    void control(uint8_t v) const { repeat(uint16_t(base_ + 2), v); }
    uint8_t status() const {
        uint8_t v = 0;
        for (int i = 0; i < REPEATS; ++i) v = hw::in(uint16_t(base_ + 1));
        return v;
    }
    void command(uint8_t code) const {
        control(CTL_IDLE);
        data(COMMAND_PREFIX);
        control(CTL_IDLE);
        data(code);
        for (uint8_t c :
             {CTL_SELECT, CTL_SELECT_AUTOFEED, CTL_SELECT_AUTOFEED, CTL_SELECT, CTL_IDLE})
            control(c);
    }

  private:
    static void repeat(uint16_t port, uint8_t v) {
        for (int i = 0; i < REPEATS; ++i) hw::out(port, v);
    }
    uint16_t base_;
};

std::vector<uint16_t> candidate_ports() {
    std::vector<uint16_t> ports(std::begin(STANDARD_PORTS), std::end(STANDARD_PORTS));
    for (int i = 0; i < BIOS_WORDS; ++i) {
        const uint16_t w = hw::peekw(BIOS_SEG, uint16_t(BIOS_OFF + 2 * i));
        if (w == 0 || w == BIOS_LIST_END) break;
        bool known = false;
        for (uint16_t p : ports) known = known || p == w;
        if (!known) ports.push_back(w);
    }
    return ports;
}

bool identifies(const Port& p) {
    p.command(COMM_IDENTIFY);
    p.data(0x04);
    bool answered = true;
    for (int i = 0; answered && NIBBLE_TABLE[i] != NIBBLE_END; ++i) {
        p.control(i % 2 == 0 ? CTL_AUTOFEED : CTL_IDLE);
        const uint8_t entry = NIBBLE_TABLE[i], s = p.status();
        answered = entry < NIBBLE_ACK_ONLY ? (s >> 3) == entry
                                           : ((entry >> 3) & 1) == ((s & STATUS_ACK) ? 1 : 0);
    }
    p.control(CTL_IDLE);
    p.data(0xFF);
    return answered;
}

void bit_wait() {
    for (int i = 0; i < BIT_WAIT_SPINS; ++i) hw::spin();
}

void pulse(const Port& p, uint8_t bit) {
    p.data(bit);
    p.control(CTL_IDLE);
    bit_wait();
    p.control(CTL_AUTOFEED);
}

// Sends the first image on the AUTOFEED clock, as the installer does.
void configure(const Port& p) {
    hw::disable();
    p.data(0x02);
    p.control(CTL_IDLE);
    p.control(CTL_RESET);
    con::delay(1);
    p.control(CTL_IDLE);
    con::delay(1);
    p.data(0x01);
    p.control(CTL_AUTOFEED);
    for (uint16_t i = 0; i < XDATA_SIZE; ++i)
        for (int bit = 0; bit < 8; ++bit) pulse(p, uint8_t((XDATA_BLK[i] >> bit) & 1));
    for (int i = 0; i < 3; ++i) pulse(p, 0x01);
    hw::enable();
    p.control(CTL_SELECT);
}

bool error_line_becomes(const Port& p, bool high) {
    for (int i = 0; i < POLL_READS; ++i)
        if (((p.status() & STATUS_ERROR_LINE) != 0) == high) return true;
    return false;
}

bool handshakes(const Port& p) {
    configure(p);
    p.command(COMM_HANDSHAKE);
    const struct {
        uint8_t control;
        bool high;
    } steps[] = {{CTL_IDLE, false}, {CTL_STROBE, true}, {CTL_IDLE, false}};
    for (const auto& s : steps) {
        p.control(s.control);
        if (!error_line_becomes(p, s.high)) return false;
    }
    return true;
}

void init_request(uint16_t image_seg, const char* banner, bool (*answers)(const Port&)) {
    const uint16_t rq_off = hw::peekw(image_seg, 0x12);
    const uint16_t rq_seg = hw::peekw(image_seg, 0x14);
    uint16_t status = STATUS_DONE;
    uint16_t paragraphs = 0;
    if (hw::peek(rq_seg, uint16_t(rq_off + RQ_COMMAND)) != 0) {
        status |= STATUS_ERROR | ERR_UNKNOWN_COMMAND;
    } else {
        dos::printf("%s\n", banner);
        uint16_t found = 0;
        for (uint16_t base : candidate_ports()) {
            if (answers(Port(base))) {
                found = base;
                break;
            }
        }
        if (found) {
            dos::printf("VANTREX CD board found at port %04Xh\n", found);
            paragraphs = RESIDENT_PARAGRAPHS;
        } else {
            dos::printf("no CD board answers\n");
            status |= STATUS_ERROR | ERR_GENERAL;
        }
    }
    hw::pokew(rq_seg, uint16_t(rq_off + RQ_STATUS), status);
    hw::pokew(rq_seg, uint16_t(rq_off + RQ_BREAK), 0);
    hw::pokew(rq_seg, uint16_t(rq_off + RQ_BREAK + 2), uint16_t(image_seg + paragraphs));
}

void kboard_interrupt(pc::Program&, uint16_t image_seg) {
    init_request(image_seg, "KBOARD: VANTREX CD board driver (identification board)", identifies);
}

void gboard_interrupt(pc::Program&, uint16_t image_seg) {
    init_request(image_seg, "GBOARD: VANTREX CD board driver (logic board)", handshakes);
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
