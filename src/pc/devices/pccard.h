// The PC card of a socket: an IDE adapter with its ATAPI drive. Like a real
// card it has three spaces that the socket reaches separately: attribute
// memory (the CIS at even addresses, the configuration registers at 200h),
// common memory (the task file while the card runs in memory mode) and I/O
// (the task file once a configuration index with I/O decoding is chosen).
// Only a card that is fully in, powered, out of reset and driven by the
// socket's outputs answers; everything else reads FFh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/devices/atapi.h"

namespace pc {

class Ini;

enum class Presence { none, half, in };

// What the machine file says about the card in a socket.
struct CardDesc {
    Presence presence = Presence::none;
    std::string manufacturer = "VANTREX";
    std::string product = "PCCARD-IDE Adapter";
    std::string info = "ATAPI";
    uint8_t major = 4, minor = 1;
    std::string model = "VANTREX ATAPI CD-ROM";
    std::vector<uint8_t> cis;        // hand-made CIS; empty: built from the fields above
    std::vector<std::string> discs;  // the drive's disc set (image files); empty: no disc
};

// Reads [socket A] or [socket B] (letter 'A' or 'B'); throws IniError with the
// line of a bad value. A missing section means an empty socket.
CardDesc card_from_ini(const Ini& ini, char letter);

// The CIS for the card: device, version/product (15h), manufacturer id,
// function id, configuration and one entry per configuration index. Throws
// std::invalid_argument when the strings do not fit into one tuple.
std::vector<uint8_t> build_cis(const CardDesc& desc);

namespace card {
// Configuration registers in attribute memory.
constexpr uint32_t CONFIG_BASE = 0x200;
constexpr int CONFIG_REGS = 5;  // option, status, pin replacement, socket/copy, extended status
constexpr uint32_t COR = CONFIG_BASE + 0;
constexpr uint32_t CCSR = CONFIG_BASE + 2;
constexpr uint32_t PRR = CONFIG_BASE + 4;
constexpr uint32_t SCR = CONFIG_BASE + 6;
constexpr uint32_t ESR = CONFIG_BASE + 8;

// Configuration option register.
constexpr uint8_t COR_SRST = 0x80;
constexpr uint8_t COR_LEVEL_IREQ = 0x40;
constexpr uint8_t COR_INDEX = 0x3F;

// Configuration indexes of this card.
constexpr uint8_t INDEX_MEMORY = 0;      // task file in common memory
constexpr uint8_t INDEX_CONTIGUOUS = 1;  // 16 registers at any base (and the control block)
constexpr uint8_t INDEX_PRIMARY = 2;     // 1F0h-1F7h, 3F6h-3F7h
constexpr uint8_t INDEX_SECONDARY = 3;   // 170h-177h, 376h-377h
constexpr uint8_t LAST_INDEX = INDEX_SECONDARY;

// I/O decoding. An ISA adapter decodes ten address lines.
constexpr uint16_t ISA_ADDRESS_MASK = 0x3FF;
constexpr uint16_t TASK_REGS = 8;  // task file at base+0..7
// The control block: alternate status/device control, then the drive address.
constexpr uint16_t PRIMARY_TASK = 0x1F0, PRIMARY_CONTROL = 0x3F6;
constexpr uint16_t SECONDARY_TASK = 0x170, SECONDARY_CONTROL = 0x376;
constexpr uint16_t DRIVE_ADDRESS_OF_CONTROL = 1;  // drive address at control+1
// Contiguous decoding: 16 registers, the task file, then copies and the control block.
constexpr uint32_t CONTIGUOUS_MASK = 0x0F;
constexpr uint32_t CONTIGUOUS_DATA_EVEN = 0x8, CONTIGUOUS_DATA_ODD = 0x9;
constexpr uint32_t CONTIGUOUS_ERROR = 0xD;
constexpr uint32_t CONTIGUOUS_ALT_CONTROL = 0xE;
constexpr uint32_t CONTIGUOUS_DRIVE_ADDRESS = 0xF;

constexpr uint32_t ATTRIBUTE_SIZE = 0x1000;   // 4 KB: the CIS may use up to 2048 bytes
constexpr uint32_t COMMON_TASK_FILE = 0x800;  // task file copies in common memory
}  // namespace card

class PcCard {
  public:
    explicit PcCard(const CardDesc& desc);

    Presence presence() const { return presence_; }

    // Socket signals.
    void set_power(bool on);         // power applied (a power-on resets the card)
    void set_reset(bool asserted);   // the RESET line
    void set_outputs(bool enabled);  // the socket drives the card's lines

    uint8_t read_attribute(uint32_t address);
    void write_attribute(uint32_t address, uint8_t value);
    uint8_t read_common(uint32_t address);
    void write_common(uint32_t address, uint8_t value);
    uint8_t read_io(uint16_t port);
    void write_io(uint16_t port, uint8_t value);
    // A 16-bit access: the data register gives a whole word; the other
    // registers answer as two byte ports.
    uint16_t read_io16(uint16_t port);
    void write_io16(uint16_t port, uint16_t value);

    bool io_configured() const;  // a configuration index with I/O decoding is set

    AtapiDrive& drive() { return drive_; }

  private:
    bool answers() const;
    void card_reset();
    uint8_t index() const { return config_[0] & card::COR_INDEX; }
    // Which drive register a port or common-memory address selects.
    enum class Target { none, task, alt_control, drive_address };
    struct Decoded {
        Target target = Target::none;
        int reg = 0;
    };
    static Decoded decode_contiguous(uint32_t offset);
    Decoded decode_io(uint16_t port) const;
    uint8_t read_target(Decoded d);
    void write_target(Decoded d, uint8_t value);

    Presence presence_;
    std::vector<uint8_t> cis_;
    uint8_t config_[card::CONFIG_REGS] = {};
    bool powered_ = false, reset_ = true, outputs_ = false;
    AtapiDrive drive_;
};

}  // namespace pc
