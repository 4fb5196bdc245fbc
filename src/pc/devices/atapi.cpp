#include "pc/devices/atapi.h"

#include <cstring>
#include <utility>

namespace pc {

namespace {
// IDENTIFY PACKET DEVICE word 0: packet device, CD-ROM, removable, accelerated
// DRQ, 12-byte packets.
constexpr uint16_t ID_GENERAL = 0x85C0;
constexpr uint16_t ID_CAPABILITIES_LBA = 0x0200;  // word 49
constexpr int ID_WORD_SERIAL = 10, ID_SERIAL_CHARS = 20;
constexpr int ID_WORD_FIRMWARE = 23, ID_FIRMWARE_CHARS = 8;
constexpr int ID_WORD_MODEL = 27;
constexpr int ID_WORD_CAPABILITIES = 49;
}  // namespace

AtapiDrive::AtapiDrive(std::string model) : model_(std::move(model)) { reset(); }

void AtapiDrive::reset() {
    error_ = ata::DIAG_PASSED;
    features_ = 0;
    sector_count_ = ata::RESET_SECTOR_COUNT;
    sector_number_ = ata::RESET_SECTOR_NUMBER;
    cylinder_low_ = ata::SIGNATURE_LOW;
    cylinder_high_ = ata::SIGNATURE_HIGH;
    drive_head_ = 0;
    status_ = 0;  // a packet device leaves DRDY clear after a reset
    data_pos_ = data_len_ = 0;
}

uint8_t AtapiDrive::read_task(int reg) {
    switch (reg) {
        case ata::DATA: {
            if (device1_selected() || data_pos_ >= data_len_) return 0xFF;
            uint8_t b = buffer_[data_pos_++];
            if (data_pos_ >= data_len_) status_ = ata::ST_DRDY | ata::ST_DSC;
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
        case ata::STATUS_COMMAND:
            return read_alt_status();
        default:
            return 0xFF;
    }
}

void AtapiDrive::write_task(int reg, uint8_t value) {
    if ((control_ & ata::CTL_SRST) != 0) return;  // held in reset
    switch (reg) {
        case ata::DATA:
            break;  // no command takes data from the host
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

uint8_t AtapiDrive::read_alt_status() const {
    if ((control_ & ata::CTL_SRST) != 0) return ata::ST_BSY;
    // There is no device 1 on this interface: nothing drives its status.
    return device1_selected() ? 0x00 : status_;
}

void AtapiDrive::write_device_control(uint8_t value) {
    bool was_held = (control_ & ata::CTL_SRST) != 0;
    control_ = value;
    // The reset takes effect when the host lets SRST go again.
    if (was_held && (value & ata::CTL_SRST) == 0) reset();
}

uint8_t AtapiDrive::read_drive_address() const {
    // Active-low device selects and head bits; write gate inactive.
    const uint8_t head = drive_head_ & ata::DH_HEAD;
    const uint8_t selects = device1_selected() ? ata::DA_DEV0 : ata::DA_DEV1;
    return uint8_t(ata::DA_HIGH_Z | ata::DA_WRITE_GATE |
                   ((~head & ata::DH_HEAD) << ata::DA_HEAD_SHIFT) | selects);
}

void AtapiDrive::command(uint8_t code) {
    data_pos_ = data_len_ = 0;
    switch (code) {
        case ata::CMD_DEVICE_RESET:
        case ata::CMD_EXECUTE_DIAGNOSTIC:
            reset();
            break;
        case ata::CMD_IDENTIFY_PACKET_DEVICE:
            fill_identify();
            error_ = 0;
            status_ = ata::ST_DRDY | ata::ST_DSC | ata::ST_DRQ;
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
}

void AtapiDrive::fill_identify() {
    std::memset(buffer_, 0, sizeof buffer_);
    auto put_word = [this](int word, uint16_t v) {
        buffer_[word * 2] = uint8_t(v & 0xFF);
        buffer_[word * 2 + 1] = uint8_t(v >> 8);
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
    data_len_ = int(sizeof buffer_);
}

}  // namespace pc
