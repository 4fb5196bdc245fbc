// The emulated CPU: a 386 in real mode (a program may switch to protected mode
// and back through CR0 with its own GDT) over the machine's memory, with the
// interrupt vector table at 0 and the BIOS stubs at F000h that hand a vector
// to the host. IN/OUT and the device memory windows go to the bus.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pc/cpu/regs.h"

struct uc_struct;

namespace pc {
class Bus;
}

namespace pc::cpu {

class Engine;

// The CPU stopped on a fault the program cannot go on from: the message names
// it and CS:IP ("Invalid opcode at 1234:0010").
class CpuFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Why the engine stopped with error code `error` (a uc_err), in our own words;
// `at` is the linear address of CS:IP, which tells a jump into a device window
// from one into nothing.
std::string stop_reason(int error, uint64_t at);

// The machine's memory as the services see it: RAM straight, device windows
// (C000h-EFFFh) through the bus so that they are traced.
class BusMemory : public Memory {
  public:
    explicit BusMemory(Bus& bus);
    uint8_t read8(uint32_t addr) override;
    void write8(uint32_t addr, uint8_t v) override;
    void read(uint32_t addr, void* dst, size_t n) override;
    void write(uint32_t addr, const void* src, size_t n) override;

  private:
    void note_changes(uint32_t a, const void* src, size_t n);
    Bus& bus_;
    uint8_t* ram_;
};

class Cpu {
  public:
    // The BIOS stubs: vector n points to F000h:n*4 ("int n; iret", the int
    // being the host's trap there). Vector 08h counts the tick and chains 1Ch.
    static constexpr uint16_t bios_segment = 0xF000;
    static constexpr uint16_t stub_stride = 4;
    static constexpr uint16_t timer_stub = 0x0400;
    static constexpr uint16_t host_return = 0x0410;  // a far call from the host returns here
    // Host traps: "int FFh" at F000h:offset (from 0420h on) calls the trap's
    // service with the registers; the service sets where the CPU goes on.
    static constexpr uint16_t first_trap = 0x0420;
    // The engine restarts a slice with a 16-bit IP; 32-bit code beyond 64 KB
    // resumes through a jump written here (the DOS area at 0500h, the host's).
    static constexpr uint32_t resume_stub = 0x05F0;

    // A host service: gets the registers as the caller left them (the flags
    // are the caller's, carry and zero reach it through the IRET).
    using Service = std::function<void(Regs&)>;

    explicit Cpu(Bus& bus);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    Memory& memory() { return memory_; }
    // Fills the IVT with the stub addresses and writes the stubs.
    void init_vectors();
    void set_service(uint8_t vector, Service s);
    void set_trap(uint16_t offset, Service s);

    Regs regs() const;
    void set_regs(const Regs& r);

    // Runs from the current registers until stop() (from a service) or a fault
    // (CpuFault). `between` is called after every slice with the number of
    // blocks of code it ran; it may deliver hardware interrupts.
    using SliceHook = std::function<void(uint64_t blocks)>;
    void run(const SliceHook& between);
    void stop();
    bool running() const { return running_; }
    // The slice that just ended stopped at a HLT (the CPU waits for an interrupt).
    bool halted() const { return halted_; }
    // Delivers an interrupt now as the CPU would (real mode: pushes FLAGS, CS,
    // IP, clears IF and TF, enters the vector). False when IF is clear or the
    // CPU is in protected mode.
    bool hardware_interrupt(uint8_t vector);
    bool interrupts_enabled() const;
    // A hardware interrupt waits while IF is clear: the slice ends at the first
    // block that runs with IF set again (STI, POPF and IRET each end a block),
    // so the request is taken right after, as an interrupt controller would;
    // one that came in protected mode waits for real mode with IF set.
    void hold_interrupt(bool on) { irq_held_ = on; }
    bool protected_mode() const;
    // Translated code outlives a run and the Cpu (engines are pooled with the
    // machine's RAM), and is dropped where memory changed behind the CPU's
    // back: host writes through BusMemory before the CPU resumes, anything
    // else at the start of run(). A caller that lets other code change memory
    // while this CPU waits in a service (a nested run on a second Cpu) calls
    // pause_code() before and recheck_code() after.
    void pause_code();
    void recheck_code();
    // Back to the state of a new CPU (real mode, the registers, descriptor
    // tables and control registers of a reset), keeping the translated code.
    // Not while it runs.
    void reset();

    // The slice length (blocks of code run) between timer checks.
    static constexpr uint64_t slice_blocks = 100000;

  private:
    friend struct CpuHooks;
    void enter_vector(uint8_t vector, uint16_t return_ip);
    // What an interrupt frame needs of the registers, read in one go.
    struct Frame {
        uint32_t esp = 0, eflags = 0, eip = 0;
        uint16_t ss = 0, cs = 0;
    };
    Frame frame() const;
    void enter_vector(uint8_t vector, uint16_t return_ip, const Frame& f);
    void update_regs(const Regs& was, const Regs& now);
    uint64_t resume_address(uint16_t cs, uint32_t eip);
    std::optional<uint32_t> stub_offset(uint16_t cs);
    // Whether the engine can be started again at CS:EIP.
    bool resumable(uint16_t cs, uint32_t eip);
    // CS and EIP alone: what every slice needs of the registers.
    void code_position(uint16_t* cs, uint32_t* eip) const;
    void service(uint8_t vector);
    bool trap(uint16_t at);
    bool direct_service(uint8_t vector, uint16_t return_ip);
    void answer(uint8_t vector, Regs& r);
    Regs after_service(const Regs& was, uint32_t live_flags, const Regs& r);
    Engine* engine_ = nullptr;
    uc_struct* uc_ = nullptr;
    Bus& bus_;
    BusMemory memory_;
    Service services_[256];
    std::vector<std::pair<uint16_t, Service>> traps_;
    bool running_ = false;
    bool stop_ = false;
    bool halted_ = false;
    bool slice_over_ = false;
    bool irq_held_ = false;
    uint64_t blocks_ = 0, slice_end_ = 0, slice_first_ = 0;
    uint64_t reg_writes_ = 0;             // the engine's registers set by the host
    const SliceHook* between_ = nullptr;  // the running slice's hook
    std::exception_ptr pending_;          // thrown by a service inside a hook
    std::string fault_;                   // set by a hook, thrown when the slice ends
};

}  // namespace pc::cpu
