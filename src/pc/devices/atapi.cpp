#include "pc/devices/atapi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace pc {

namespace {
// IDENTIFY PACKET DEVICE word 0: packet device, CD-ROM, removable, accelerated
// DRQ (no interrupt for the packet), 12-byte packets.
constexpr uint16_t ID_GENERAL = 0x85C0;
constexpr uint16_t ID_CAPABILITIES_LBA = 0x0200;  // word 49
constexpr int ID_WORD_SERIAL = 10, ID_SERIAL_CHARS = 20;
constexpr int ID_WORD_FIRMWARE = 23, ID_FIRMWARE_CHARS = 8;
constexpr int ID_WORD_MODEL = 27;
constexpr int ID_WORD_CAPABILITIES = 49;
constexpr size_t IDENTIFY_BYTES = 512;

// Virtual time the drive is busy: a command, and each sector it reads at the
// speed of a 52x drive (about 7.8 MB/s).
constexpr uint64_t COMMAND_NS = 20000;
constexpr uint64_t SECTOR_NS = 262000;
// A poller that reads the status this often while the clock stands still
// (time moves on between slices of code) sees the drive ready.
constexpr int BUSY_POLLS = 4;
// The largest DRQ block: what the byte count register can hold, in sectors.
constexpr uint32_t MAX_BLOCK_SECTORS = 0xFFFE / DiscSet::sector_size;
constexpr uint16_t DEFAULT_BYTE_LIMIT = 0xFFFE;  // a byte count of 0 means "any"

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void put_be16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void put_be32(std::vector<uint8_t>& v, uint32_t x) {
    put_be16(v, uint16_t(x >> 16));
    put_be16(v, uint16_t(x));
}
// A logical block address as the drive gives it: LBA, or 0 M S F.
void put_address(std::vector<uint8_t>& v, uint32_t lba, bool msf) {
    if (!msf) return put_be32(v, lba);
    const uint32_t f = lba + atapi::MSF_OFFSET;
    v.push_back(0);
    v.push_back(uint8_t(f / (60 * 75)));
    v.push_back(uint8_t(f / 75 % 60));
    v.push_back(uint8_t(f % 75));
}
}  // namespace

AtapiDrive::AtapiDrive(std::string model, std::vector<std::string> discs)
    : model_(std::move(model)), discs_(std::move(discs)) {
    reset();
    // The disc in the drive at power-on is news to the first command.
    if (discs_.present()) note_change();
}

void AtapiDrive::reset() {
    error_ = ata::DIAG_PASSED;
    features_ = 0;
    sector_count_ = ata::RESET_SECTOR_COUNT;
    sector_number_ = ata::RESET_SECTOR_NUMBER;
    cylinder_low_ = ata::SIGNATURE_LOW;
    cylinder_high_ = ata::SIGNATURE_HIGH;
    drive_head_ = 0;
    status_ = 0;  // a packet device leaves DRDY clear after a reset
    buffer_.clear();
    data_pos_ = 0;
    phase_ = Phase::idle;
    packet_pos_ = 0;
    response_.clear();
    read_left_ = 0;
    busy_until_ = 0;
    busy_polls_ = 0;
    set_intrq(false);
}

bool AtapiDrive::change_disc(int n) {
    if (n < 0 || n > discs_.count() || locked_) return false;
    if (!discs_.insert(n)) return false;
    tray_open_ = false;
    note_change();
    return true;
}

void AtapiDrive::note_change() {
    unit_attention_ = true;
    media_event_ = true;
    position_ = 0;
}

bool AtapiDrive::busy() {
    // An interrupt the host takes ends the busy time; a poller sees it run out.
    if (busy_polls_ <= 0) return false;
    if (intrq_ && (control_ & ata::CTL_NIEN) == 0) {
        busy_polls_ = 0;
        return false;
    }
    const uint64_t now = links_.now_ns ? links_.now_ns() : busy_until_;
    if (now >= busy_until_) {
        busy_polls_ = 0;
        return false;
    }
    --busy_polls_;
    return true;
}

void AtapiDrive::set_busy(uint64_t ns) {
    busy_until_ = (links_.now_ns ? links_.now_ns() : 0) + ns;
    busy_polls_ = BUSY_POLLS;
}

void AtapiDrive::set_intrq(bool on) {
    intrq_ = on;
    if (links_.intrq) links_.intrq(on && (control_ & ata::CTL_NIEN) == 0);
}

uint8_t AtapiDrive::read_task(int reg) {
    if (device1_selected() && reg != ata::DRIVE_HEAD) return reg == ata::STATUS_COMMAND ? 0 : 0xFF;
    switch (reg) {
        case ata::DATA: {
            if (phase_ != Phase::data_in || data_pos_ >= buffer_.size() || busy()) return 0xFF;
            uint8_t b = buffer_[data_pos_++];
            if (data_pos_ >= buffer_.size()) next_block();
            return b;
        }
        case ata::ERROR_FEATURES:
            return error_;
        case ata::SECTOR_COUNT:
            return sector_count_;
        case ata::SECTOR_NUMBER:
            return sector_number_;
        case ata::CYLINDER_LOW:
            return cylinder_low_;
        case ata::CYLINDER_HIGH:
            return cylinder_high_;
        case ata::DRIVE_HEAD:
            return drive_head_;
        case ata::STATUS_COMMAND: {
            const uint8_t s = read_alt_status();
            if (!(s & ata::ST_BSY) && intrq_)
                set_intrq(false);  // reading the status takes the interrupt
            return s;
        }
        default:
            return 0xFF;
    }
}

void AtapiDrive::write_task(int reg, uint8_t value) {
    if ((control_ & ata::CTL_SRST) != 0) return;  // held in reset
    switch (reg) {
        case ata::DATA:
            if (phase_ != Phase::packet || device1_selected() || busy()) break;
            packet_[packet_pos_++] = value;
            if (packet_pos_ == ata::PACKET_BYTES) packet_received();
            break;
        case ata::ERROR_FEATURES:
            features_ = value;
            break;
        case ata::SECTOR_COUNT:
            sector_count_ = value;
            break;
        case ata::SECTOR_NUMBER:
            sector_number_ = value;
            break;
        case ata::CYLINDER_LOW:
            cylinder_low_ = value;
            break;
        case ata::CYLINDER_HIGH:
            cylinder_high_ = value;
            break;
        case ata::DRIVE_HEAD:
            drive_head_ = value;
            break;
        case ata::STATUS_COMMAND:
            if (!device1_selected()) command(value);
            break;
        default:
            break;
    }
}

uint8_t AtapiDrive::read_alt_status() {
    if ((control_ & ata::CTL_SRST) != 0) return ata::ST_BSY;
    // There is no device 1 on this interface: nothing drives its status.
    if (device1_selected()) return 0x00;
    return busy() ? ata::ST_BSY : status_;
}

void AtapiDrive::write_device_control(uint8_t value) {
    bool was_held = (control_ & ata::CTL_SRST) != 0;
    control_ = value;
    // The reset takes effect when the host lets SRST go again.
    if (was_held && (value & ata::CTL_SRST) == 0) reset();
    set_intrq(intrq_);  // nIEN gates the line
}

uint8_t AtapiDrive::read_drive_address() const {
    // Active-low device selects and head bits; write gate inactive.
    const uint8_t head = drive_head_ & ata::DH_HEAD;
    const uint8_t selects = device1_selected() ? ata::DA_DEV0 : ata::DA_DEV1;
    return uint8_t(ata::DA_HIGH_Z | ata::DA_WRITE_GATE |
                   ((~head & ata::DH_HEAD) << ata::DA_HEAD_SHIFT) | selects);
}

void AtapiDrive::command(uint8_t code) {
    buffer_.clear();
    data_pos_ = 0;
    phase_ = Phase::idle;
    set_intrq(false);
    switch (code) {
        case ata::CMD_DEVICE_RESET:
        case ata::CMD_EXECUTE_DIAGNOSTIC:
            reset();
            set_busy(COMMAND_NS);
            break;
        case ata::CMD_IDENTIFY_PACKET_DEVICE:
            fill_identify();
            error_ = 0;
            phase_ = Phase::data_in;
            sector_count_ = ata::IR_IO;
            status_ = ata::ST_DRDY | ata::ST_DSC | ata::ST_DRQ;
            set_busy(COMMAND_NS);
            set_intrq(true);
            break;
        case ata::CMD_PACKET:
            if (features_ & ata::FEAT_DMA) {
                abort_command();
                break;
            }
            phase_ = Phase::packet;
            packet_pos_ = 0;
            error_ = 0;
            sector_count_ = ata::IR_COD;
            status_ = ata::ST_DRDY | ata::ST_DRQ;
            set_busy(COMMAND_NS);
            break;
        case ata::CMD_IDENTIFY_DEVICE:
            // A packet device refuses it and shows its signature, so that a
            // host can tell it from a disk.
            abort_command();
            sector_count_ = ata::RESET_SECTOR_COUNT;
            sector_number_ = ata::RESET_SECTOR_NUMBER;
            cylinder_low_ = ata::SIGNATURE_LOW;
            cylinder_high_ = ata::SIGNATURE_HIGH;
            break;
        default:
            abort_command();
            break;
    }
}

void AtapiDrive::abort_command() {
    error_ = ata::ERR_ABRT;
    status_ = ata::ST_DRDY | ata::ST_ERR;
    set_intrq(true);
}

void AtapiDrive::fill_identify() {
    buffer_.assign(IDENTIFY_BYTES, 0);
    auto put_word = [this](int word, uint16_t v) {
        buffer_[size_t(word) * 2] = uint8_t(v & 0xFF);
        buffer_[size_t(word) * 2 + 1] = uint8_t(v >> 8);
    };
    // ATA strings: blank padded, first character of each pair in the high byte.
    auto put_text = [&](int word, int chars, const std::string& text) {
        for (int i = 0; i < chars; i += 2) {
            char hi = i < int(text.size()) ? text[size_t(i)] : ' ';
            char lo = i + 1 < int(text.size()) ? text[size_t(i) + 1] : ' ';
            put_word(word + i / 2, uint16_t(uint8_t(hi) << 8 | uint8_t(lo)));
        }
    };
    put_word(0, ID_GENERAL);
    put_text(ID_WORD_SERIAL, ID_SERIAL_CHARS, "VX0000000001");
    put_text(ID_WORD_FIRMWARE, ID_FIRMWARE_CHARS, "1.00");
    put_text(ID_WORD_MODEL, ata::MODEL_CHARS, model_);
    put_word(ID_WORD_CAPABILITIES, ID_CAPABILITIES_LBA);
    data_pos_ = 0;
}

// ---- the packet phases ----

void AtapiDrive::packet_received() {
    if (links_.trace) {
        char line[64];
        int n = std::snprintf(line, sizeof line, "ATAPI");
        for (uint8_t b : packet_) n += std::snprintf(line + n, sizeof line - size_t(n), " %02X", b);
        links_.trace(line);
    }
    phase_ = Phase::idle;
    status_ = ata::ST_DRDY;
    response_.clear();
    response_pos_ = 0;
    read_left_ = 0;
    run_packet();
}

bool AtapiDrive::need_medium() {
    if (discs_.present() && !tray_open_) return true;
    complete(atapi::KEY_NOT_READY, atapi::ASC_MEDIUM_NOT_PRESENT,
             tray_open_ ? atapi::ASCQ_TRAY_OPEN : atapi::ASCQ_TRAY_CLOSED);
    return false;
}

void AtapiDrive::run_packet() {
    const uint8_t* p = packet_;
    const uint8_t op = p[0];
    // A changed medium is reported once, to the first command that is not
    // one of those that only ask about the drive.
    if (unit_attention_ && op != atapi::INQUIRY && op != atapi::REQUEST_SENSE &&
        op != atapi::GET_EVENT_STATUS) {
        unit_attention_ = false;
        return complete(atapi::KEY_UNIT_ATTENTION, atapi::ASC_MEDIUM_CHANGED);
    }
    switch (op) {
        case atapi::TEST_UNIT_READY:
            if (need_medium()) complete();
            return;
        case atapi::REQUEST_SENSE:
            return request_sense(p[4]);
        case atapi::INQUIRY:
            return inquiry(p[4]);
        case atapi::START_STOP_UNIT:
            return start_stop();
        case atapi::PREVENT_ALLOW:
            locked_ = (p[4] & 0x01) != 0;
            return complete();
        case atapi::READ_CAPACITY:
            if (need_medium()) read_capacity();
            return;
        case atapi::READ_10:
            if (need_medium()) read(be32(p + 2), be16(p + 7));
            return;
        case atapi::READ_12:
            if (need_medium()) read(be32(p + 2), be32(p + 6));
            return;
        case atapi::SEEK_10:
            if (!need_medium()) return;
            if (be32(p + 2) >= discs_.sectors())
                return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_LBA_OUT_OF_RANGE);
            position_ = be32(p + 2);
            set_busy(COMMAND_NS);
            return complete();
        case atapi::READ_TOC:
            if (need_medium()) read_toc();
            return;
        case atapi::READ_SUBCHANNEL:
            if (need_medium()) read_subchannel();
            return;
        case atapi::MODE_SENSE_10:
            return mode_sense();
        case atapi::GET_EVENT_STATUS:
            return get_event_status();
        default:
            return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_INVALID_COMMAND);
    }
}

void AtapiDrive::complete(uint8_t key, uint8_t asc, uint8_t ascq) {
    sense_key_ = key;
    sense_asc_ = asc;
    sense_ascq_ = ascq;
    phase_ = Phase::idle;
    buffer_.clear();
    data_pos_ = 0;
    sector_count_ = ata::IR_COD | ata::IR_IO;
    if (key != atapi::KEY_NONE) {
        error_ = uint8_t(key << ata::ERR_SENSE_SHIFT | ata::ERR_ABRT);
        status_ = ata::ST_DRDY | ata::ST_DSC | ata::ST_ERR;
    } else {
        error_ = 0;
        status_ = ata::ST_DRDY | ata::ST_DSC;
    }
    if (busy_polls_ == 0) set_busy(COMMAND_NS);
    set_intrq(true);
}

// A response of the drive, cut to what the host allows.
void AtapiDrive::send(std::vector<uint8_t> data, uint32_t allocation) {
    if (data.size() > allocation) data.resize(allocation);
    if (data.empty()) return complete();
    response_ = std::move(data);
    response_pos_ = 0;
    sense_key_ = sense_asc_ = sense_ascq_ = 0;
    set_busy(COMMAND_NS);
    next_block();
}

// The next DRQ block of the transfer, or the status phase when all is sent.
void AtapiDrive::next_block() {
    const uint32_t limit = byte_limit() == 0 ? DEFAULT_BYTE_LIMIT : byte_limit() & ~1u;
    buffer_.clear();
    data_pos_ = 0;
    if (read_left_ > 0) {
        // Whole sectors a block; a byte count below one sector still gets one.
        const uint32_t n = std::min(
            {read_left_, std::max<uint32_t>(1, limit / DiscSet::sector_size), MAX_BLOCK_SECTORS});
        buffer_.resize(size_t(n) * DiscSet::sector_size);
        if (!discs_.read(read_lba_, n, buffer_.data())) {
            read_left_ = 0;
            // The image went away under the drive: the medium is gone.
            return complete(atapi::KEY_NOT_READY, atapi::ASC_MEDIUM_NOT_PRESENT);
        }
        position_ = read_lba_ + n - 1;
        read_lba_ += n;
        read_left_ -= n;
        set_busy(COMMAND_NS + SECTOR_NS * n);
    } else if (response_pos_ < response_.size()) {
        const size_t n = std::min<size_t>(response_.size() - response_pos_, std::max(limit, 2u));
        buffer_.assign(response_.begin() + long(response_pos_),
                       response_.begin() + long(response_pos_ + n));
        response_pos_ += n;
    } else {
        response_.clear();
        return complete();
    }
    phase_ = Phase::data_in;
    sector_count_ = ata::IR_IO;
    cylinder_low_ = uint8_t(buffer_.size());
    cylinder_high_ = uint8_t(buffer_.size() >> 8);
    status_ = ata::ST_DRDY | ata::ST_DSC | ata::ST_DRQ;
    set_intrq(true);
}

// ---- the commands ----

void AtapiDrive::request_sense(uint32_t allocation) {
    std::vector<uint8_t> d(18, 0);
    d[0] = 0x70;  // current error, fixed format
    d[2] = sense_key_;
    d[7] = 10;  // additional length
    d[12] = sense_asc_;
    d[13] = sense_ascq_;
    send(std::move(d), allocation);
}

void AtapiDrive::inquiry(uint32_t allocation) {
    std::vector<uint8_t> d = {0x05, 0x80, 0x00, 0x21, 31, 0, 0, 0};  // CD-ROM, removable
    // The model "VENDOR PRODUCT": vendor 8, product 16 characters.
    const size_t blank = model_.find(' ');
    std::string vendor = blank == std::string::npos ? model_ : model_.substr(0, blank);
    std::string product = blank == std::string::npos ? "" : model_.substr(blank + 1);
    vendor.resize(8, ' ');
    product.resize(16, ' ');
    d.insert(d.end(), vendor.begin(), vendor.end());
    d.insert(d.end(), product.begin(), product.end());
    const char rev[] = "1.00";
    d.insert(d.end(), rev, rev + 4);
    send(std::move(d), allocation);
}

void AtapiDrive::start_stop() {
    const uint8_t bits = packet_[4];
    const bool load_eject = bits & 0x02, start = bits & 0x01;
    if (!load_eject) return complete();  // spinning up or down: nothing to see
    if (!start) {
        if (locked_)
            return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_REMOVAL_PREVENTED,
                            atapi::ASCQ_REMOVAL_PREVENTED);
        if (!tray_open_) {
            tray_open_ = true;
            media_event_ = true;
        }
        return complete();
    }
    if (tray_open_) {
        tray_open_ = false;
        if (discs_.present()) note_change();
    }
    complete();
}

void AtapiDrive::read_capacity() {
    std::vector<uint8_t> d;
    put_be32(d, discs_.sectors() - 1);
    put_be32(d, DiscSet::sector_size);
    send(std::move(d), 8);
}

void AtapiDrive::read(uint32_t lba, uint32_t count) {
    if (lba > discs_.sectors() || count > discs_.sectors() - lba)
        return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_LBA_OUT_OF_RANGE);
    if (count == 0) return complete();
    read_lba_ = lba;
    read_left_ = count;
    next_block();
}

void AtapiDrive::read_toc() {
    const uint8_t* p = packet_;
    const bool msf = p[1] & 0x02;
    uint8_t format = p[2] & 0x0F;
    if (format == 0) format = uint8_t(p[9] >> 6);  // the older place of the format
    const uint8_t track = p[6];
    const uint32_t allocation = be16(p + 7);
    std::vector<uint8_t> d = {0, 0, 1, 1};  // length, first and last track (session)
    auto descriptor = [&](uint8_t number, uint32_t lba) {
        d.insert(d.end(), {0, atapi::CONTROL_DATA_TRACK, number, 0});
        put_address(d, lba, msf);
    };
    if (format == 0) {
        if (track > 1 && track != atapi::LEAD_OUT_TRACK)
            return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_INVALID_FIELD);
        if (track <= 1) descriptor(1, 0);
        descriptor(atapi::LEAD_OUT_TRACK, discs_.sectors());
    } else if (format == 1) {
        descriptor(1, 0);  // the first track of the last session
    } else {
        return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_INVALID_FIELD);
    }
    d[0] = uint8_t((d.size() - 2) >> 8);
    d[1] = uint8_t(d.size() - 2);
    send(std::move(d), allocation);
}

void AtapiDrive::read_subchannel() {
    const uint8_t* p = packet_;
    const bool msf = p[1] & 0x02, subq = p[2] & 0x40;
    const uint8_t format = p[3];
    const uint32_t allocation = be16(p + 7);
    constexpr uint8_t NO_AUDIO_STATUS = 0x15;
    std::vector<uint8_t> d = {0, NO_AUDIO_STATUS, 0, 0};
    if (subq) {
        if (format != 0x01) return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_INVALID_FIELD);
        d.insert(d.end(), {0x01, atapi::CONTROL_DATA_TRACK, 1, 1});
        put_address(d, position_, msf);  // absolute
        put_address(d, position_, msf);  // within track 1, which starts at 0
        d[3] = 12;
    }
    send(std::move(d), allocation);
}

void AtapiDrive::mode_sense() {
    constexpr uint8_t CAPABILITIES_PAGE = 0x2A, ALL_PAGES = 0x3F;
    const uint8_t page = packet_[2] & 0x3F;
    if (page != CAPABILITIES_PAGE && page != ALL_PAGES)
        return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_INVALID_FIELD);
    constexpr uint16_t SPEED_KB = 52 * 176;                // 52x
    std::vector<uint8_t> d = {0, 0, 0, 0, 0, 0, 0, 0};     // header, no block descriptor
    d[2] = discs_.present() && !tray_open_ ? 0x01 : 0x70;  // 120 mm data disc; door open / no disc
    const uint8_t page_body[] = {
        CAPABILITIES_PAGE,
        0x12,
        0x00,
        0x00,                                  // reads CD-ROM only, writes nothing
        0x00,                                  // no audio play
        0x00,                                  // no CD-DA stream
        uint8_t(0x29 | (locked_ ? 0x02 : 0)),  // tray, eject, lock (and its state)
        0x00,
        uint8_t(SPEED_KB >> 8),
        uint8_t(SPEED_KB),
        0x00,
        0x00,  // speed, no volume levels
        0x00,
        0x80,  // 128 KB buffer
        uint8_t(SPEED_KB >> 8),
        uint8_t(SPEED_KB),
        0x00,
        0x00,
        0x00,
        0x00,
    };
    d.insert(d.end(), std::begin(page_body), std::end(page_body));
    d[1] = uint8_t(d.size() - 2);
    send(std::move(d), be16(packet_ + 7));
}

void AtapiDrive::get_event_status() {
    constexpr uint8_t MEDIA_CLASS = 0x04, MEDIA_CLASS_BIT = 0x10, NO_EVENT_CLASS = 0x80;
    const uint8_t* p = packet_;
    if ((p[1] & 0x01) == 0)  // only the polled form
        return complete(atapi::KEY_ILLEGAL_REQUEST, atapi::ASC_INVALID_FIELD);
    const uint32_t allocation = be16(p + 7);
    if ((p[4] & MEDIA_CLASS_BIT) == 0) {
        std::vector<uint8_t> d = {0, 2, NO_EVENT_CLASS, MEDIA_CLASS_BIT};
        return send(std::move(d), allocation);
    }
    const bool present = discs_.present() && !tray_open_;
    constexpr uint8_t NO_CHANGE = 0, EJECT_REQUEST = 1, NEW_MEDIA = 2, MEDIA_REMOVAL = 3;
    uint8_t event = NO_CHANGE;
    if (media_event_) event = present ? NEW_MEDIA : (tray_open_ ? EJECT_REQUEST : MEDIA_REMOVAL);
    media_event_ = false;
    std::vector<uint8_t> d = {0,           6,
                              MEDIA_CLASS, MEDIA_CLASS_BIT,
                              event,       uint8_t((present ? 0x02 : 0) | (tray_open_ ? 0x01 : 0)),
                              0,           0};
    send(std::move(d), allocation);
}

}  // namespace pc
