// The printer ports: three registers at a base address (data, status,
// control) and whatever hangs on the cable. What hangs there sees only the
// narrow interface of the cable: data written, control written, status read.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/bus/bus.h"
#include "pc/devices/device.h"

namespace pc {

namespace lpt {
// Registers, relative to the base.
constexpr uint16_t DATA = 0;
constexpr uint16_t STATUS = 1;
constexpr uint16_t CONTROL = 2;
constexpr uint16_t REGISTERS = 3;

// Status register bits (register values, not pin levels).
constexpr uint8_t STATUS_RESERVED = 0x07;  // unused, read as ones
constexpr uint8_t STATUS_ERROR = 0x08;
constexpr uint8_t STATUS_SELECT = 0x10;
constexpr uint8_t STATUS_PAPER_END = 0x20;
constexpr uint8_t STATUS_ACK = 0x40;
constexpr uint8_t STATUS_BUSY = 0x80;
// What the status register reads with nothing on the cable: the inputs float
// high, and the BUSY bit is the inverted pin.
constexpr uint8_t STATUS_OPEN = 0x7F;

// Control register bits.
constexpr uint8_t CONTROL_STROBE = 0x01;
constexpr uint8_t CONTROL_AUTOFEED = 0x02;
constexpr uint8_t CONTROL_INIT = 0x04;  // 0: INIT active
constexpr uint8_t CONTROL_SELECT_IN = 0x08;
constexpr uint8_t CONTROL_IRQ = 0x10;
constexpr uint8_t CONTROL_LINES = 0x1F;   // the bits the register keeps
constexpr uint8_t CONTROL_UNUSED = 0xE0;  // read as ones
// The control value after the BIOS has initialised the port.
constexpr uint8_t CONTROL_POWER_ON = CONTROL_INIT | CONTROL_SELECT_IN;

// The standard port bases and the BIOS list of printer ports.
constexpr uint16_t BIOS_LIST_SEGMENT = 0x0040;
constexpr uint16_t BIOS_LIST_OFFSET = 0x0008;
constexpr int BIOS_LIST_WORDS = 3;
}  // namespace lpt

// What hangs on a printer port's cable.
class LptPeer {
  public:
    virtual ~LptPeer() = default;
    virtual void data_written(uint8_t value) = 0;
    virtual void control_written(uint8_t value) = 0;  // the control lines (bits 0-4)
    virtual uint8_t status_read() = 0;                // bits 3-7 count
};

class LptPort : public Device {
  public:
    // `peer` may be null: a port with nothing on its cable.
    LptPort(Bus& bus, uint16_t base, std::unique_ptr<LptPeer> peer);
    ~LptPort() override;

    uint16_t base() const { return base_; }
    LptPeer* peer() { return peer_.get(); }

  private:
    uint8_t read(uint16_t port);
    void write(uint16_t port, uint8_t value);

    uint16_t base_;
    std::unique_ptr<LptPeer> peer_;
    uint8_t data_ = 0;
    uint8_t control_ = lpt::CONTROL_POWER_ON;
    Bus::Registration ports_;
};

}  // namespace pc
