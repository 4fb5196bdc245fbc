// VXCDROM.SYS, the demo PC's CD-ROM driver for the card's ATAPI drive: a
// character device of the DOS CD-ROM driver interface (the one MSCDEX 2.x and
// its free replacements call), named by its /D: switch (MSCD001 without one).
// INIT looks for the drive at /P:port, else where the socket controller's I/O
// window puts the card (the enabler's settings), else at the usual IDE bases;
// it stays resident only when a packet device answers. Every wait on the drive
// ends after a time on the BIOS tick, so a card pulled out gives an error.
#include "dosrt/driver.h"

namespace {

using namespace dosrt;

// ---- the drive's registers ----

constexpr uint16_t REG_DATA = 0, REG_ERROR = 1, REG_REASON = 2, REG_COUNT_LOW = 4,
                   REG_COUNT_HIGH = 5, REG_DRIVE = 6, REG_STATUS = 7;
constexpr uint8_t STATUS_BSY = 0x80, STATUS_DRQ = 0x08, STATUS_ERR = 0x01;
constexpr uint8_t CONTROL_NIEN = 0x02;  // the driver polls
constexpr uint8_t SELECT_DEVICE0 = 0xA0;
constexpr uint8_t ATA_PACKET = 0xA0, ATA_IDENTIFY_PACKET = 0xA1, ATA_DEVICE_RESET = 0x08;
constexpr uint16_t BYTE_LIMIT = 0xF800;  // 31 sectors a DRQ block at most
constexpr uint16_t SECTOR = 2048, RAW_SECTOR = 2352;
constexpr uint32_t WAIT_TICKS = 37;      // about 2 seconds
constexpr uint32_t SPIN_UP_TICKS = 182;  // a read may wait for the disc to spin up: 10 s

// Packet commands and sense keys.
constexpr uint8_t CMD_TEST_UNIT_READY = 0x00, CMD_REQUEST_SENSE = 0x03, CMD_START_STOP = 0x1B,
                  CMD_PREVENT_ALLOW = 0x1E, CMD_READ_CAPACITY = 0x25, CMD_READ_10 = 0x28,
                  CMD_SEEK_10 = 0x2B, CMD_READ_SUBCHANNEL = 0x42, CMD_READ_TOC = 0x43;
constexpr uint8_t KEY_NOT_READY = 2, KEY_MEDIUM_ERROR = 3, KEY_ILLEGAL_REQUEST = 5,
                  KEY_UNIT_ATTENTION = 6;
constexpr uint8_t ASC_LBA_OUT_OF_RANGE = 0x21;

// Driver status error codes.
constexpr uint16_t ERR_UNKNOWN_UNIT = 0x01, ERR_NOT_READY = 0x02, ERR_UNKNOWN_COMMAND = 0x03,
                   ERR_SECTOR_NOT_FOUND = 0x08, ERR_READ_FAULT = 0x0B, ERR_GENERAL_FAILURE = 0x0C,
                   ERR_INVALID_DISK_CHANGE = 0x0F;

// Request commands.
constexpr uint8_t RQ_INIT = 0, RQ_IOCTL_INPUT = 3, RQ_INPUT_FLUSH = 7, RQ_OUTPUT_FLUSH = 11,
                  RQ_IOCTL_OUTPUT = 12, RQ_DEVICE_OPEN = 13, RQ_DEVICE_CLOSE = 14,
                  RQ_READ_LONG = 128, RQ_READ_LONG_PREFETCH = 130, RQ_SEEK = 131;

// Device status bits (IOCTL INPUT 6).
constexpr uint32_t DS_DOOR_OPEN = 0x001, DS_DOOR_UNLOCKED = 0x002, DS_PREFETCH = 0x080,
                   DS_RED_BOOK = 0x200, DS_NO_DISC = 0x800;

uint16_t base, control;  // the drive's task file and control block
bool installed;
bool door_open, locked;
bool changed;  // a unit attention seen that IOCTL "media changed" has not told yet
uint16_t opens;
char model[41];

uint8_t sense_key, sense_asc;
uint8_t reply[32];  // a short answer of the drive

// ---- waits and packets ----

// Waits while the drive is busy, up to `limit` ticks. FFh is no drive's
// status but the open bus of a card that is gone: no need to wait for it.
bool wait_ready(uint32_t limit) {
    const uint32_t start = ticks();
    while (true) {
        const uint8_t s = inb(control);
        if (s == 0xFF) return false;
        if (!(s & STATUS_BSY)) return true;
        if (ticks() - start > limit) return false;
    }
}

// The data register is a word wide, as on every IDE interface: n bytes
// (an odd last one from a word of its own) to seg:off.
void read_block(uint16_t seg, uint16_t off, uint16_t n) {
    const uint16_t port = uint16_t(base + REG_DATA);
    uint16_t words = uint16_t(n / 2);
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep insw\n\tpopw %%es"
                 : "+D"(off), "+c"(words)
                 : "r"(seg), "d"(port)
                 : "memory");
    if (n & 1) pokeb(seg, off, uint8_t(inw(port)));
}

// Words the host has no room for.
void drain(uint16_t n) {
    for (uint16_t i = 0; i < n; i = uint16_t(i + 2)) inw(uint16_t(base + REG_DATA));
}

// One packet command; the data it sends go to seg:off, at most `room` bytes.
// 0 when it went well, else the driver error code (sense in sense_key/asc).
uint16_t packet_to(const uint8_t* cdb, uint16_t seg, uint16_t off, uint32_t room,
                   uint32_t limit = WAIT_TICKS) {
    sense_key = sense_asc = 0;
    if (!wait_ready(WAIT_TICKS)) return ERR_NOT_READY;
    outb(uint16_t(base + REG_DRIVE), SELECT_DEVICE0);
    outb(uint16_t(base + REG_ERROR), 0);  // PIO
    outb(uint16_t(base + REG_COUNT_LOW), uint8_t(BYTE_LIMIT));
    outb(uint16_t(base + REG_COUNT_HIGH), uint8_t(BYTE_LIMIT >> 8));
    outb(uint16_t(base + REG_STATUS), ATA_PACKET);
    if (!wait_ready(WAIT_TICKS)) return ERR_NOT_READY;
    if (!(inb(control) & STATUS_DRQ)) return ERR_GENERAL_FAILURE;
    for (int i = 0; i < 12; i += 2)
        outw(uint16_t(base + REG_DATA), uint16_t(cdb[i] | cdb[i + 1] << 8));
    // The linear address, so that a buffer may run over segment ends.
    uint32_t at = (uint32_t(seg) << 4) + off;
    while (true) {
        if (!wait_ready(limit)) return ERR_NOT_READY;
        const uint8_t status = inb(uint16_t(base + REG_STATUS));
        if (status == 0xFF) return ERR_NOT_READY;  // nothing answers: the card is gone
        if (!(status & STATUS_DRQ)) {
            if (!(status & STATUS_ERR)) return 0;
            sense_key = uint8_t(inb(uint16_t(base + REG_ERROR)) >> 4);
            return ERR_GENERAL_FAILURE;
        }
        uint16_t n = uint16_t(inb(uint16_t(base + REG_COUNT_LOW)) |
                              inb(uint16_t(base + REG_COUNT_HIGH)) << 8);
        uint16_t take = room < n ? uint16_t(room) : n;
        // A word is not split: an odd room takes the word's low byte only.
        if (take) read_block(uint16_t(at >> 4), uint16_t(at & 15), take);
        const uint16_t read = uint16_t((take + 1) & ~1u);
        if (n > read) drain(uint16_t(n - read));
        at += take;
        room -= take;
    }
}

uint16_t packet(const uint8_t* cdb, void* buf = nullptr, uint16_t room = 0) {
    return packet_to(cdb, data_segment(), uint16_t(uintptr_t(buf)), room);
}

// The drive's sense after a failed packet, as the driver error it stands for.
uint16_t sense_error() {
    const uint8_t rs[12] = {CMD_REQUEST_SENSE, 0, 0, 0, 18};
    uint8_t key = sense_key;
    uint8_t data[18] = {};
    if (packet(rs, data, sizeof data) == 0) {
        key = data[2] & 0x0F;
        sense_asc = data[12];
    }
    sense_key = key;
    switch (key) {
        case KEY_NOT_READY:
            return ERR_NOT_READY;
        case KEY_UNIT_ATTENTION:
            changed = true;
            return ERR_INVALID_DISK_CHANGE;
        case KEY_MEDIUM_ERROR:
            return ERR_READ_FAULT;
        case KEY_ILLEGAL_REQUEST:
            return sense_asc == ASC_LBA_OUT_OF_RANGE ? ERR_SECTOR_NOT_FOUND : ERR_GENERAL_FAILURE;
        default:
            return ERR_GENERAL_FAILURE;
    }
}

// A packet, with the drive's sense turned into the driver's error code.
uint16_t command(const uint8_t* cdb, void* buf = nullptr, uint16_t room = 0) {
    uint16_t e = packet(cdb, buf, room);
    return e == ERR_GENERAL_FAILURE ? sense_error() : e;
}

// ---- addresses ----

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
// Red Book: frame in the low byte, then second, minute.
uint32_t red_book(uint32_t hsg) {
    hsg += 150;
    return (hsg / 4500) << 16 | (hsg / 75 % 60) << 8 | hsg % 75;
}
uint32_t hsg_of(uint32_t rb) {
    const uint32_t f = (rb >> 16 & 0xFF) * 4500 + (rb >> 8 & 0xFF) * 75 + (rb & 0xFF);
    return f < 150 ? 0 : f - 150;
}
void put32(uint16_t seg, uint16_t off, uint32_t v) {
    pokew(seg, off, uint16_t(v));
    pokew(seg, uint16_t(off + 2), uint16_t(v >> 16));
}
uint32_t get32(uint16_t seg, uint16_t off) {
    return peekw(seg, off) | uint32_t(peekw(seg, uint16_t(off + 2))) << 16;
}

// ---- what the drive says ----

uint16_t capacity(uint32_t* sectors) {
    const uint8_t cdb[12] = {CMD_READ_CAPACITY};
    uint8_t d[8];
    if (uint16_t e = command(cdb, d, sizeof d)) return e;
    *sectors = be32(d) + 1;
    return 0;
}

uint16_t position(uint32_t* lba) {
    const uint8_t cdb[12] = {CMD_READ_SUBCHANNEL, 0, 0x40, 0x01, 0, 0, 0, 0, 16};
    uint16_t e = command(cdb, reply, 16);
    if (e == 0) *lba = be32(reply + 8);
    return e;
}

// Whether a disc is ready; a unit attention (a new disc, noted for IOCTL
// "media changed") is asked past once.
uint16_t disc_ready() {
    const uint8_t tur[12] = {CMD_TEST_UNIT_READY};
    const uint16_t e = command(tur);
    return e == ERR_INVALID_DISK_CHANGE ? command(tur) : e;
}

// ---- IOCTL ----

struct Block {
    uint16_t seg, off;
    uint8_t b(int i) const { return peekb(seg, uint16_t(off + i)); }
    void set(int i, uint8_t v) const { pokeb(seg, uint16_t(off + i), v); }
    void set16(int i, uint16_t v) const { pokew(seg, uint16_t(off + i), v); }
    void set32(int i, uint32_t v) const { put32(seg, uint16_t(off + i), v); }
};

uint16_t ioctl_input(const Block& cb) {
    switch (cb.b(0)) {
        case 0:  // the device header's address
            cb.set32(1, uint32_t(data_segment()) << 16);
            return 0;
        case 1: {  // location of the head
            uint32_t lba = 0;
            if (uint16_t e = position(&lba)) return e;
            cb.set32(2, cb.b(1) == 1 ? red_book(lba) : lba);
            return cb.b(1) > 1 ? ERR_UNKNOWN_COMMAND : 0;
        }
        case 4:  // audio channels: each input on its own output, full volume
            for (int i = 0; i < 4; ++i) {
                cb.set(1 + 2 * i, uint8_t(i));
                cb.set(2 + 2 * i, 0xFF);
            }
            return 0;
        case 6: {  // device status
            const uint16_t e = disc_ready();
            uint32_t s = DS_PREFETCH | DS_RED_BOOK;
            if (!locked) s |= DS_DOOR_UNLOCKED;
            if (e != 0) s |= DS_NO_DISC;
            if (door_open) s |= DS_DOOR_OPEN;
            cb.set32(1, s);
            return 0;
        }
        case 7:  // sector size of a reading mode
            if (cb.b(1) > 1) return ERR_UNKNOWN_COMMAND;
            cb.set16(2, cb.b(1) == 0 ? SECTOR : RAW_SECTOR);
            return 0;
        case 8: {  // volume size
            uint32_t n = 0;
            if (uint16_t e = capacity(&n)) return e;
            cb.set32(1, n);
            return 0;
        }
        case 9: {  // media changed: 1 no, FFh yes (told once)
            const uint16_t e = disc_ready();
            cb.set(1, changed ? 0xFF : e == 0 ? 1 : 0);
            changed = false;
            return 0;
        }
        case 10: {  // audio disk info: tracks and the lead-out
            const uint8_t cdb[12] = {CMD_READ_TOC, 0x02, 0, 0, 0, 0, 0xAA, 0, 12};
            if (uint16_t e = command(cdb, reply, 12)) return e;
            cb.set(1, reply[2]);
            cb.set(2, reply[3]);
            cb.set32(3, uint32_t(reply[9]) << 16 | reply[10] << 8 | reply[11]);
            return 0;
        }
        case 11: {  // audio track info: start and control of one track
            const uint8_t cdb[12] = {CMD_READ_TOC, 0x02, 0, 0, 0, 0, cb.b(1), 0, 12};
            uint16_t e = command(cdb, reply, 12);
            if (e != 0 && sense_key == KEY_ILLEGAL_REQUEST)
                return ERR_SECTOR_NOT_FOUND;  // no such track
            if (e) return e;
            if (reply[6] != cb.b(1)) return ERR_SECTOR_NOT_FOUND;
            cb.set32(2, uint32_t(reply[9]) << 16 | reply[10] << 8 | reply[11]);
            cb.set(6, uint8_t(reply[5] << 4 | reply[5] >> 4));  // control in the high nibble
            return 0;
        }
        case 12: {  // Q channel: the current position
            const uint8_t cdb[12] = {CMD_READ_SUBCHANNEL, 0x02, 0x40, 0x01, 0, 0, 0, 0, 16};
            if (uint16_t e = command(cdb, reply, 16)) return e;
            cb.set(1, uint8_t(reply[5] << 4 | reply[5] >> 4));
            cb.set(2, reply[6]);
            cb.set(3, reply[7]);
            cb.set(4, reply[13]);  // within the track
            cb.set(5, reply[14]);
            cb.set(6, reply[15]);
            cb.set(7, 0);
            cb.set(8, reply[9]);  // on the disc
            cb.set(9, reply[10]);
            cb.set(10, reply[11]);
            return 0;
        }
        case 14:  // UPC: the disc carries none
        case 15:  // audio status: nothing paused, no play
            for (int i = 1; i <= 10; ++i) cb.set(i, 0);
            return 0;
        default:  // drive bytes, error statistics, R-W sub-channels: not offered
            return ERR_UNKNOWN_COMMAND;
    }
}

uint16_t ioctl_output(const Block& cb) {
    switch (cb.b(0)) {
        case 0: {  // eject
            const uint8_t cdb[12] = {CMD_START_STOP, 0, 0, 0, 0x02};
            uint16_t e = command(cdb);
            if (e == 0) door_open = true;
            return e;
        }
        case 1: {  // lock (1) or unlock (0) the door
            const uint8_t cdb[12] = {CMD_PREVENT_ALLOW, 0, 0, 0, uint8_t(cb.b(1) ? 1 : 0)};
            uint16_t e = command(cdb);
            if (e == 0) locked = cb.b(1) != 0;
            return e;
        }
        case 2:  // reset the drive
            outb(uint16_t(base + REG_STATUS), ATA_DEVICE_RESET);
            return wait_ready(WAIT_TICKS) ? 0 : ERR_NOT_READY;
        case 3:  // audio channel control: a data drive has nothing to set
            return 0;
        case 5: {  // close the tray
            const uint8_t cdb[12] = {CMD_START_STOP, 0, 0, 0, 0x03};
            uint16_t e = command(cdb);
            if (e == 0 || e == ERR_INVALID_DISK_CHANGE) door_open = false;
            return e == ERR_INVALID_DISK_CHANGE ? 0 : e;
        }
        default:
            return ERR_UNKNOWN_COMMAND;
    }
}

// ---- reading ----

struct Transfer {
    uint8_t mode;  // 0 HSG, 1 Red Book
    uint16_t buf_off, buf_seg, count;
    uint32_t start;
    uint8_t read_mode, interleave_size, interleave_skip;
};

Transfer transfer_of(const Request& rq) {
    Transfer t;
    t.mode = peekb(rq.seg, uint16_t(rq.off + 0x0D));
    t.buf_off = peekw(rq.seg, uint16_t(rq.off + 0x0E));
    t.buf_seg = peekw(rq.seg, uint16_t(rq.off + 0x10));
    t.count = peekw(rq.seg, uint16_t(rq.off + 0x12));
    t.start = get32(rq.seg, uint16_t(rq.off + 0x14));
    t.read_mode = peekb(rq.seg, uint16_t(rq.off + 0x18));
    t.interleave_size = peekb(rq.seg, uint16_t(rq.off + 0x19));
    t.interleave_skip = peekb(rq.seg, uint16_t(rq.off + 0x1A));
    if (t.mode == 1) t.start = hsg_of(t.start);
    return t;
}

uint16_t read_long(const Request& rq) {
    const Transfer t = transfer_of(rq);
    if (t.mode > 1) return ERR_UNKNOWN_COMMAND;
    // Cooked 2048-byte reading only, without interleaving.
    if (t.read_mode != 0 || t.interleave_size != 0) return ERR_UNKNOWN_COMMAND;
    if (t.count == 0) return 0;
    const uint8_t cdb[12] = {
        CMD_READ_10,      0, uint8_t(t.start >> 24), uint8_t(t.start >> 16), uint8_t(t.start >> 8),
        uint8_t(t.start), 0, uint8_t(t.count >> 8),  uint8_t(t.count)};
    uint16_t e = packet_to(cdb, t.buf_seg, t.buf_off, uint32_t(t.count) * SECTOR, SPIN_UP_TICKS);
    if (e == ERR_GENERAL_FAILURE) e = sense_error();
    if (e != 0) pokew(rq.seg, uint16_t(rq.off + 0x12), 0);  // nothing counts as read
    return e;
}

uint16_t seek(const Request& rq) {
    const Transfer t = transfer_of(rq);
    if (t.mode > 1) return ERR_UNKNOWN_COMMAND;
    const uint8_t cdb[12] = {
        CMD_SEEK_10,     0, uint8_t(t.start >> 24), uint8_t(t.start >> 16), uint8_t(t.start >> 8),
        uint8_t(t.start)};
    return command(cdb);
}

}  // namespace

// ---- INIT: its code and texts go after the resident part (vxcdrom.ld) ----

#define INIT_CODE __attribute__((section(".initcode"), noinline))
#define INIT_TEXT __attribute__((section(".initdata")))

extern "C" char vx_resident_end[];

namespace {

INIT_TEXT const char BANNER[] = "VANTREX ATAPI CD-ROM driver (demo)\n";
INIT_TEXT const char BAD_PORT[] =
    "VXCDROM: /P:%s is no port address (hexadecimal, e.g. /P:170) - driver not installed\n";
INIT_TEXT const char NONE_AT[] = "VXCDROM: no ATAPI drive answers at ";
INIT_TEXT const char FIRST_PORT[] = "%04Xh";
INIT_TEXT const char LAST_PORT[] = " or %04Xh";
INIT_TEXT const char NEXT_PORT[] = ", %04Xh";
INIT_TEXT const char NOT_INSTALLED[] = " - driver not installed\n";
INIT_TEXT const char FOUND[] = "VXCDROM: ATAPI drive found at %04Xh: %s\n";
INIT_TEXT const char NAMED[] = "VXCDROM: device name %s\n";
INIT_TEXT const char DEFAULT_NAME[] = "MSCD001";
INIT_TEXT const char ANY_MODEL[] = "ATAPI drive";
__attribute__((section(".initbuf"))) uint8_t id[512];

INIT_CODE char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// The value of switch /X: in the DEVICE= line, upper-cased; false without it.
INIT_CODE bool switch_value(const char* line, char letter, char* out, int size) {
    for (int i = 0; line[i]; ++i) {
        if (line[i] != '/' || upper(line[i + 1]) != letter || line[i + 2] != ':') continue;
        int n = 0;
        for (int k = i + 3;
             line[k] && line[k] != ' ' && line[k] != '\t' && line[k] != '/' && n < size - 1; ++k)
            out[n++] = upper(line[k]);
        out[n] = 0;
        return true;
    }
    return false;
}

INIT_CODE bool parse_hex(const char* s, uint16_t* v) {
    uint32_t x = 0;
    int n = 0;
    for (; s[n]; ++n) {
        const char c = s[n];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0 || n >= 4) return false;
        x = x * 16 + uint32_t(d);
    }
    if (n == 0 || x == 0 || x > 0xFFF0) return false;
    *v = uint16_t(x);
    return true;
}

// The control block that belongs to a task file: the usual +206h of the IDE
// channels, else the card's 16 contiguous registers (control at +0Eh).
INIT_CODE uint16_t control_of(uint16_t task) {
    return (task & 0xF) == 0 || (task & 0xF) == 8 ? uint16_t(task + 0x206) : uint16_t(task + 0x0E);
}

INIT_CODE uint8_t socket_reg(uint8_t i) {
    constexpr uint16_t PCIC_INDEX = 0x3E0, PCIC_DATA = 0x3E1;
    outb(PCIC_INDEX, i);
    return inb(PCIC_DATA);
}

// Where the socket controller's I/O window 0 puts a powered card: 0 for none.
INIT_CODE uint16_t card_window() {
    constexpr uint8_t SOCKET_REGS = 0x40, ADDRWIN = 0x06, IO0_START = 0x08, IDENT = 0x00,
                      IO0_ENABLE = 0x40;
    for (uint8_t s = 0; s < 2; ++s) {
        const uint8_t off = uint8_t(s * SOCKET_REGS);
        const uint8_t ident = socket_reg(uint8_t(off + IDENT));
        if ((ident & 0xC0) != 0x80) continue;  // no 82365-style controller (FFh: none at all)
        if (!(socket_reg(uint8_t(off + ADDRWIN)) & IO0_ENABLE)) continue;
        const uint16_t start = uint16_t(socket_reg(uint8_t(off + IO0_START)) |
                                        socket_reg(uint8_t(off + IO0_START + 1)) << 8);
        if (start != 0) return start;
    }
    return 0;
}

// An ATAPI drive at `task`: IDENTIFY PACKET DEVICE answers with data (a disk
// refuses it, so no disk is reset or disturbed); its model text is kept.
INIT_CODE bool probe(uint16_t task) {
    base = task;
    control = control_of(task);
    outb(uint16_t(base + REG_DRIVE), SELECT_DEVICE0);
    outb(control, CONTROL_NIEN);
    if (inb(uint16_t(base + REG_STATUS)) == 0xFF) return false;
    if (!wait_ready(WAIT_TICKS)) return false;
    outb(uint16_t(base + REG_STATUS), ATA_IDENTIFY_PACKET);
    if (!wait_ready(WAIT_TICKS)) return false;
    const uint8_t status = inb(uint16_t(base + REG_STATUS));
    if (status == 0xFF || (status & STATUS_ERR) || !(status & STATUS_DRQ)) return false;
    for (int i = 0; i < 512; i += 2) {
        const uint16_t w = inw(uint16_t(base + REG_DATA));
        id[i] = uint8_t(w);
        id[i + 1] = uint8_t(w >> 8);
    }
    if ((id[1] & 0xC0) != 0x80) return false;  // word 0: not a packet device
    int n = 0;
    for (int w = 27; w <= 46; ++w) {  // two characters a word, high byte first
        model[n++] = char(id[w * 2 + 1]);
        model[n++] = char(id[w * 2]);
    }
    while (n > 0 && (model[n - 1] == ' ' || model[n - 1] == 0)) --n;
    model[n] = 0;
    if (n == 0) memcpy(model, ANY_MODEL, sizeof ANY_MODEL);
    return true;
}

// The drive's power-on news: the first commands after a reset report a
// unit attention, which is no disc change for the programs that come next.
INIT_CODE void settle_drive() {
    const uint8_t tur[12] = {CMD_TEST_UNIT_READY};
    for (int i = 0; i < 3 && command(tur) == ERR_INVALID_DISK_CHANGE; ++i) {
    }
    changed = false;
}

INIT_CODE uint16_t init(const Request& rq) {
    const uint16_t seg = data_segment();
    char line[130], name[16], port[8];
    init_text(rq, line, sizeof line);
    printf(BANNER);
    if (!switch_value(line, 'D', name, sizeof name) || name[0] == 0)
        memcpy(name, DEFAULT_NAME, sizeof DEFAULT_NAME);
    // The name in the header is the one the CD-ROM extensions look for.
    for (int i = 0, end = 0; i < 8; ++i) {
        if (!name[i]) end = 1;
        pokeb(seg, uint16_t(0x0A + i), end ? ' ' : uint8_t(name[i]));
    }
    uint16_t candidates[4] = {0x170, 0x1F0, 0x1E8, 0x168};
    int count = 4;
    if (switch_value(line, 'P', port, sizeof port)) {
        if (!parse_hex(port, &candidates[0])) {
            printf(BAD_PORT, port);
            rq.set_break(seg, 0);
            return STATUS_ERROR | ERR_GENERAL_FAILURE;
        }
        count = 1;
    } else if (uint16_t w = card_window()) {
        candidates[0] = w;
        count = 1;
    }
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
        if (probe(candidates[i])) found = i;
    if (found < 0) {
        printf(NONE_AT);
        for (int i = 0; i < count; ++i)
            printf(i == 0 ? FIRST_PORT : i + 1 == count ? LAST_PORT : NEXT_PORT, candidates[i]);
        printf(NOT_INSTALLED);
        rq.set_break(seg, 0);
        return STATUS_ERROR | ERR_GENERAL_FAILURE;
    }
    settle_drive();
    printf(FOUND, base, model);
    printf(NAMED, name);
    installed = true;
    rq.set_break(seg, uint16_t(uintptr_t(vx_resident_end)));
    return 0;
}

}  // namespace

uint16_t driver_request(const Request& rq) {
    const uint8_t cmd = rq.command();
    if (cmd == RQ_INIT) return installed ? STATUS_UNKNOWN_COMMAND : init(rq);
    if (!installed) return STATUS_ERROR | ERR_GENERAL_FAILURE;
    if (peekb(rq.seg, uint16_t(rq.off + 1)) != 0) return STATUS_ERROR | ERR_UNKNOWN_UNIT;
    uint16_t e = 0;
    switch (cmd) {
        case RQ_IOCTL_INPUT:
        case RQ_IOCTL_OUTPUT: {
            const Block cb{peekw(rq.seg, uint16_t(rq.off + 0x10)),
                           peekw(rq.seg, uint16_t(rq.off + 0x0E))};
            e = cmd == RQ_IOCTL_INPUT ? ioctl_input(cb) : ioctl_output(cb);
            break;
        }
        case RQ_INPUT_FLUSH:
        case RQ_OUTPUT_FLUSH:
            break;  // the driver keeps no buffers
        case RQ_DEVICE_OPEN:
            ++opens;
            break;
        case RQ_DEVICE_CLOSE:
            if (opens) --opens;
            break;
        case RQ_READ_LONG:
            e = read_long(rq);
            break;
        case RQ_READ_LONG_PREFETCH:
        case RQ_SEEK:
            e = seek(rq);
            break;
        default:  // write long, audio play on a data drive, and the rest
            e = ERR_UNKNOWN_COMMAND;
            break;
    }
    return e ? uint16_t(STATUS_ERROR | e) : 0;
}
