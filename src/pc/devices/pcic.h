// The PC card socket controller: the 82365SL register set behind an index and
// a data port, 64 registers per socket (socket A 00h-3Fh, socket B 40h-7Fh),
// with the Cirrus extension registers kept and readable back. It powers and
// resets the cards, and decodes I/O windows 0 and 1 and memory window 0 onto
// them through the bus.
#pragma once

#include <cstdint>
#include <memory>

#include "pc/bus/bus.h"
#include "pc/devices/device.h"
#include "pc/devices/pccard.h"

namespace pc {

namespace pcic {
constexpr uint16_t DEFAULT_BASE = 0x3E0;
constexpr int SOCKETS = 2;
constexpr uint8_t SOCKET_REGS = 0x40;  // socket B starts at 40h

// Registers, relative to the socket.
constexpr uint8_t IDENT = 0x00;      // identification and revision (read-only)
constexpr uint8_t STATUS = 0x01;     // interface status (read-only)
constexpr uint8_t POWER = 0x02;      // power and reset control
constexpr uint8_t INTCTL = 0x03;     // interrupt and general control
constexpr uint8_t CSC = 0x04;        // card status change (read-only)
constexpr uint8_t CSCINT = 0x05;     // card status change interrupt configuration
constexpr uint8_t ADDRWIN = 0x06;    // address window enable
constexpr uint8_t IOCTL = 0x07;      // I/O control
constexpr uint8_t CDGC = 0x16;       // card detect and general control
constexpr uint8_t GBLCTL = 0x1E;     // global control
constexpr uint8_t EXT_INDEX = 0x2E;  // Cirrus extension index
constexpr uint8_t EXT_DATA = 0x2F;   // Cirrus extension data
constexpr int EXT_REGS = 256;        // every value of the extension index

// I/O window n: start low/high, stop low/high.
constexpr uint8_t io_start(int n) { return uint8_t(0x08 + 4 * n); }
constexpr uint8_t io_stop(int n) { return uint8_t(0x0A + 4 * n); }
// Memory window 0: start, stop, card offset (low, high each).
constexpr uint8_t MEM0_START = 0x10;
constexpr uint8_t MEM0_STOP = 0x12;
constexpr uint8_t MEM0_OFFSET = 0x14;

constexpr uint8_t IDENT_VALUE = 0x83;  // 82365SL, revision B

// Interface status.
constexpr uint8_t STATUS_BVD = 0x03;  // battery voltage detects
constexpr uint8_t STATUS_CD1 = 0x04;
constexpr uint8_t STATUS_CD2 = 0x08;
constexpr uint8_t STATUS_READY = 0x20;
constexpr uint8_t STATUS_POWER_ON = 0x40;
// Power and reset control.
constexpr uint8_t POWER_VCC = 0x10;
constexpr uint8_t POWER_AUTO = 0x20;
constexpr uint8_t POWER_OUTPUTS = 0x80;
// Interrupt and general control.
constexpr uint8_t INTCTL_IRQ = 0x0F;
constexpr uint8_t INTCTL_IO_CARD = 0x20;
constexpr uint8_t INTCTL_RESET_OFF = 0x40;  // 0: card held in reset
// Address window enable.
constexpr uint8_t ADDRWIN_MEM0 = 0x01;
constexpr uint8_t ADDRWIN_MEMCS16 = 0x20;
constexpr uint8_t addrwin_io(int n) { return uint8_t(0x40 << n); }
// Window address bits in the high bytes.
constexpr uint8_t MEM_HIGH_BITS = 0x0F;     // start, stop: A23-A20
constexpr uint8_t OFFSET_HIGH_BITS = 0x3F;  // card offset: A25-A20
constexpr uint8_t OFFSET_ATTRIBUTE = 0x40;  // card offset high: attribute memory
constexpr uint32_t PAGE = 0x1000;           // window granularity
constexpr uint32_t CARD_PAGES = 0x4000;     // 64 MB of card space
}  // namespace pcic

class Pcic : public Device {
  public:
    // Cards may be null (an empty socket).
    Pcic(Bus& bus, uint16_t base, std::unique_ptr<PcCard> a, std::unique_ptr<PcCard> b);
    ~Pcic() override;

    uint16_t base() const { return base_; }
    PcCard* card(int socket) { return sockets_[socket].card.get(); }
    // The card's interrupt line (its drive's INTRQ): routed to the IRQ that
    // the socket's interrupt control register names for an I/O card.
    void card_interrupt(int socket, bool level);

  private:
    struct IoMap {
        bool on = false;
        uint16_t start = 0, stop = 0;
        bool operator==(const IoMap&) const = default;
    };
    struct MemMap {
        bool on = false;
        bool attribute = false;
        uint32_t start = 0, stop = 0, offset = 0;  // in pages
        bool operator==(const MemMap&) const = default;
    };
    struct Socket {
        uint8_t regs[pcic::SOCKET_REGS] = {};
        uint8_t ext[pcic::EXT_REGS] = {};  // Cirrus extension registers behind 2Eh/2Fh
        std::unique_ptr<PcCard> card;
        Bus::Registration io[2];
        Bus::Registration mem;
        // What is mapped now, so that a write that changes nothing keeps the claim.
        IoMap io_map[2];
        MemMap mem_map;
        bool card_irq = false;  // the card's line
        int routed = 0;         // the IRQ it drives now (0: none)
    };

    uint8_t read_reg(uint8_t index);
    void write_reg(uint8_t index, uint8_t value);
    uint8_t status(const Socket& s) const;
    void apply_signals(Socket& s);
    void route_interrupt(Socket& s);
    void map_windows(int socket);
    void map_io(int socket, int window);
    void map_memory(int socket);

    Bus& bus_;
    uint16_t base_;
    uint8_t index_ = 0;
    Socket sockets_[pcic::SOCKETS];
    Bus::Registration ports_;
};

}  // namespace pc
