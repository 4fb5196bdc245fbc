// The int 21h dispatcher: the file services first, then the process, memory
// and system functions kept here; any other function fails with error 1.
#include <cstdio>
#include <ostream>

#include "pc/bios/interrupts.h"
#include "pc/bus/bus.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_data.h"
#include "pc/dos/images.h"
#include "pc/dos/kernel.h"
#include "pc/dos/loader.h"
#include "pc/dos/lookup.h"
#include "pc/dos/mcb.h"
#include "pc/dos/program.h"
#include "pc/dos/shell.h"
#include "pc/dos/shell_frame.h"
#include "pc/machine/machine.h"

namespace pc {

using cpu::linear;
using cpu::Regs;

namespace {

constexpr uint8_t error_function = 1, error_not_found = 2;

std::string upper_text(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

// "NAME=value" strings of an environment block.
std::vector<std::string> env_strings(const std::vector<uint8_t>& block) {
    std::vector<std::string> env;
    std::string s;
    for (uint8_t c : block) {
        if (c == 0) {
            if (!s.empty()) env.push_back(s);
            s.clear();
        } else {
            s += char(c);
        }
    }
    return env;
}

// The command line of "COMMAND /C line" (the switch in either case); none
// without /C.
std::optional<std::string> slash_c_line(const std::string& tail) {
    size_t i = tail.find_first_not_of(" \t");
    if (i == std::string::npos || tail[i] != '/' || i + 1 >= tail.size() ||
        std::toupper(uint8_t(tail[i + 1])) != 'C')
        return std::nullopt;
    i += 2;
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    return tail.substr(i);
}

}  // namespace

void Kernel::unimplemented(Regs& r, int vector) {
    const int key = vector << 8 | r.ah();
    if (named_.insert(key).second) {
        if (std::ostream* t = m_.bus().trace()) {
            char line[64];
            std::snprintf(line, sizeof line, "INT %02X AH=%02X not implemented\n", vector, r.ah());
            *t << line;
        }
    }
    r.fail(error_function);
}

void Kernel::int21(Regs& r) {
    const Regs entry = r;
    if (break_check(r)) return;
    if (critical_check(r)) return;
    if (files_->serve(r, current())) {
        break_in_read(entry, r);
        return;
    }
    cpu::Memory& mem = mem_;
    switch (r.ah()) {
        case 0x00:
            terminate(r, 0, 0, 0);
            return;
        case 0x25:
            mem.write16(uint32_t(r.al()) * 4, r.dx());
            mem.write16(uint32_t(r.al()) * 4 + 2, r.ds);
            return;
        case 0x35:
            r.set_bx(mem.read16(uint32_t(r.al()) * 4));
            r.es = mem.read16(uint32_t(r.al()) * 4 + 2);
            return;
        case 0x30: {
            const bool flag = r.al() == 1;
            r.set_ax(version_word());
            r.set_bx(flag ? 0x0000 : 0xFF00);  // OEM Microsoft; AL=1: version flag 0
            r.set_cx(0);
            return;
        }
        case 0x31:
            terminate(r, r.al(), 3, r.dx());
            return;
        case 0x33:
            switch (r.al()) {
                case 0x00:
                    r.set_dl(break_flag_);
                    return;
                case 0x01:
                    break_flag_ = r.dl() != 0;
                    return;
                case 0x05:
                    r.set_dl(3);
                    return;  // booted from C:
                case 0x06: {
                    r.set_bx(version_word());
                    r.set_dx(0);
                    return;
                }
                default:
                    r.set_al(0xFF);
                    return;
            }
        case 0x37:
            if (r.al() == 0) {
                r.set_al(0);
                r.set_dl('/');
            } else if (r.al() == 1) {
                r.set_al(0);
            } else {
                r.set_al(0xFF);
            }
            return;
        case 0x48: {
            ensure_arena();  // a driver's INIT at boot may ask before any program ran
            auto a = mcb::allocate(mem, arena_first_, r.bx(), current().psp);
            if (a.error) {
                r.fail(a.error);
                r.set_bx(a.largest);
            } else {
                r.set_ax(a.seg);
                r.ok();
            }
            return;
        }
        case 0x49: {
            ensure_arena();
            uint8_t e = mcb::release(mem, arena_first_, r.es);
            if (e)
                r.fail(e);
            else
                r.ok();
            return;
        }
        case 0x4A: {
            ensure_arena();
            auto a = mcb::resize(mem, arena_first_, r.es, r.bx());
            if (a.error) {
                r.fail(a.error);
                r.set_bx(a.largest);
            } else {
                r.ok();  // the PSP's top-of-memory word stays as it was at load, as on DOS
            }
            return;
        }
        case 0x4B:
            exec(r);
            return;
        case 0x4C:
            terminate(r, r.al(), 0, 0);
            return;
        case 0x4D:
            r.set_ax(last_return_);
            last_return_ = 0;
            r.ok();
            return;
        case 0x50:
            current().psp = r.bx();
            return;
        case 0x52:  // DOS's lists: the first MCB before, the NUL device in them
            r.es = dos_data::segment;
            r.set_bx(dos_data::lists);
            return;
        case 0x51:
        case 0x62:
            r.set_bx(current().psp);
            return;
        default:
            unimplemented(r, 0x21);
            return;
    }
}

// The command interpreter is the host's own: EXEC of COMSPEC (or of a
// COMMAND.COM) with /C runs the line there, with the environment the caller
// passed and its output where the caller's goes. A COMSPEC that names another
// program file is loaded as that program.
bool Kernel::exec_interpreter(Regs& r, const std::string& given, uint32_t block) {
    cpu::Memory& mem = mem_;
    const uint16_t env_seg = mem.read16(block);
    const uint16_t tail_off = mem.read16(block + 2), tail_seg = mem.read16(block + 4);
    std::string tail;
    const uint8_t n = std::min<uint8_t>(mem.read8(linear(tail_seg, tail_off)), 126);
    for (uint8_t i = 0; i < n; ++i)
        tail += char(mem.read8(linear(tail_seg, uint16_t(tail_off + 1 + i))));
    std::vector<std::string> env =
        env_strings(env_block_at(env_seg ? env_seg : mem.read16(linear(current().psp, 0x2C))));
    const std::string path = full_path_upper(m_, given);
    std::string comspec = "C:\\COMMAND.COM";
    for (const auto& e : env)
        if (e.rfind("COMSPEC=", 0) == 0 && e.size() > 8) comspec = e.substr(8);
    const bool named =
        path.size() >= 12 && path.compare(path.size() - 12, 12, "\\COMMAND.COM") == 0;
    if (path != full_path_upper(m_, upper_text(comspec)) && !named) return false;
    // COMSPEC naming an interpreter of the user's own: it runs as a program.
    if (!own_interpreter(m_, path)) return false;
    auto line = slash_c_line(tail);
    if (!line) return false;
    dos::FILE* out = procs_.empty() ? nullptr : procs_.back().std_out;
    Program child(m_, path, {path, "/C"}, env, out);
    child.set_tail(tail);
    RunningScope scope(m_, child);
    int status;
    try {
        status = run_command(m_, *line);
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    last_return_ = uint16_t(status & 0xFF);
    r.ok();
    return true;
}

void Kernel::exec(Regs& r) {
    cpu::Memory& mem = mem_;
    const std::string given = mem.read_string(r.ds, r.dx());
    const uint8_t mode = r.al();
    if (mode != 0 && mode != 1 && mode != 3) {
        r.fail(error_function);
        return;
    }
    const uint32_t block = linear(r.es, r.bx());
    if (mode == 0 && exec_interpreter(r, given, block)) return;
    auto file = read_file(m_, given);
    if (!file) {
        r.fail(error_not_found);
        return;
    }
    if (mode == 3) {
        uint8_t e = load_overlay(*file, mem.read16(block), mem.read16(block + 2));
        if (e)
            r.fail(e);
        else
            r.ok();
        return;
    }
    const uint16_t env_seg = mem.read16(block);
    const uint16_t tail_off = mem.read16(block + 2), tail_seg = mem.read16(block + 4);
    std::vector<uint8_t> tail;
    const uint8_t n = std::min<uint8_t>(mem.read8(linear(tail_seg, tail_off)), 126);
    for (uint8_t i = 0; i < n; ++i)
        tail.push_back(mem.read8(linear(tail_seg, uint16_t(tail_off + 1 + i))));
    const std::string path = full_path_upper(m_, given);
    // The caller's environment, or its parent's; none for a driver at boot.
    const uint16_t from_env = env_seg ? env_seg : mem.read16(linear(current().psp, 0x2C));
    const std::vector<uint8_t> env = from_env ? env_block_at(from_env) : std::vector<uint8_t>{0};

    // A file with a tag is a registered host program: it runs here and now.
    if (mode == 0 && find_tag(*file)) {
        std::vector<std::string> env_list;
        std::string s;
        for (uint8_t c : env) {
            if (c == 0) {
                if (!s.empty()) env_list.push_back(s);
                s.clear();
            } else {
                s += char(c);
            }
        }
        dos::FILE* out = procs_.empty() ? nullptr : procs_.back().std_out;
        const int status =
            pc::run_program(m_, path, std::string(tail.begin(), tail.end()), env_list, out);
        last_return_ = uint16_t(status & 0xFF);
        r.ok();
        return;
    }

    std::vector<uint8_t> strings(env.begin(), env.end());
    Loaded l = load(path, *file, tail, strings, current().psp);
    if (l.error) {
        r.fail(l.error);
        return;
    }
    // The FCBs the parent passed replace the parsed ones.
    for (int k = 0; k < 2; ++k) {
        const uint16_t off = mem.read16(block + 6 + 4 * k), seg = mem.read16(block + 8 + 4 * k);
        if (off == 0xFFFF && seg == 0xFFFF) continue;
        if (seg == 0 && off == 0) continue;
        uint8_t fcb[16];
        mem.read(linear(seg, off), fcb, sizeof fcb);
        mem.write(linear(l.psp, uint16_t(0x5C + 0x10 * k)), fcb, sizeof fcb);
    }
    // The parent's stack as it is in this call, as DOS keeps it in the PSP.
    mem.write16(linear(current().psp, 0x2E), r.sp());
    mem.write16(linear(current().psp, 0x30), r.ss);
    // The caller's return from this call (the frame of its INT 21h) is the
    // child's terminate address, as DOS sets it.
    const uint32_t frame = linear(r.ss, r.sp());
    mem.write16(linear(l.psp, 0x0A), mem.read16(frame));
    mem.write16(linear(l.psp, 0x0C), mem.read16(frame + 2));
    Proc p;
    p.p = DosProcess{l.psp, l.psp, 0x80};
    p.own = l.psp;
    p.parent = r;
    p.parent.ok();
    p.std_out = procs_.empty() ? nullptr : procs_.back().std_out;
    const uint16_t parent_psp = current().psp;
    files_->inherit_handles(parent_psp, l.psp);
    if (mode == 1) {
        // Loaded, not started: the caller gets the entry point and stack and
        // jumps there itself. The child is the current process from here on,
        // as on DOS, so that its end is its own and not the caller's.
        Regs e = l.entry;
        uint16_t sp = e.sp();
        sp = uint16_t(sp - 2);
        mem.write16(linear(e.ss, sp), uint16_t(e.eax));
        mem.write16(block + 0x0E, sp);
        mem.write16(block + 0x10, e.ss);
        mem.write16(block + 0x12, e.ip());
        mem.write16(block + 0x14, e.cs);
        p.loaded_only = true;
        p.parent_flags = mem.read16(frame + 4);
        procs_.push_back(p);
        r.ok();
        return;
    }
    // The image went in through the bus: the CPU drops the code it overwrote
    // when this call returns.
    procs_.push_back(p);
    r = l.entry;
}

// Programs ask for the version far more often than the machine file could
// change under them (never, while the machine runs).
uint16_t Kernel::version_word() {
    if (version_ < 0) {
        uint8_t major, minor;
        dos_version_numbers(m_.dos_version(), &major, &minor);
        version_ = minor << 8 | major;
    }
    return uint16_t(version_);
}

void Kernel::terminate(Regs& r, uint8_t code, uint8_t type, uint16_t keep) {
    if (procs_.empty()) {
        // A driver at boot that ends the "program": its call is over.
        cpus_.back()->stop();
        return;
    }
    // The process that ends is the current one: a parent that loaded a child
    // with 4B01h and set its own PSP again (50h) ends itself, and the child
    // it never ran goes with it.
    size_t ending = procs_.size() - 1;
    for (size_t k = procs_.size(); k-- > 0;) {
        if (procs_[k].own == current().psp) {
            ending = k;
            break;
        }
    }
    while (procs_.size() > ending + 1) end_process();
    Proc child = procs_.back();
    const uint16_t psp = child.own;
    // Read before the vectors come back from the PSP: the program may have
    // set its own terminate address there.
    const uint16_t term_ip = mem_.read16(linear(psp, 0x0A)),
                   term_cs = mem_.read16(linear(psp, 0x0C));
    bool arena_whole;
    if (type == 3) {
        arena_whole = mcb::resize(mem_, arena_first_, psp, std::max<uint16_t>(keep, 6)).error !=
                      mcb::error_arena;
    } else {
        files_->close_handles(psp);
        arena_whole = mcb::release_owned(mem_, arena_first_, psp);
    }
    if (!arena_whole) {
        // DOS halts here: no program after this one could be given memory.
        // The run ends as at a CPU fault, the processes' files closed.
        if (child.std_out != nullptr) dos::fputs("Memory allocation error\n", child.std_out);
        // Where the program called: the return address of its INT.
        const uint16_t ip = mem_.read16(linear(r.ss, r.sp()));
        const uint16_t cs = mem_.read16(linear(r.ss, uint16_t(r.sp() + 2)));
        char at[16];
        std::snprintf(at, sizeof at, "%04X:%04X", cs, unsigned(uint16_t(ip - 2)));
        throw cpu::CpuFault(
            std::string("Memory allocation error (the memory control blocks are destroyed) at ") +
            at);
    }
    last_return_ = uint16_t(type << 8 | code);
    // The vectors the program may have changed through its PSP copies.
    for (int v = 0; v < 3; ++v)
        mem_.write32(uint32_t(0x22 + v) * 4, mem_.read32(linear(psp, uint16_t(0x0A + 4 * v))));
    procs_.pop_back();
    // A program may have linked a driver it keeps into the chain (a loader).
    m_.dos().device_chain_changed();
    if (child.top) {
        top_status_ = code;
        cpus_.back()->stop();
        return;
    }
    r = child.parent;
    if (child.loaded_only) {
        // The parent's INT 21h frame is long gone: it goes on at the terminate
        // address with its stack as the call returned it.
        r.cs = term_cs;
        r.eip = term_ip;
        r.esp = (r.esp & 0xFFFF0000u) | uint16_t(r.sp() + 6);
        r.eflags = (r.eflags & 0xFFFF0000u) | child.parent_flags;
    }
    r.ok();
}

void Kernel::end_process() {
    const uint16_t psp = procs_.back().own;
    files_->close_handles(psp);
    mcb::release_owned(mem_, arena_first_, psp);
    procs_.pop_back();
}

}  // namespace pc
