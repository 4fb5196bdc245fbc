// The ATAPI CD-ROM drive behind the PC card's IDE interface: the task file,
// the control block, resets with the packet-device signature, IDENTIFY PACKET
// DEVICE, and the packet commands a CD-ROM driver uses, on a disc of its disc
// set. The data register moves a byte per 8-bit access (low byte of each
// word first) or a word per 16-bit access, as a PC Card ATA interface allows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/devices/disc.h"

namespace pc {

namespace ata {
// Task-file registers (read name / write name).
constexpr int DATA = 0;
constexpr int ERROR_FEATURES = 1;
constexpr int SECTOR_COUNT = 2;  // interrupt reason for packet devices
constexpr int SECTOR_NUMBER = 3;
constexpr int CYLINDER_LOW = 4;  // byte count low for packet devices
constexpr int CYLINDER_HIGH = 5;
constexpr int DRIVE_HEAD = 6;
constexpr int STATUS_COMMAND = 7;

// Status bits.
constexpr uint8_t ST_BSY = 0x80, ST_DRDY = 0x40, ST_DSC = 0x10, ST_DRQ = 0x08, ST_ERR = 0x01;
// Error bits; a packet command's error register holds the sense key in 7-4.
constexpr uint8_t ERR_ABRT = 0x04;
constexpr int ERR_SENSE_SHIFT = 4;
// Interrupt reason (sector count register of a packet device).
constexpr uint8_t IR_COD = 0x01;  // command (packet or status), not data
constexpr uint8_t IR_IO = 0x02;   // towards the host
// Features of PACKET: DMA is not offered.
constexpr uint8_t FEAT_DMA = 0x01;
// Device control bits.
constexpr uint8_t CTL_NIEN = 0x02;
constexpr uint8_t CTL_SRST = 0x04;
// Drive/head: device 1 select, head number.
constexpr uint8_t DH_DEV = 0x10;
constexpr uint8_t DH_HEAD = 0x0F;
// Drive address register (control block): all lines active low.
constexpr uint8_t DA_HIGH_Z = 0x80;      // bit 7 is not driven by the drive
constexpr uint8_t DA_WRITE_GATE = 0x40;  // high: write gate inactive
constexpr int DA_HEAD_SHIFT = 2;         // head bits 5-2
constexpr uint8_t DA_DEV1 = 0x02;        // low: device 1 selected
constexpr uint8_t DA_DEV0 = 0x01;        // low: device 0 selected
// What a reset leaves in the task file: diagnostic passed, one sector.
constexpr uint8_t DIAG_PASSED = 0x01;
constexpr uint8_t RESET_SECTOR_COUNT = 0x01, RESET_SECTOR_NUMBER = 0x01;

// Commands the drive knows.
constexpr uint8_t CMD_DEVICE_RESET = 0x08;
constexpr uint8_t CMD_EXECUTE_DIAGNOSTIC = 0x90;
constexpr uint8_t CMD_PACKET = 0xA0;
constexpr uint8_t CMD_IDENTIFY_PACKET_DEVICE = 0xA1;
constexpr uint8_t CMD_IDENTIFY_DEVICE = 0xEC;

// The packet-device signature left in the cylinder registers by a reset.
constexpr uint8_t SIGNATURE_LOW = 0x14, SIGNATURE_HIGH = 0xEB;

constexpr int MODEL_CHARS = 40;  // IDENTIFY words 27-46
constexpr int PACKET_BYTES = 12;
}  // namespace ata

// Packet command codes and sense data.
namespace atapi {
constexpr uint8_t TEST_UNIT_READY = 0x00, REQUEST_SENSE = 0x03, INQUIRY = 0x12;
constexpr uint8_t START_STOP_UNIT = 0x1B, PREVENT_ALLOW = 0x1E, READ_CAPACITY = 0x25;
constexpr uint8_t READ_10 = 0x28, SEEK_10 = 0x2B, READ_SUBCHANNEL = 0x42, READ_TOC = 0x43;
constexpr uint8_t GET_EVENT_STATUS = 0x4A, MODE_SENSE_10 = 0x5A, READ_12 = 0xA8;

constexpr uint8_t KEY_NONE = 0x00, KEY_NOT_READY = 0x02, KEY_ILLEGAL_REQUEST = 0x05;
constexpr uint8_t KEY_UNIT_ATTENTION = 0x06;
constexpr uint8_t ASC_INVALID_COMMAND = 0x20, ASC_LBA_OUT_OF_RANGE = 0x21;
constexpr uint8_t ASC_INVALID_FIELD = 0x24, ASC_MEDIUM_CHANGED = 0x28;
constexpr uint8_t ASC_MEDIUM_NOT_PRESENT = 0x3A, ASC_REMOVAL_PREVENTED = 0x53;
constexpr uint8_t ASCQ_TRAY_CLOSED = 0x01, ASCQ_TRAY_OPEN = 0x02, ASCQ_REMOVAL_PREVENTED = 0x02;

constexpr uint8_t LEAD_OUT_TRACK = 0xAA;
constexpr uint32_t MSF_OFFSET = 150;          // the two seconds before track 1
constexpr uint8_t CONTROL_DATA_TRACK = 0x14;  // ADR 1, data track
}  // namespace atapi

class AtapiDrive {
  public:
    // What the drive reaches outside itself: the virtual clock, the trace,
    // and its interrupt line (INTRQ) towards the card.
    struct Links {
        std::function<uint64_t()> now_ns;
        std::function<void(const std::string&)> trace;
        std::function<void(bool)> intrq;
    };

    explicit AtapiDrive(std::string model, std::vector<std::string> discs = {});

    void set_links(Links links) { links_ = std::move(links); }

    uint8_t read_task(int reg);
    void write_task(int reg, uint8_t value);
    uint16_t read_data16() {
        const uint8_t lo = read_task(ata::DATA);
        return uint16_t(lo | read_task(ata::DATA) << 8);
    }
    void write_data16(uint16_t v) {
        write_task(ata::DATA, uint8_t(v));
        write_task(ata::DATA, uint8_t(v >> 8));
    }
    uint8_t read_alt_status();  // status without clearing the interrupt
    void write_device_control(uint8_t value);
    uint8_t read_drive_address() const;

    // Power-on, hardware or software reset: registers take the signature.
    void reset();

    // The user changes the disc: n of the set, 0 takes it out. False when
    // there is no such disc or the tray is locked; the drive reports the
    // change once (unit attention, a media event).
    bool change_disc(int n);
    int disc_count() const { return discs_.count(); }
    int disc_inserted() const { return discs_.inserted(); }
    bool locked() const { return locked_; }
    bool interrupt_pending() const { return intrq_; }

  private:
    bool device1_selected() const { return (drive_head_ & ata::DH_DEV) != 0; }
    bool busy();
    void set_busy(uint64_t ns);
    void set_intrq(bool on);
    void command(uint8_t code);
    void abort_command();
    void fill_identify();

    // Packet phases.
    void packet_received();
    void run_packet();
    void start_data();
    void next_block();
    void complete(uint8_t key = 0, uint8_t asc = 0, uint8_t ascq = 0);
    void send(std::vector<uint8_t> data, uint32_t allocation);
    bool need_medium();
    void note_change();

    // Commands.
    void request_sense(uint32_t allocation);
    void inquiry(uint32_t allocation);
    void start_stop();
    void read_capacity();
    void read(uint32_t lba, uint32_t count);
    void read_toc();
    void read_subchannel();
    void mode_sense();
    void get_event_status();

    uint16_t byte_limit() const { return uint16_t(cylinder_low_ | cylinder_high_ << 8); }

    std::string model_;
    DiscSet discs_;
    Links links_;
    uint8_t error_ = 0, features_ = 0, sector_count_ = 0, sector_number_ = 0;
    uint8_t cylinder_low_ = 0, cylinder_high_ = 0, drive_head_ = 0, status_ = 0;
    uint8_t control_ = 0;
    bool intrq_ = false;
    uint64_t busy_until_ = 0;
    int busy_polls_ = 0;

    // The buffer of the current DRQ block (IDENTIFY, a response, sectors).
    std::vector<uint8_t> buffer_;
    size_t data_pos_ = 0;
    enum class Phase { idle, packet, data_in } phase_ = Phase::idle;
    uint8_t packet_[ata::PACKET_BYTES] = {};
    int packet_pos_ = 0;
    // What is left of the transfer after this block: a response, or sectors.
    std::vector<uint8_t> response_;
    size_t response_pos_ = 0;
    uint32_t read_lba_ = 0, read_left_ = 0;

    // Sense of the last command; the medium and the tray.
    uint8_t sense_key_ = 0, sense_asc_ = 0, sense_ascq_ = 0;
    bool unit_attention_ = false;
    bool media_event_ = false;  // a new disc (or a removal) not yet reported by an event
    bool tray_open_ = false;
    bool locked_ = false;
    uint32_t position_ = 0;  // the last LBA read or sought
};

}  // namespace pc
