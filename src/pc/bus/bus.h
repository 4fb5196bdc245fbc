// The I/O port bus and the 1 MB physical memory map. One object per machine.
// Devices claim ports and memory windows through registrations that end with
// them; an unclaimed port reads FFh. Every access can be written to a trace.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace pc {

class Bus {
  public:
    using PortRead = std::function<uint8_t(uint16_t port)>;
    using PortWrite = std::function<void(uint16_t port, uint8_t value)>;
    using MemRead = std::function<uint8_t(uint32_t offset)>;  // offset within the window
    using MemWrite = std::function<void(uint32_t offset, uint8_t value)>;

    static constexpr uint32_t memory_size = 0x100000;
    // The RAM buffer also holds the HMA (up to 10FFEFh) and is page-aligned,
    // so the CPU maps it straight.
    static constexpr uint32_t ram_size = 0x110000;

    // Removes its claim when destroyed; movable, not copyable.
    class Registration {
      public:
        Registration() = default;
        Registration(Registration&&) noexcept;
        Registration& operator=(Registration&&) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();
        void release();
        explicit operator bool() const { return bus_ != nullptr; }

      private:
        friend class Bus;
        Registration(Bus* bus, int id) : bus_(bus), id_(id) {}
        Bus* bus_ = nullptr;
        int id_ = 0;
    };

    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Ports first..first+count-1. A later claim of the same port wins until it ends.
    [[nodiscard]] Registration claim_ports(uint16_t first, uint16_t count, PortRead rd,
                                           PortWrite wr);
    // Physical addresses base..base+size-1 answered by a device instead of RAM.
    [[nodiscard]] Registration map_memory(uint32_t base, uint32_t size, MemRead rd, MemWrite wr);

    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    uint8_t read(uint32_t address);  // 20-bit physical address
    void write(uint32_t address, uint8_t value);
    static uint32_t physical(uint16_t seg, uint16_t off) {
        return ((uint32_t(seg) << 4) + off) & (memory_size - 1);
    }

    // RAM without trace or device windows (the screen, the BIOS data area).
    uint8_t* ram() { return ram_.get(); }
    // A device window covers this address (the CPU routes it through the bus).
    bool is_window(uint32_t address) const;

    // One line per access: "IN 03E1 FF", "OUT 03E0 01", "MRD D0000 01", "MWR D0200 41".
    // RAM accesses are not traced, only device ports and device memory windows.
    void set_trace(std::ostream* out) { trace_ = out; }
    std::ostream* trace() const { return trace_; }

    // Observers of every port access (tests, front-end hooks); the returned
    // registration removes it.
    using PortObserver = std::function<void(bool is_write, uint16_t port, uint8_t value)>;
    [[nodiscard]] Registration observe_ports(PortObserver obs);

  private:
    struct PortClaim;
    struct MemClaim;
    void unregister(int id);
    void notify(bool is_write, uint16_t port, uint8_t value);
    struct FreeRam {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], FreeRam> ram_;
    std::vector<PortClaim> ports_;
    std::vector<MemClaim> windows_;
    std::vector<std::pair<int, PortObserver>> observers_;
    std::ostream* trace_ = nullptr;
    int next_id_ = 1;
};

}  // namespace pc
