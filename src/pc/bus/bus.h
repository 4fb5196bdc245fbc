// The I/O port bus and the 1 MB physical memory map. One object per machine.
// Devices claim ports and memory windows through registrations that end with
// them; an unclaimed port reads FFh. Every access can be written to a trace.
#pragma once

#include <algorithm>
#include <cstddef>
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
    // A device register that is a word wide (an IDE data register): a 16-bit
    // IN or OUT reaches it whole instead of as two byte ports.
    using PortRead16 = std::function<uint16_t(uint16_t port)>;
    using PortWrite16 = std::function<void(uint16_t port, uint16_t value)>;
    using MemRead = std::function<uint8_t(uint32_t offset)>;  // offset within the window
    using MemWrite = std::function<void(uint32_t offset, uint8_t value)>;

    static constexpr uint32_t memory_size = 0x100000;
    // The RAM buffer also holds the HMA (up to 10FFEFh) and is page-aligned,
    // so the CPU maps it straight.
    static constexpr uint32_t ram_size = 0x110000;

    // What the CPU keeps with a RAM buffer: its engines, mapped onto the
    // buffer's address, with the code they translated. The buffers come from
    // a process-wide pool and keep this with them, so the next machine's CPU
    // finds its engine (and its code) again instead of building a new one.
    class RamUser {
      public:
        virtual ~RamUser() = default;
    };

    // Host writes into RAM note their chunks here, so that the CPU drops code
    // it translated from the old bytes before it runs on.
    static constexpr unsigned chunk_shift = 8;
    static constexpr unsigned chunk = 1u << chunk_shift;
    static constexpr unsigned chunks = ram_size >> chunk_shift;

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
    // The same with word handlers (null ones: two byte accesses).
    [[nodiscard]] Registration claim_ports(uint16_t first, uint16_t count, PortRead rd,
                                           PortWrite wr, PortRead16 rd16, PortWrite16 wr16);
    // Physical addresses base..base+size-1 answered by a device instead of RAM.
    [[nodiscard]] Registration map_memory(uint32_t base, uint32_t size, MemRead rd, MemWrite wr);

    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    // A 16-bit access: the word handler of the claim that covers `port`, else
    // the two byte ports (port, then port + 1).
    uint16_t in16(uint16_t port);
    void out16(uint16_t port, uint16_t value);
    uint8_t read(uint32_t address);  // 20-bit physical address
    void write(uint32_t address, uint8_t value);
    static uint32_t physical(uint16_t seg, uint16_t off) {
        return ((uint32_t(seg) << 4) + off) & (memory_size - 1);
    }

    // RAM without trace or device windows (the screen, the BIOS data area).
    // Written straight, it is not noted (see note_write).
    uint8_t* ram() { return ram_->bytes; }
    // The CPU's state kept with this RAM buffer (null until a CPU made it).
    std::unique_ptr<RamUser>& ram_user() { return ram_->user; }

    void note_write(uint32_t address, size_t n) {
        if (address >= ram_size || n == 0) return;
        const uint32_t last = std::min<uint32_t>(uint32_t(address + n - 1), ram_size - 1);
        for (uint32_t c = address >> chunk_shift; c <= last >> chunk_shift; ++c)
            if (!written_bit_[c]) {
                written_bit_[c] = 1;
                written_.push_back(uint16_t(c));
            }
    }
    // The chunks noted since the last clear_written(), each once.
    const std::vector<uint16_t>& written() const { return written_; }
    void clear_written() {
        for (uint16_t c : written_) written_bit_[c] = 0;
        written_.clear();
    }

    // One line per access: "IN 03E1 FF", "OUT 03E0 01", "MRD D0000 01", "MWR D0200 41".
    // RAM accesses are not traced, only device ports and device memory windows.
    void set_trace(std::ostream* out) { trace_ = out; }
    std::ostream* trace() const { return trace_; }

    // Observers of every port access (tests, front-end hooks); the returned
    // registration removes it.
    using PortObserver = std::function<void(bool is_write, uint16_t port, uint8_t value)>;
    [[nodiscard]] Registration observe_ports(PortObserver obs);

    // The interrupt request lines IRQ 0-15 as devices drive them. A line that
    // rises is a request (edge-triggered, as on the PC's controller) kept
    // until the CPU's side takes it; `on_request` hears of it at once.
    static constexpr int irq_lines = 16;
    void set_irq(int line, bool level);
    uint16_t take_irq_requests() {
        const uint16_t r = irq_requests_;
        irq_requests_ = 0;
        return r;
    }
    uint16_t irq_requests() const { return irq_requests_; }
    void on_irq_request(std::function<void()> f) { on_irq_request_ = std::move(f); }

  private:
    struct PortClaim;
    struct MemClaim;
    void unregister(int id);
    void notify(bool is_write, uint16_t port, uint8_t value);
    // A pooled buffer (page-aligned, so the CPU maps it straight).
    struct Ram {
        uint8_t* bytes = nullptr;
        std::unique_ptr<RamUser> user;
    };
    struct GiveBack {
        void operator()(Ram* r) const;
    };
    std::unique_ptr<Ram, GiveBack> ram_;
    std::vector<uint8_t> written_bit_;
    std::vector<uint16_t> written_;
    std::vector<PortClaim> ports_;
    std::vector<MemClaim> windows_;
    std::vector<std::pair<int, PortObserver>> observers_;
    std::ostream* trace_ = nullptr;
    int next_id_ = 1;
    uint16_t irq_levels_ = 0, irq_requests_ = 0;
    std::function<void()> on_irq_request_;
};

}  // namespace pc
