#include "pc/cpu/cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "pc/bus/bus.h"
#include "pc/cpu/engine.h"

// The RAM and engine of the CPU that runs now on this thread, for the look
// at code before the engine translates it (src/engine/decode_guard.cpp).
extern "C" {
thread_local uint8_t* vx_running_ram = nullptr;
thread_local uc_engine* vx_running_uc = nullptr;
}

namespace pc::cpu {

namespace {

// Device windows live in the adapter area; the CPU reaches it through the bus.
constexpr uint32_t window_base = Engine::window_base, window_end = Engine::window_end;

}  // namespace

// The address only tells a jump into the device area from one into other memory without code. A
// fault that a callback has described does not get here, as run() throws fault_ first.
std::string stop_reason(int error, uint64_t at) {
    const auto e = uc_err(error);
    const bool device = at >= window_base && at < window_end;
    switch (e) {
        case UC_ERR_INSN_INVALID:
            return "Invalid opcode";
        case UC_ERR_FETCH_UNMAPPED:
            return "Jump into unmapped memory";
        case UC_ERR_FETCH_PROT:
            return device ? "Jump into device memory" : "Jump into memory that holds no code";
        case UC_ERR_READ_UNMAPPED:
            return "Read of unmapped memory";
        case UC_ERR_WRITE_UNMAPPED:
            return "Write to unmapped memory";
        case UC_ERR_READ_PROT:
            return "Read of protected memory";
        case UC_ERR_WRITE_PROT:
            return "Write to protected memory";
        case UC_ERR_READ_UNALIGNED:
        case UC_ERR_WRITE_UNALIGNED:
        case UC_ERR_FETCH_UNALIGNED:
            return "Unaligned memory access";
        case UC_ERR_EXCEPTION:
            return "Unhandled CPU exception";
        case UC_ERR_NOMEM:
        case UC_ERR_RESOURCE:
            return "The host ran out of memory for the CPU";
        case UC_ERR_MAP:
            return "Memory map conflict";
        case UC_ERR_HOOK:
        case UC_ERR_HOOK_EXIST:
            return "CPU hook refused";
        case UC_ERR_ARCH:
        case UC_ERR_MODE:
        case UC_ERR_VERSION:
            return "CPU mode not supported";
        case UC_ERR_HANDLE:
        case UC_ERR_ARG:
            return "CPU call refused";
        default:
            return "CPU stopped (error " + std::to_string(error) + ")";
    }
}

namespace {

std::string where(uint16_t cs, uint32_t eip) {
    char text[32];
    if (eip > 0xFFFF)
        std::snprintf(text, sizeof text, "%04X:%08X", cs, unsigned(eip));
    else
        std::snprintf(text, sizeof text, "%04X:%04X", cs, unsigned(eip));
    return text;
}

const char* exception_name(uint32_t n) {
    switch (n) {
        case 0:
            return "Divide error";
        case 1:
            return "Debug trap";
        case 5:
            return "Bound range exceeded";
        case 6:
            return "Invalid opcode";
        case 7:
            return "No coprocessor";
        case 8:
            return "Double fault";
        case 10:
            return "Invalid TSS";
        case 11:
            return "Segment not present";
        case 12:
            return "Stack fault";
        case 13:
            return "General protection fault";
        case 14:
            return "Page fault";
        default:
            return "CPU exception";
    }
}

// regs(), set_regs() and update_regs() list their values in the order of these two tables.
// update_regs() also relies on EIP being at index 8 here and CS at index 0 below.
constexpr int reg_ids[] = {UC_X86_REG_EAX, UC_X86_REG_EBX,   UC_X86_REG_ECX, UC_X86_REG_EDX,
                           UC_X86_REG_ESI, UC_X86_REG_EDI,   UC_X86_REG_EBP, UC_X86_REG_ESP,
                           UC_X86_REG_EIP, UC_X86_REG_EFLAGS};
constexpr int seg_ids[] = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES,
                           UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS};

}  // namespace

BusMemory::BusMemory(Bus& bus) : bus_(bus), ram_(bus.ram()) {}

// In the window area the bus decides between a device and RAM; other addresses go straight to RAM.
// From SIZE on, a read gives FFh and a write is lost.
uint8_t BusMemory::read8(uint32_t a) {
    if (a >= window_base && a < window_end) return bus_.read(a);
    return a < SIZE ? ram_[a] : 0xFF;
}

void BusMemory::write8(uint32_t a, uint8_t v) {
    if (a >= window_base && a < window_end) return bus_.write(a, v);
    // Only a change can leave translated code stale.
    if (a < SIZE && ram_[a] != v) {
        ram_[a] = v;
        bus_.note_write(a, 1);
    }
}

void BusMemory::read(uint32_t a, void* dst, size_t n) {
    if (n == 0) return;  // an empty buffer may have no address at all
    if (a + n <= window_base || (a >= window_end && a + n <= SIZE)) {
        std::memcpy(dst, ram_ + a, n);
        return;
    }
    Memory::read(a, dst, n);
}

// Notes the chunks in which the bytes at `a` differ from `src`.
void BusMemory::note_changes(uint32_t a, const void* src, size_t n) {
    const auto* from = static_cast<const uint8_t*>(src);
    size_t done = 0;
    while (done < n) {
        const uint32_t at = uint32_t(a + done);
        // A part ends at a chunk border at the latest, so a chunk that stays the same is not
        // noted: 20h bytes at 1F0h are compared as 10h at 1F0h and 10h at 200h.
        const size_t part = std::min<size_t>(n - done, Bus::chunk - (at & (Bus::chunk - 1)));
        if (std::memcmp(ram_ + at, from + done, part) != 0) bus_.note_write(at, part);
        done += part;
    }
}

void BusMemory::write(uint32_t a, const void* src, size_t n) {
    if (n == 0) return;  // an empty tail or image comes as a null pointer
    if (a + n <= window_base || (a >= window_end && a + n <= SIZE)) {
        note_changes(a, src, n);
        std::memcpy(ram_ + a, src, n);
        return;
    }
    Memory::write(a, src, n);
}

// The C callbacks of the engine; a C++ exception must never cross them, so
// anything thrown is kept and thrown again when the slice has ended.
struct CpuHooks {
    static Engine& engine(void* user) { return *static_cast<Engine*>(user); }
    // The owner is looked up at each call, since an engine stays with its RAM buffer and can serve
    // another Cpu later.
    static Cpu& of(void* user) { return *engine(user).owner; }

    static void on_interrupt(uc_engine* uc, uint32_t n, void* user) {
        Cpu& c = of(user);
        try {
            interrupt(c, uc, n);
            // A service may have written over code (a file read, a program
            // loaded): the CPU must not run what it translated from the old bytes.
            engine(user).drop_written(c.bus_);
        } catch (...) {
            c.pending_ = std::current_exception();
            uc_emu_stop(uc);
        }
    }

    static void interrupt(Cpu& c, uc_engine* uc, uint32_t n) {
        uint32_t eip = 0;
        uint16_t cs = 0;
        uc_reg_read(uc, UC_X86_REG_EIP, &eip);
        uc_reg_read(uc, UC_X86_REG_CS, &cs);
        if (c.protected_mode()) {
            char text[96];
            std::snprintf(text, sizeof text, "%s (interrupt %02Xh) in protected mode at ",
                          n < 32 ? exception_name(n) : "Interrupt", unsigned(n));
            c.fault_ = text + where(cs, eip);
            uc_emu_stop(uc);
            return;
        }
        const uint16_t ip = uint16_t(eip);
        Memory& m = c.memory_;
        const bool soft = (m.read8(linear(cs, uint16_t(ip - 2))) == 0xCD &&
                           m.read8(linear(cs, uint16_t(ip - 1))) == n) ||
                          (n == 3 && m.read8(linear(cs, uint16_t(ip - 1))) == 0xCC) ||
                          (n == 4 && m.read8(linear(cs, uint16_t(ip - 1))) == 0xCE);
        if (soft) {
            const uint16_t at = uint16_t(ip - 2);
            if (cs == Cpu::bios_segment && at == Cpu::host_return) {
                c.stop();
            } else if (cs == Cpu::bios_segment && n == 0xFF && at >= Cpu::first_trap &&
                       c.trap(at)) {
            } else if (cs == Cpu::bios_segment &&
                       (at == n * Cpu::stub_stride || (n == 8 && at == Cpu::timer_stub))) {
                c.service(uint8_t(n));
            } else if (!c.direct_service(uint8_t(n), ip)) {
                c.enter_vector(uint8_t(n), ip);
            }
            return;
        }
        if (n == 0) {  // divide error: the program's handler or DOS's, with IP at the instruction
            c.enter_vector(0, ip);
            c.engine_->forget_exception();
            return;
        }
        c.fault_ = std::string(exception_name(n)) + " at " + where(cs, ip);
        uc_emu_stop(uc);
    }

    // The slices: the engine stops at the start of a block once the slice has
    // run its blocks (a stop from another thread can replay part of a block).
    static void on_block(uc_engine* uc, uint64_t address, uint32_t size, void* user) {
        Engine& e = engine(user);
        e.ran(address, size);
        Cpu& c = *e.owner;
        if (size <= 3 && address < ram_top) repeat_store(e, c, uc, address, size);
        if (++c.blocks_ >= c.slice_end_ ||
            (c.irq_held_ && c.interrupts_enabled() && !c.protected_mode())) {
            if (c.blocks_ >= c.slice_end_ && c.between_ && !c.stop_ && c.protected_mode()) {
                uint16_t cs = 0;
                uint32_t eip = 0;
                c.code_position(&cs, &eip);
                // 32-bit code the engine cannot be started at again: the
                // slice ends here, without a stop (protected mode takes no
                // interrupt from the hook anyway).
                if (!c.resumable(cs, eip)) {
                    try {
                        (*c.between_)(c.blocks_ - c.slice_first_);
                        e.drop_written(c.bus_);
                    } catch (...) {
                        c.pending_ = std::current_exception();
                        uc_emu_stop(uc);
                        return;
                    }
                    c.slice_first_ = c.blocks_;
                    c.slice_end_ = c.blocks_ + Cpu::slice_blocks;
                    if (c.stop_) uc_emu_stop(uc);
                    return;
                }
            }
            c.slice_over_ = true;
            uc_emu_stop(uc);
        }
    }

    // REP STOSB/STOSW/STOSD in real mode: the engine runs each repeat as a
    // block of its own (and the hook above with it), so from the second
    // repeat on, a fill of plain RAM is done here at once and the block then
    // finds CX at 0. Each repeat still counts as a block of virtual time.
    static constexpr uint64_t ram_top = 0xA0000;  // video memory and above: the engine's way
    static void repeat_store(Engine& e, Cpu& c, uc_engine* uc, uint64_t address, uint32_t size) {
        const uint8_t* p = c.bus_.ram() + address;
        unsigned width = 0;
        if (size == 2 && p[0] == 0xF3 && (p[1] == 0xAA || p[1] == 0xAB))
            width = p[1] == 0xAA ? 1 : 2;
        else if (size == 3 && p[2] == 0xAB &&
                 ((p[0] == 0xF3 && p[1] == 0x66) || (p[0] == 0x66 && p[1] == 0xF3)))
            width = 4;
        if (!width || c.protected_mode()) return;
        uint32_t ecx = 0, edi = 0, eax = 0, eflags = 0, es = 0;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &eflags);
        if (eflags & flag::DIRECTION) return;
        uc_reg_read(uc, UC_X86_REG_ECX, &ecx);
        uc_reg_read(uc, UC_X86_REG_EDI, &edi);
        uc_reg_read(uc, UC_X86_REG_EAX, &eax);
        uc_reg_read(uc, UC_X86_REG_ES, &es);
        const uint32_t count = ecx & 0xFFFF, di = edi & 0xFFFF;
        const uint32_t bytes = count * width;
        const uint32_t dst = (es & 0xFFFF) * 16 + di;
        // Within the segment (no wrap), in RAM below video memory, and clear
        // of the chunk the instruction itself is in.
        if (count < 2 || di + bytes > 0x10000 || dst + bytes > ram_top) return;
        const uint64_t code = address >> Bus::chunk_shift;
        if (code + 1 >= (dst >> Bus::chunk_shift) && code <= (dst + bytes - 1) >> Bus::chunk_shift)
            return;
        // Straight into RAM, the chunks noted so that code translated from
        // them goes; the pattern doubles itself.
        uint8_t* out = c.bus_.ram() + dst;
        if (width == 1) {
            std::memset(out, int(eax & 0xFF), bytes);
        } else {
            std::memcpy(out, &eax, width);
            for (uint32_t done = width; done < bytes; done *= 2)
                std::memcpy(out + done, out, std::min(done, bytes - done));
        }
        c.bus_.note_write(dst, bytes);
        e.drop_written(c.bus_);
        ecx &= 0xFFFF0000u;
        edi = (edi & 0xFFFF0000u) | ((di + bytes) & 0xFFFF);
        uc_reg_write(uc, UC_X86_REG_ECX, &ecx);
        uc_reg_write(uc, UC_X86_REG_EDI, &edi);
        c.blocks_ += count - 1;
    }

    static uint32_t on_in(uc_engine*, uint32_t port, int size, void* user) {
        Bus& bus = of(user).bus_;
        uint32_t v = 0;
        if (size == 2) return bus.in16(uint16_t(port));
        if (size == 4)
            return bus.in16(uint16_t(port)) | uint32_t(bus.in16(uint16_t(port + 2))) << 16;
        for (int i = 0; i < size; ++i) v |= uint32_t(bus.in(uint16_t(port + i))) << (8 * i);
        return v;
    }

    static void on_out(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
        Bus& bus = of(user).bus_;
        if (size == 2) return bus.out16(uint16_t(port), uint16_t(value));
        if (size == 4) {
            bus.out16(uint16_t(port), uint16_t(value));
            return bus.out16(uint16_t(port + 2), uint16_t(value >> 16));
        }
        for (int i = 0; i < size; ++i) bus.out(uint16_t(port + i), uint8_t(value >> (8 * i)));
    }

    static uint64_t on_window_read(uc_engine*, uint64_t offset, unsigned size, void* user) {
        Bus& bus = of(user).bus_;
        uint64_t v = 0;
        for (unsigned i = 0; i < size; ++i)
            v |= uint64_t(bus.read(uint32_t(window_base + offset + i))) << (8 * i);
        return v;
    }

    static void on_window_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value,
                                void* user) {
        Bus& bus = of(user).bus_;
        for (unsigned i = 0; i < size; ++i)
            bus.write(uint32_t(window_base + offset + i), uint8_t(value >> (8 * i)));
    }

    static bool on_unmapped(uc_engine* uc, uc_mem_type type, uint64_t address, int, int64_t,
                            void* user) {
        Cpu& c = of(user);
        Regs r = c.regs();
        char text[128];
        std::snprintf(text, sizeof text, "%s (%08llXh) at ",
                      type == UC_MEM_FETCH_UNMAPPED   ? "Jump into unmapped memory"
                      : type == UC_MEM_WRITE_UNMAPPED ? "Write to unmapped memory"
                                                      : "Read of unmapped memory",
                      static_cast<unsigned long long>(address));
        c.fault_ = text + where(r.cs, r.eip);
        uc_emu_stop(uc);
        // False tells the engine not to retry the access; run() then throws fault_ in place of the
        // engine's own error.
        return false;
    }
};

// The callbacks get the engine as user data, not the Cpu, so they stay valid when the owner
// changes. A begin of 1 with an end of 0 makes a hook cover all addresses.
void install_hooks(Engine& e) {
    uc_engine* uc = e.uc();
    void* user = &e;
    check(uc_mmio_map(uc, window_base, window_end - window_base, CpuHooks::on_window_read, user,
                      CpuHooks::on_window_write, user),
          "device windows");
    uc_hook h;
    check(uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(CpuHooks::on_interrupt), user,
                      1, 0),
          "hook");
    check(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(CpuHooks::on_in), user, 1, 0,
                      UC_X86_INS_IN),
          "hook");
    check(uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(CpuHooks::on_out), user, 1, 0,
                      UC_X86_INS_OUT),
          "hook");
    check(
        uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(CpuHooks::on_block), user, 1, 0),
        "hook");
    check(uc_hook_add(uc, &h, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(CpuHooks::on_unmapped),
                      user, 1, 0),
          "hook");
}

Cpu::Cpu(Bus& bus) : bus_(bus), memory_(bus) {
    engine_ = &take_engine(bus, this);
    uc_ = engine_->uc();
}

Cpu::~Cpu() { give_engine(*engine_); }

// Points each vector at code in the BIOS segment. A stub's INT n reaches service(), and its IRET
// returns to the program. For n = 21h the offset is stored at 84h and the segment at 86h. A
// program that hooks a vector can still chain to the stub it found there.
void Cpu::init_vectors() {
    const uint32_t bios = linear(bios_segment, 0);
    for (int n = 0; n < 256; ++n) {
        const uint16_t off = uint16_t(n * stub_stride);
        const uint8_t stub[4] = {0xCD, uint8_t(n), 0xCF, 0x90};  // int n; iret
        memory_.write(bios + off, stub, sizeof stub);
        // Vector 8 goes to the timer stub instead of its plain one, so that each tick also raises
        // 1Ch.
        memory_.write16(uint32_t(n) * 4, n == 8 ? timer_stub : off);
        memory_.write16(uint32_t(n) * 4 + 2, bios_segment);
    }
    const uint8_t timer[] = {0xCD, 0x08, 0xCD, 0x1C, 0xCF};  // count the tick; chain 1Ch
    memory_.write(bios + timer_stub, timer, sizeof timer);
    const uint8_t back[] = {0xCD, 0xFF};
    memory_.write(bios + host_return, back, sizeof back);
}

void Cpu::set_service(uint8_t vector, Service s) { services_[vector] = std::move(s); }

void Cpu::set_trap(uint16_t offset, Service s) {
    const uint8_t code[2] = {0xCD, 0xFF};
    memory_.write(linear(bios_segment, offset), code, sizeof code);
    traps_.emplace_back(offset, std::move(s));
}

bool Cpu::trap(uint16_t at) {
    for (auto& [offset, s] : traps_) {
        if (offset != at) continue;
        Regs r = regs();
        const Regs was = r;
        s(r);
        update_regs(was, r);
        return true;
    }
    return false;
}

Regs Cpu::regs() const {
    uint32_t v[10];
    uint16_t s[6] = {};
    void* pv[10];
    void* ps[6];
    for (int i = 0; i < 10; ++i) pv[i] = &v[i];
    for (int i = 0; i < 6; ++i) ps[i] = &s[i];
    uc_reg_read_batch(uc_, const_cast<int*>(reg_ids), pv, 10);
    uc_reg_read_batch(uc_, const_cast<int*>(seg_ids), ps, 6);
    Regs r;
    r.eax = v[0], r.ebx = v[1], r.ecx = v[2], r.edx = v[3], r.esi = v[4], r.edi = v[5];
    r.ebp = v[6], r.esp = v[7], r.eip = v[8], r.eflags = v[9];
    r.cs = s[0], r.ds = s[1], r.es = s[2], r.ss = s[3], r.fs = s[4], r.gs = s[5];
    return r;
}

void Cpu::set_regs(const Regs& r) {
    uint32_t v[10] = {r.eax, r.ebx, r.ecx, r.edx, r.esi, r.edi, r.ebp, r.esp, r.eip, r.eflags};
    uint32_t s[6] = {r.cs, r.ds, r.es, r.ss, r.fs, r.gs};
    void* pv[10];
    void* ps[6];
    for (int i = 0; i < 10; ++i) pv[i] = &v[i];
    for (int i = 0; i < 6; ++i) ps[i] = &s[i];
    ++reg_writes_;
    // Segments first: in real mode a segment write loads its base.
    uc_reg_write_batch(uc_, const_cast<int*>(seg_ids), ps, 6);
    uc_reg_write_batch(uc_, const_cast<int*>(reg_ids), pv, 10);
}

void Cpu::update_regs(const Regs& was, const Regs& r) {
    ++reg_writes_;
    // Only what changed: a write of CS or EIP makes the engine leave its
    // translated block, and the fewer the better.
    const uint32_t seg_now[6] = {r.cs, r.ds, r.es, r.ss, r.fs, r.gs};
    const uint32_t seg_was[6] = {was.cs, was.ds, was.es, was.ss, was.fs, was.gs};
    for (int i = 0; i < 6; ++i)
        if (seg_now[i] != seg_was[i]) uc_reg_write(uc_, seg_ids[i], &seg_now[i]);
    const uint32_t now[10] = {r.eax, r.ebx, r.ecx, r.edx, r.esi,
                              r.edi, r.ebp, r.esp, r.eip, r.eflags};
    const uint32_t before[10] = {was.eax, was.ebx, was.ecx, was.edx, was.esi,
                                 was.edi, was.ebp, was.esp, was.eip, was.eflags};
    for (int i = 0; i < 10; ++i)
        if (now[i] != before[i] || (i == 8 && seg_now[0] != seg_was[0]))
            uc_reg_write(uc_, reg_ids[i], &now[i]);
}

bool Cpu::protected_mode() const {
    uint64_t cr0 = 0;
    uc_reg_read(uc_, UC_X86_REG_CR0, &cr0);
    return cr0 & 1;
}

bool Cpu::interrupts_enabled() const {
    uint32_t f = 0;
    uc_reg_read(uc_, UC_X86_REG_EFLAGS, &f);
    return f & flag::INTERRUPT;
}

Cpu::Frame Cpu::frame() const {
    Frame f;
    int ids[5] = {UC_X86_REG_ESP, UC_X86_REG_EFLAGS, UC_X86_REG_EIP, UC_X86_REG_SS, UC_X86_REG_CS};
    void* to[5] = {&f.esp, &f.eflags, &f.eip, &f.ss, &f.cs};
    uc_reg_read_batch(uc_, ids, to, 5);
    return f;
}

void Cpu::enter_vector(uint8_t vector, uint16_t return_ip) {
    enter_vector(vector, return_ip, frame());
}

void Cpu::enter_vector(uint8_t vector, uint16_t return_ip, const Frame& r) {
    ++reg_writes_;
    uint16_t sp = uint16_t(r.esp);
    auto push = [&](uint16_t w) {
        sp = uint16_t(sp - 2);
        memory_.write16(linear(r.ss, sp), w);
    };
    push(uint16_t(r.eflags));
    push(r.cs);
    push(return_ip);
    uint32_t esp = (r.esp & 0xFFFF0000u) | sp;
    uint32_t flags = r.eflags & ~uint32_t(flag::INTERRUPT | 0x0100);
    uint32_t new_cs = memory_.read16(uint32_t(vector) * 4 + 2);
    uint32_t new_ip = memory_.read16(uint32_t(vector) * 4);
    uc_reg_write(uc_, UC_X86_REG_ESP, &esp);
    uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
    uc_reg_write(uc_, UC_X86_REG_CS, &new_cs);
    uc_reg_write(uc_, UC_X86_REG_EIP, &new_ip);
}

void Cpu::answer(uint8_t vector, Regs& r) {
    if (services_[vector]) {
        services_[vector](r);
    } else if (vector != 0x1C && vector != 0x08) {
        r.fail(1);  // nobody answers this vector
    }
}

Regs Cpu::after_service(const Regs& was, uint32_t live_flags, const Regs& r) {
    Regs live = r;
    // In the stub the flags stay as the INT left them; the IRET takes the frame's.
    if (r.eflags == was.eflags) live.eflags = live_flags;
    // Back through the stub's IRET: the caller's flags take carry and zero.
    if (r.cs == bios_segment && memory_.read8(linear(r.cs, r.ip())) == 0xCF)
        memory_.write16(linear(r.ss, uint16_t(r.sp() + 4)), uint16_t(r.eflags));
    return live;
}

void Cpu::service(uint8_t vector) {
    Regs r = regs();
    const uint32_t frame_flags = linear(r.ss, uint16_t(r.sp() + 4));
    const uint32_t live_flags = r.eflags;
    r.eflags = (r.eflags & 0xFFFF0000u) | memory_.read16(frame_flags);
    const Regs was = r;
    answer(vector, r);
    const Regs live = after_service(was, live_flags, r);
    Regs live_was = was;
    live_was.eflags = live_flags;
    update_regs(live_was, live);
}

// A program's INT n whose vector is still the BIOS stub: the CPU would enter
// the stub, trap to the service there and come back through the stub's IRET,
// three trips through the engine. Here the INT's frame is pushed, the service
// runs with the registers it would see in the stub (CS:IP after the stub's
// INT), and the IRET is done at once when the service leaves CS:IP there; a
// service that sends the CPU elsewhere, or stops it, finds it in the stub as
// before. The stubs' blocks still count as virtual time.
bool Cpu::direct_service(uint8_t n, uint16_t ip) {
    const uint16_t stub = uint16_t(n * stub_stride);
    if (n == 0x08 || n == 0xFF) return false;  // the timer has a stub of its own
    const uint8_t* ivt = bus_.ram() + uint32_t(n) * 4;
    if ((ivt[0] | ivt[1] << 8) != stub || (ivt[2] | ivt[3] << 8) != bios_segment) return false;
    const uint8_t* code = bus_.ram() + linear(bios_segment, stub);
    if (code[0] != 0xCD || code[1] != n || code[2] != 0xCF) return false;

    const Regs entry = regs();
    Regs r = entry;
    uint16_t sp = entry.sp();
    auto push = [&](uint16_t w) {
        sp = uint16_t(sp - 2);
        memory_.write16(linear(entry.ss, sp), w);
    };
    push(uint16_t(entry.eflags));
    push(entry.cs);
    push(ip);
    r.esp = (entry.esp & 0xFFFF0000u) | sp;
    r.cs = bios_segment;
    r.eip = uint16_t(stub + 2);
    // The service gets the caller's flags, as it reads them from the frame.
    const uint32_t live_flags = entry.eflags & ~uint32_t(flag::INTERRUPT | 0x0100);
    const Regs was = r;
    const uint64_t writes = reg_writes_;
    Regs in_stub = was;
    in_stub.eflags = live_flags;
    try {
        answer(n, r);
    } catch (...) {
        // Left in the stub, as the CPU would be.
        if (writes == reg_writes_) update_regs(entry, in_stub);
        throw;
    }
    Regs live = after_service(was, live_flags, r);
    ++blocks_;  // the stub's INT
    // What the engine holds now: the INT's own registers, unless the service
    // ran the CPU or set its registers itself.
    const Regs base = writes == reg_writes_ ? entry : regs();
    if (!stop_ && live.cs == bios_segment && live.eip == uint32_t(stub + 2) && code[2] == 0xCF) {
        const uint16_t top = live.sp();
        const uint16_t back_ip = memory_.read16(linear(live.ss, top));
        const uint16_t back_cs = memory_.read16(linear(live.ss, uint16_t(top + 2)));
        const uint16_t back_flags = memory_.read16(linear(live.ss, uint16_t(top + 4)));
        live.eip = back_ip;
        live.cs = back_cs;
        live.esp = (live.esp & 0xFFFF0000u) | uint16_t(top + 6);
        live.eflags = (live.eflags & 0xFFFF0000u) | back_flags;
        ++blocks_;  // the stub's IRET
    }
    update_regs(base, live);
    return true;
}

// False means that nothing was pushed and the interrupt is still the caller's to deliver later:
// the CPU is in protected mode or the program has interrupts off.
bool Cpu::hardware_interrupt(uint8_t vector) {
    if (protected_mode()) return false;
    const Frame f = frame();
    if ((f.eflags & flag::INTERRUPT) == 0) return false;
    enter_vector(vector, uint16_t(f.eip), f);
    return true;
}

// Outside a run only stop_ is set, and the next run() clears it, so such a stop does not carry
// over.
void Cpu::stop() {
    stop_ = true;
    if (running_) uc_emu_stop(uc_);
}

void Cpu::code_position(uint16_t* cs, uint32_t* eip) const {
    uint32_t v = 0;
    uint16_t c = 0;
    uc_reg_read(uc_, UC_X86_REG_EIP, &v);
    uc_reg_read(uc_, UC_X86_REG_CS, &c);
    *cs = c;
    *eip = v;
}

// The offset of the resume stub in the code segment `cs` (a selector of the
// GDT), if it lies within the segment's first 64 KB.
std::optional<uint32_t> Cpu::stub_offset(uint16_t cs) {
    if (cs & 4) return std::nullopt;
    uc_x86_mmr gdtr{};
    uc_reg_read(uc_, UC_X86_REG_GDTR, &gdtr);
    const uint32_t d = uint32_t(gdtr.base) + (cs & ~7u);
    const uint32_t base = memory_.read16(d + 2) | uint32_t(memory_.read8(d + 4)) << 16 |
                          uint32_t(memory_.read8(d + 7)) << 24;
    const uint32_t ip = resume_stub - base;
    if (ip > 0xFFFF) return std::nullopt;
    return ip;
}

bool Cpu::resumable(uint16_t cs, uint32_t eip) { return eip <= 0xFFFF || stub_offset(cs); }

// Where uc_emu_start must begin so that the CPU goes on at CS:EIP. The engine
// in 16-bit mode keeps only IP of the start address, so an EIP above FFFFh (flat
// 32-bit code) starts at a JMP rel32 in the host's area that reaches it. Where
// the stub lies outside the segment's first 64 KB (a base above 5F0h), the
// slices of such code end in place instead (on_block), and only a stop there
// (a HLT) cannot be resumed.
uint64_t Cpu::resume_address(uint16_t cs, uint32_t eip) {
    if (eip <= 0xFFFF) return uint64_t(cs) * 16 + eip;
    const std::optional<uint32_t> at = stub_offset(cs);
    if (!at) throw CpuFault("Cannot resume 32-bit code at " + where(cs, eip));
    const uint32_t ip = *at;
    uint8_t jmp[5] = {0xE9};
    const uint32_t rel = eip - (ip + 5);
    std::memcpy(jmp + 1, &rel, 4);
    memory_.write(resume_stub, jmp, sizeof jmp);  // dropped from the code before the slice
    return uint64_t(cs) * 16 + ip;
}

void Cpu::reset() {
    ++reg_writes_;
    engine_->reset();
    irq_held_ = false;
}

void Cpu::pause_code() {
    engine_->drop_written(bus_);
    engine_->settle();
}

void Cpu::recheck_code() {
    bus_.clear_written();
    engine_->recheck();
}

void Cpu::run(const SliceHook& between) {
    // Whatever changed since the CPU last stopped (a program loaded, another
    // machine on this engine) is dropped from the translated code first. A run
    // from inside a service of this CPU's own run only drops the host's writes:
    // the copy of the code is the outer run's to take when it stops.
    const bool outer = running_;
    const bool outer_stopping = stop_;
    if (outer)
        engine_->drop_written(bus_);
    else
        recheck_code();
    running_ = true;
    stop_ = false;
    const SliceHook* outer_between = between_;
    between_ = between ? &between : nullptr;
    // The stop that ends an inner run is its own: the outer run goes on.
    struct Done {
        Cpu& c;
        bool outer, outer_stopping;
        const SliceHook* outer_between;
        uint64_t outer_first;
        ~Done() {
            c.running_ = outer;
            c.between_ = outer_between;
            c.slice_first_ = outer_first;
            if (outer) {
                c.stop_ = outer_stopping;
                c.engine_->drop_written(c.bus_);
            } else {
                c.pause_code();
            }
        }
    } done{*this, outer, outer_stopping, outer_between, slice_first_};
    while (!stop_) {
        uint16_t cs = 0;
        uint32_t eip = 0;
        code_position(&cs, &eip);
        const uint64_t begin = resume_address(cs, eip);
        engine_->drop_written(bus_);
        slice_first_ = blocks_;
        slice_end_ = blocks_ + slice_blocks;
        slice_over_ = false;
        // A nested run sets its own and gives the outer one back.
        uint8_t* const ram_was = vx_running_ram;
        uc_engine* const uc_was = vx_running_uc;
        vx_running_ram = bus_.ram();
        vx_running_uc = uc_;
        uc_err e = uc_emu_start(uc_, begin, ~0ull, 0, 0);
        vx_running_ram = ram_was;
        vx_running_uc = uc_was;
        if (pending_) {
            auto p = pending_;
            pending_ = nullptr;
            std::rethrow_exception(p);
        }
        if (!fault_.empty()) {
            std::string f = fault_;
            fault_.clear();
            throw CpuFault(f);
        }
        code_position(&cs, &eip);
        if (e == UC_ERR_INSN_INVALID && eip > 0xFFFF && !protected_mode()) {
            // Stopped there by the look before translation (decode_guard):
            // a 386 faults when real-mode code runs past its segment.
            throw CpuFault("General protection fault (code past the end of its segment) at " +
                           where(cs, eip));
        }
        if (e != UC_ERR_OK) {
            const uint64_t at = uint64_t(cs) * 16 + eip;
            throw CpuFault(stop_reason(e, at) + " at " + where(cs, eip));
        }
        if (stop_) break;
        // The engine returns by itself only at a HLT (or at a service's stop).
        halted_ = !slice_over_ && memory_.read8(uint32_t(cs) * 16 + uint16_t(eip - 1)) == 0xF4;
        if (between) between(blocks_ - slice_first_);
        halted_ = false;
    }
}

}  // namespace pc::cpu
