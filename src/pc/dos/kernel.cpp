#include "pc/dos/kernel.h"

#include <algorithm>
#include <cstdio>

#include "pc/bios/bios_services.h"
#include "pc/bios/clock.h"
#include "pc/bios/interrupts.h"
#include "pc/bios/keyboard.h"
#include "pc/bus/bus.h"
#include "pc/dos/cdex.h"
#include "pc/dos/device_chain.h"
#include "pc/dos/dos_data.h"
#include "pc/dos/loader.h"
#include "pc/dos/mcb.h"
#include "pc/dos/program.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"
#include "pc/machine/settings.h"

namespace pc {

using cpu::linear;
using cpu::Regs;

Kernel::Kernel(Machine& m) : m_(m), mem_(m.bus()) {}

Kernel::~Kernel() = default;

cpu::Cpu& Kernel::cpu() {
    start();
    return *cpus_.back();
}

CdExtensions& Kernel::cd_extensions() {
    if (!cdex_) cdex_ = std::make_unique<CdExtensions>(m_);
    return *cdex_;
}

DosProcess& Kernel::current() { return procs_.empty() ? system_ : procs_.back().p; }

void Kernel::start() {
    if (started_) return;
    started_ = true;
    cpus_.push_back(std::make_unique<cpu::Cpu>(m_.bus()));
    cpus_.back()->init_vectors();
    install_services(*cpus_.back());
    files_ = std::make_unique<DosFileServices>(m_, mem_);
    // The system's PSP: drivers at boot print through its handles.
    for (uint16_t i = 0; i < 0x100; ++i) mem_.write8(linear(system_psp, i), 0);
    mem_.write16(linear(system_psp, 0), 0x20CD);
    mem_.write16(linear(system_psp, 0x16), system_psp);
    device_chain::init(m_.bus());
}

void Kernel::ensure_arena() {
    if (arena_first_) return;
    // Above the drivers loaded so far (their first free paragraph at 0070:0000).
    const uint16_t used = mem_.read16(linear(dos_data::segment, dos_data::free_seg_word));
    arena_first_ = std::max({used, first_free, init_floor_});
    arena_for_init_ = init_floor_ != 0;
    mcb::init(mem_, arena_first_, memory_top);
    mem_.write16(linear(dos_data::segment, dos_data::first_mcb), arena_first_);
}

void Kernel::begin_boot_init(uint16_t floor) {
    // At most an empty arena below the video memory, never one laid in it.
    init_floor_ = std::min<uint16_t>(floor, memory_top - 1);
    arena_for_init_ = false;
}

uint16_t Kernel::end_boot_init() {
    init_floor_ = 0;
    if (!arena_for_init_) return 0;
    arena_for_init_ = false;
    // All free again (the program INIT ran has ended): the arena is laid anew
    // above the drivers, as if INIT had never needed it.
    mcb::largest_free(mem_, arena_first_);
    if (mem_.read8(linear(arena_first_, 0)) == 'Z' && mem_.read16(linear(arena_first_, 1)) == 0) {
        arena_first_ = 0;
        mem_.write16(linear(dos_data::segment, dos_data::first_mcb), 0);
        return 0;
    }
    return arena_first_;
}

uint16_t Kernel::allocate_driver(uint16_t paragraphs) {
    auto a = mcb::allocate(mem_, arena_first_, paragraphs, 0x0008);
    return a.error ? 0 : a.seg;
}

bool Kernel::shrink_driver(uint16_t seg, uint16_t paragraphs) {
    if (paragraphs == 0) return mcb::release(mem_, arena_first_, seg) == 0;
    return mcb::resize(mem_, arena_first_, seg, paragraphs).error == 0;
}

void Kernel::install_services(cpu::Cpu& c) {
    install_bios_services(m_, c);
    install_break(c);
    install_critical(c);
    // DOS's own divide error handler, where the program has none.
    c.set_service(0x00, [this](Regs& r) {
        static constexpr char text[] = "\r\nDivide overflow\r\n";
        m_.console_output(text, sizeof text - 1);
        terminate(r, divide_overflow_status, 1, 0);
    });
    c.set_service(0x20, [this](Regs& r) { terminate(r, 0, 0, 0); });
    c.set_service(0x21, [this](Regs& r) { int21(r); });
    c.set_service(0x27,
                  [this](Regs& r) { terminate(r, 0, 3, uint16_t((uint32_t(r.dx()) + 15) / 16)); });
    c.set_service(0x2F, [this](Regs& r) {
        if (cd_extensions().multiplex(r, mem_)) return;
        hw::Regs h;
        h.ax = r.ax(), h.bx = r.bx(), h.cx = r.cx(), h.dx = r.dx();
        software_interrupt(m_, 0x2F, h);
        r.set_ax(h.ax), r.set_bx(h.bx), r.set_cx(h.cx), r.set_dx(h.dx);
    });
}

// A host call made while a CPU program runs (a host program it started, a
// device request from within its DOS call) runs on a second CPU over the same
// memory; what that one changes is checked against the first one's code when
// the first resumes.
Kernel::HostCall::HostCall(Kernel& k) : k(k), nested(k.cpus_.back()->running()) {
    if (!nested) return;
    k.cpus_.back()->pause_code();
    k.cpus_.push_back(std::make_unique<cpu::Cpu>(k.m_.bus()));
    k.install_services(*k.cpus_.back());
}

Kernel::HostCall::~HostCall() {
    if (!nested) return;
    k.cpus_.pop_back();
    k.cpus_.back()->recheck_code();
}

int Kernel::run_program(const std::string& path, const std::vector<uint8_t>& file,
                        const std::string& tail, const std::vector<std::string>& env,
                        dos::FILE* std_out) {
    start();
    HostCall call(*this);
    cpu::Cpu& c = call.cpu();
    // A program started by the host finds the CPU as DOS leaves it, whatever
    // the one before did with it (left it in protected mode, say), and no
    // Ctrl-Break that was pressed before it started (at the DOS prompt).
    if (!call.nested) {
        c.reset();
        m_.keyboard().take_break();
        break_due_ = false;
    }

    std::vector<uint8_t> t(tail.begin(), tail.end());
    if (t.size() > 126) t.resize(126);
    Loaded l = load(path, file, t, env_block(env), current().psp);
    if (l.error) {
        dos::fputs(l.error == 11 ? "Error in EXE file\n" : "Insufficient memory\n", std_out);
        return 1;
    }
    Proc p;
    p.p = DosProcess{l.psp, l.psp, 0x80};
    p.own = l.psp;
    p.top = true;
    p.std_out = std_out;
    const size_t depth = procs_.size();
    procs_.push_back(p);
    // Started by the host (the command interpreter): its standard handles,
    // with the output as the interpreter redirected it.
    files_->init_handles(l.psp, std_out);
    const Regs saved = c.regs();
    c.set_regs(l.entry);
    top_status_ = 0;
    try {
        run_cpu(c);
        // The CPU stops for a program only at its end through DOS; anything
        // else is a jump into the trap behind the host's far calls, which a
        // program has no business reaching.
        if (procs_.size() > depth) host_return_fault(c);
    } catch (...) {
        // The fault ends every process of this run; their files are closed
        // and their memory is free again.
        while (procs_.size() > depth) end_process();
        c.set_regs(saved);
        throw;
    }
    c.set_regs(saved);
    return top_status_ & 0xFF;
}

void Kernel::enter_driver(cpu::Cpu& c, uint16_t seg, uint16_t entry, uint16_t req_seg,
                          uint16_t req_off, uint16_t stack_top) {
    Regs r;
    r.cs = seg;
    r.eip = entry;
    r.es = req_seg;
    r.ebx = req_off;
    r.ds = seg;
    r.ss = kernel_stack_seg;
    r.esp = stack_top - 4u;
    r.eflags = 0x0202;
    // The far return lands on the host's return trap.
    mem_.write16(linear(r.ss, r.sp()), cpu::Cpu::host_return);
    mem_.write16(linear(r.ss, uint16_t(r.sp() + 2)), cpu::Cpu::bios_segment);
    c.set_regs(r);
}

void Kernel::call_driver(uint16_t seg, uint16_t strategy, uint16_t interrupt, uint16_t req_seg,
                         uint16_t req_off, dos::FILE* std_out) {
    cpu::Cpu& c = cpu();
    if (!c.running()) c.reset();
    files_->init_handles(system_psp, std_out);
    const Regs saved = c.regs();
    const size_t depth = procs_.size();
    for (uint16_t entry : {strategy, interrupt}) {
        enter_driver(c, seg, entry, req_seg, req_off, kernel_stack_top);
        try {
            run_cpu(c);
            // The driver's return ends what it loaded and left (4B01h).
            while (procs_.size() > depth) end_process();
        } catch (...) {
            // A program the driver started ends with it: its files and memory go.
            while (procs_.size() > depth) end_process();
            c.set_regs(saved);
            throw;
        }
    }
    c.set_regs(saved);
}

void Kernel::host_return_fault(cpu::Cpu& c) {
    const Regs at = c.regs();
    char text[80];
    std::snprintf(text, sizeof text, "Jump into the BIOS's return trap at %04X:%04X", at.cs,
                  unsigned(uint16_t(at.ip() - 2)));
    throw cpu::CpuFault(text);
}

void Kernel::call_device(uint16_t seg, uint16_t strategy, uint16_t interrupt, uint16_t req_seg,
                         uint16_t req_off) {
    start();
    HostCall call(*this);
    cpu::Cpu& c = call.cpu();
    if (!call.nested) c.reset();
    const Regs saved = c.regs();
    // The driver's stack: below the one of a driver call that may be under way.
    const uint16_t sp = call.nested ? uint16_t(kernel_stack_top - 0x400) : kernel_stack_top;
    for (uint16_t entry : {strategy, interrupt}) {
        enter_driver(c, seg, entry, req_seg, req_off, sp);
        try {
            run_cpu(c);
        } catch (...) {
            c.set_regs(saved);
            throw;
        }
    }
    c.set_regs(saved);
}

void Kernel::run_cpu(cpu::Cpu& c) {
    Clock& clock = m_.clock();
    // While code runs, the timer's ticks go to the CPU's vector 08h.
    struct TimerRoute {
        Clock& clock;
        Clock::Vector old;
        ~TimerRoute() { clock.set_vector(Clock::timer_vector, old); }
    } route{clock, clock.get_vector(Clock::timer_vector)};
    clock.set_vector(Clock::timer_vector, [this] { ++pending_ticks_; });
    // A device's request ends the slice as soon as the CPU can take it.
    struct IrqRoute {
        Bus& bus;
        ~IrqRoute() { bus.on_irq_request(nullptr); }
    } irq_route{m_.bus()};
    m_.bus().on_irq_request([&c] { c.hold_interrupt(true); });
    c.run([this, &c](uint64_t blocks) { slice_done(c, blocks); });
}

void Kernel::slice_done(cpu::Cpu& c, uint64_t blocks) {
    Clock& clock = m_.clock();
    uint64_t ns = blocks * m_.settings().block_ns;
    if (c.halted()) {
        if (!c.interrupts_enabled())
            throw cpu::CpuFault("HLT with interrupts disabled at " + [&] {
                Regs r = c.regs();
                char t[16];
                std::snprintf(t, sizeof t, "%04X:%04X", r.cs, unsigned(r.ip() - 1));
                return std::string(t);
            }());
        // Waiting for an interrupt: time runs on to the next tick.
        const uint64_t tick_ns = uint64_t(1e9 / Clock::tick_hz);
        ns = std::max(ns, tick_ns - clock.now_ns() % tick_ns + 1);
    }
    clock.advance(ns);
    if (clock.past_limit()) {
        Regs r = c.regs();
        char at[16];
        std::snprintf(at, sizeof at, "%04X:%04X", r.cs, unsigned(r.ip()));
        throw TimeLimitReached("the program still ran at " + std::string(at));
    }
    deliver_ticks(c);
    deliver_break(c);
    deliver_irqs(c);
    // What a program writes straight into video memory shows while it runs.
    if (Frontend* f = m_.frontend()) f->refresh_if_due();
}

void Kernel::deliver_ticks(cpu::Cpu& c) {
    if (pending_ticks_ == 0) return;
    cpu::Memory& mem = mem_;
    const bool bios_only = mem.read16(0x08 * 4) == cpu::Cpu::timer_stub &&
                           mem.read16(0x08 * 4 + 2) == cpu::Cpu::bios_segment &&
                           mem.read16(0x1C * 4) == 0x1C * cpu::Cpu::stub_stride &&
                           mem.read16(0x1C * 4 + 2) == cpu::Cpu::bios_segment;
    if (!c.interrupts_enabled() || c.protected_mode()) {
        // Masked: the interrupt controller keeps one request, the rest are
        // lost, as on a PC; the CPU takes it as soon as IF is set again.
        pending_ticks_ = 1;
        c.hold_interrupt(true);
        return;
    }
    c.hold_interrupt(false);
    if (bios_only) {
        // Nobody hooked the timer: count the ticks without a trip through the CPU.
        for (; pending_ticks_ > 0; --pending_ticks_) m_.clock().bios_tick();
        return;
    }
    if (c.hardware_interrupt(0x08)) --pending_ticks_;
    // A long wait leaves many ticks; a hooked handler sees each, a few per slice.
    if (pending_ticks_ > 64) pending_ticks_ = 64;
}

}  // namespace pc

namespace pc {

void Kernel::deliver_irqs(cpu::Cpu& c) {
    pending_irqs_ |= m_.bus().take_irq_requests();
    if (pending_irqs_ == 0) return;
    if (!c.interrupts_enabled() || c.protected_mode()) {
        c.hold_interrupt(true);
        return;
    }
    cpu::Memory& mem = mem_;
    for (int line = 0; line < Bus::irq_lines; ++line) {
        const uint16_t bit = uint16_t(1u << line);
        if (!(pending_irqs_ & bit)) continue;
        // IRQ 0-7 on vectors 08h-0Fh, IRQ 8-15 on 70h-77h.
        const uint8_t vector = uint8_t(line < 8 ? 0x08 + line : 0x70 + line - 8);
        const bool hooked = mem.read16(vector * 4u) != vector * cpu::Cpu::stub_stride ||
                            mem.read16(vector * 4u + 2) != cpu::Cpu::bios_segment;
        // Nobody listens on a line whose vector is the BIOS's: the request goes.
        if (hooked && !c.hardware_interrupt(vector)) {
            c.hold_interrupt(true);
            return;
        }
        pending_irqs_ &= uint16_t(~bit);
        if (hooked) break;  // one handler at a time; the next slice takes the rest
    }
    if (pending_irqs_ == 0 && pending_ticks_ == 0) c.hold_interrupt(false);
}

}  // namespace pc
