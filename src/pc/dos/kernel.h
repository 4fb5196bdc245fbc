// DOS on the CPU: programs and drivers that carry no tag run as x86 code. The
// kernel owns the CPU, the memory arena (MCB chain), the process stack with
// EXEC nesting, and the int 20h/21h/27h/2Fh entry points; the file and console
// functions of int 21h are the file services'.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/cpu/cpu.h"
#include "pc/dos/int21_files.h"

namespace pc {

class Machine;
class CdExtensions;

class Kernel {
  public:
    // Low memory as a DOS loaded high leaves it: the system's own PSP (for
    // drivers at boot), DOS's data for driver loading (0070h, see driver.cpp),
    // the stack DOS calls drivers on, then the drivers loaded at boot by their
    // resident size, then the program arena up to the video memory.
    static constexpr uint16_t system_psp = 0x0060;
    static constexpr uint16_t kernel_stack_seg = 0x00C0;  // 0C00h-13FFh for driver calls
    static constexpr uint16_t kernel_stack_top = 0x07FE;
    static constexpr uint16_t first_free = 0x0140;  // first driver, or the first MCB
    static constexpr uint16_t memory_top = 0xA000;
    // A program that DOS ends after a divide error it did not handle ends as
    // by Ctrl-Break (4Dh: AH = 1), with a return code that says it failed.
    static constexpr uint8_t divide_overflow_status = 0xFF;

    explicit Kernel(Machine& m);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // Runs a program file (COM or EXE image, no tag) with the command tail and
    // environment; the exit code (0-255). "Insufficient memory" or "Error in
    // EXE file" go to std_out with status 1. A CPU fault throws cpu::CpuFault.
    int run_program(const std::string& path, const std::vector<uint8_t>& file,
                    const std::string& tail, const std::vector<std::string>& env,
                    dos::FILE* std_out);
    // Calls a driver's strategy routine with ES:BX = the request, then its
    // interrupt routine, both far, on the CPU.
    void call_driver(uint16_t seg, uint16_t strategy, uint16_t interrupt, uint16_t req_seg,
                     uint16_t req_off, dos::FILE* std_out);

    // A request to a resident driver from the layer itself (the CD-ROM
    // extensions): also from within a program's call, on a CPU of its own.
    void call_device(uint16_t seg, uint16_t strategy, uint16_t interrupt, uint16_t req_seg,
                     uint16_t req_off);

    // Drivers loaded once programs have run take their memory from the arena
    // (owner 0008h, the system); the block shrinks to what stays resident.
    bool arena_ready() const { return arena_first_ != 0; }
    uint16_t allocate_driver(uint16_t paragraphs);  // 0 when there is no room
    // 0 frees it; false when the block cannot grow to that size (it stays as it was).
    bool shrink_driver(uint16_t seg, uint16_t paragraphs);
    // While a driver's INIT runs at boot, an arena that a program it starts
    // (EXEC) or a block it asks for needs is laid from `floor` up, clear of
    // the driver's working room. After INIT the arena goes again unless a
    // block in it stayed allocated; then its first MCB is returned (0 else).
    void begin_boot_init(uint16_t floor);
    uint16_t end_boot_init();

    cpu::Cpu& cpu();
    DosProcess& current();

    // The CD-ROM extensions (int 2Fh AX=15xxh, the CD drive letters).
    CdExtensions& cd_extensions();

  private:
    struct Proc {
        DosProcess p;
        uint16_t own = 0;  // the PSP it was loaded with (50h changes only p.psp)
        cpu::Regs parent;  // the parent's registers in its EXEC call
        bool top = false;  // started by the host: its end stops the CPU
        // Loaded by 4B01h: the parent went on after the call, so its end goes
        // to the terminate address with the parent's stack as the call left it.
        bool loaded_only = false;
        uint16_t parent_flags = 0;
        dos::FILE* std_out = nullptr;
    };
    struct Loaded {
        uint16_t psp = 0;
        cpu::Regs entry;
        uint8_t error = 0;  // DOS error code when it failed
    };

    // The CPU a host call runs on: the current one when it is idle, else a
    // second one for as long as the call lasts.
    struct HostCall {
        explicit HostCall(Kernel& k);
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;
        cpu::Cpu& cpu() { return *k.cpus_.back(); }
        Kernel& k;
        const bool nested;  // a CPU program was running: this call has a CPU of its own
    };

    void start();
    void ensure_arena();
    void install_services(cpu::Cpu& c);
    void run_cpu(cpu::Cpu& c);
    // Sets the CPU at a driver routine (seg:entry, ES:BX = the request), on the
    // kernel's stack below stack_top, with a far return to the host's trap.
    void enter_driver(cpu::Cpu& c, uint16_t seg, uint16_t entry, uint16_t req_seg,
                      uint16_t req_off, uint16_t stack_top);
    // A program's code reached the trap that ends the host's far calls: a
    // fault (CpuFault) naming it.
    [[noreturn]] void host_return_fault(cpu::Cpu& c);
    void slice_done(cpu::Cpu& c, uint64_t blocks);
    void deliver_ticks(cpu::Cpu& c);
    void deliver_irqs(cpu::Cpu& c);

    // Loading (kernel_load.cpp).
    Loaded load(const std::string& path, const std::vector<uint8_t>& file,
                const std::vector<uint8_t>& tail, const std::vector<uint8_t>& env_block,
                uint16_t parent_psp);
    uint8_t load_overlay(const std::vector<uint8_t>& file, uint16_t seg, uint16_t reloc);
    std::vector<uint8_t> env_block(const std::vector<std::string>& env) const;
    std::vector<uint8_t> env_block_at(uint16_t seg) const;

    // int 21h (kernel_int21.cpp).
    void int21(cpu::Regs& r);
    void exec(cpu::Regs& r);
    bool exec_interpreter(cpu::Regs& r, const std::string& given, uint32_t block);
    void terminate(cpu::Regs& r, uint8_t code, uint8_t type, uint16_t keep_paragraphs);
    // Closes the files and frees the memory of the innermost process.
    void end_process();
    void unimplemented(cpu::Regs& r, int vector);
    // Ctrl-Break (kernel_break.cpp): int 1Bh, then int 23h at the next DOS
    // call that checks for it, as DOS does.
    void install_break(cpu::Cpu& c);
    bool break_check(cpu::Regs& r);
    uint16_t version_word();  // what 30h returns in AX
    void break_in_read(const cpu::Regs& entry, cpu::Regs& r);
    void deliver_break(cpu::Cpu& c);
    void break_returned(cpu::Regs& r);
    // The critical error (kernel_critical.cpp): a call that needs the disk of
    // an empty drive runs int 24h, whose answer retries, fails or aborts it.
    void install_critical(cpu::Cpu& c);
    uint8_t critical_need(const cpu::Regs& r, int* drive);
    bool critical_check(cpu::Regs& r);
    void critical_returned(cpu::Regs& r);
    uint8_t critical_prompt(uint8_t flags, uint8_t drive);

    Machine& m_;
    cpu::BusMemory mem_;
    std::vector<std::unique_ptr<cpu::Cpu>> cpus_;  // nested host runs get a CPU each
    std::unique_ptr<DosFileServices> files_;
    std::vector<Proc> procs_;
    DosProcess system_{system_psp, system_psp, 0x80};
    uint16_t last_return_ = 0;
    int top_status_ = 0;
    bool started_ = false;
    uint16_t arena_first_ = 0;     // the first MCB; 0 until the first program loads
    uint16_t init_floor_ = 0;      // a boot driver's INIT runs: the arena starts at or above it
    bool arena_for_init_ = false;  // laid during that INIT
    unsigned pending_ticks_ = 0;
    std::set<int> named_;      // unimplemented functions already named in the trace
    bool break_flag_ = false;  // BREAK ON: every call checks for Ctrl-C
    int version_ = -1;         // minor << 8 | major, read from the machine file once
    bool break_due_ = false;   // int 1Bh came: the next checking call runs int 23h
    uint16_t break_sp_ = 0;    // SP of the call whose int 23h runs
    uint16_t pending_irqs_ = 0;  // device requests not yet taken by the CPU
    std::unique_ptr<CdExtensions> cdex_;
    struct Critical {
        cpu::Regs call;     // the call as the program made it
        uint8_t flags = 0;  // AH given to int 24h
        uint16_t sp = 0;    // where its saved registers start
    } critical_;
};

}  // namespace pc
