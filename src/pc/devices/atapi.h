// The ATAPI drive behind the PC card's IDE interface: the task file, the
// control block, resets with the packet-device signature, and IDENTIFY PACKET
// DEVICE. The bus is 8 bits wide, so the data register hands out its buffer a
// byte per read (low byte of each word first).
#pragma once

#include <cstdint>
#include <string>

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
// Error bits.
constexpr uint8_t ERR_ABRT = 0x04;
// Device control bits.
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
constexpr uint8_t CMD_IDENTIFY_PACKET_DEVICE = 0xA1;
constexpr uint8_t CMD_IDENTIFY_DEVICE = 0xEC;

// The packet-device signature left in the cylinder registers by a reset.
constexpr uint8_t SIGNATURE_LOW = 0x14, SIGNATURE_HIGH = 0xEB;

constexpr int MODEL_CHARS = 40;  // IDENTIFY words 27-46
}  // namespace ata

class AtapiDrive {
  public:
    explicit AtapiDrive(std::string model);

    uint8_t read_task(int reg);
    void write_task(int reg, uint8_t value);
    uint8_t read_alt_status() const;  // status without side effects
    void write_device_control(uint8_t value);
    uint8_t read_drive_address() const;

    // Power-on, hardware or software reset: registers take the signature.
    void reset();

  private:
    bool device1_selected() const { return (drive_head_ & ata::DH_DEV) != 0; }
    void command(uint8_t code);
    void abort_command();
    void fill_identify();

    std::string model_;
    uint8_t error_ = 0, features_ = 0, sector_count_ = 0, sector_number_ = 0;
    uint8_t cylinder_low_ = 0, cylinder_high_ = 0, drive_head_ = 0, status_ = 0;
    uint8_t control_ = 0;
    uint8_t buffer_[512] = {};
    int data_pos_ = 0, data_len_ = 0;
};

}  // namespace pc
