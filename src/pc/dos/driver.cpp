#include "pc/dos/driver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"
#include "pc/dos/devhdr.h"
#include "pc/dos/device_chain.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_data.h"
#include "pc/dos/images.h"
#include "pc/dos/kernel.h"
#include "pc/dos/loader.h"
#include "pc/dos/lookup.h"
#include "pc/dos/program.h"
#include "pc/dos/registry.h"
#include "pc/dos/shell_frame.h"
#include "pc/dos/strategy.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// DOS's own data for driver loading (dos_data.h) lives in low memory, below
// every driver: the first free segment (0 = none used yet), the request
// header, and the text of the DEVICE line the request points to.
constexpr uint16_t dos_data_seg = dos_data::segment;
constexpr uint16_t free_seg_word = dos_data::free_seg_word;
constexpr uint16_t request_off = dos_data::request;
constexpr uint16_t line_off = dos_data::line;
constexpr size_t max_line = dos_data::line_max;

// Drivers at boot load one after the other from DOS's first free paragraph;
// each INIT may use the memory above its image up to the video memory.
constexpr uint16_t first_driver_seg = Kernel::first_free;
constexpr uint16_t memory_top_seg = Kernel::memory_top;
constexpr uint32_t driver_segment_bytes = 0x10000;
constexpr uint32_t vector_table_bytes = 0x400;

namespace rq = request;
using request::status_error;

struct Memory {
    Bus& bus;
    uint8_t get(uint16_t seg, uint16_t off) { return bus.read(Bus::physical(seg, off)); }
    void put(uint16_t seg, uint16_t off, uint8_t v) { bus.write(Bus::physical(seg, off), v); }
    uint16_t getw(uint16_t seg, uint16_t off) {
        // Low byte first. The offset of the high byte wraps from FFFFh to 0 within the segment, as
        // on the CPU.
        return uint16_t(get(seg, off) | get(seg, uint16_t(off + 1)) << 8);
    }
    void putw(uint16_t seg, uint16_t off, uint16_t v) {
        put(seg, off, uint8_t(v & 0xFF));
        put(seg, uint16_t(off + 1), uint8_t(v >> 8));
    }
};

// Drops leading blanks and the line end; blanks after the options stay. A line of blanks alone
// gives an empty string.
std::string trim_line(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    std::string s = line.substr(start);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

DriverLoad failure(const std::string& what, const std::string& path) {
    DriverLoad d;
    d.error = what + ": " + path;
    return d;
}

// In 32 bits: a file of 1 MB is 10000h paragraphs, which a word would wrap to 0.
uint32_t paragraphs(uint32_t bytes) { return (bytes + 15) / 16; }

void place_image(Memory& mem, uint16_t seg, const std::vector<uint8_t>& image, uint16_t top) {
    const uint32_t room = uint32_t(top - seg) * 16;
    const uint32_t clear = std::min(room, std::max(driver_segment_bytes, uint32_t(image.size())));
    const uint32_t base = Bus::physical(seg, 0);
    for (uint32_t i = 0; i < clear; ++i) mem.bus.write(base + i, 0);
    for (uint32_t i = 0; i < image.size() && i < room; ++i) mem.bus.write(base + i, image[i]);
}

void build_request(Memory& mem, const std::string& line, uint8_t command) {
    // The 20h bytes cleared end at 002Fh, below the line text at 0040h, so nothing of an earlier
    // request shows through.
    for (uint16_t i = 0; i < 0x20; ++i) mem.put(dos_data_seg, uint16_t(request_off + i), 0);
    mem.put(dos_data_seg, request_off + rq::length, rq::size);
    mem.put(dos_data_seg, request_off + rq::unit, 0);
    mem.put(dos_data_seg, request_off + rq::command, command);
    mem.putw(dos_data_seg, request_off + rq::arguments, line_off);
    mem.putw(dos_data_seg, request_off + rq::arguments + 2, dos_data_seg);
    // trim_line took the line end off; the driver gets one uniform CR LF here, then a zero.
    const std::string text = line + "\r\n";
    for (size_t i = 0; i < text.size(); ++i) {
        mem.put(dos_data_seg, uint16_t(line_off + i), uint8_t(text[i]));
    }
    mem.put(dos_data_seg, uint16_t(line_off + text.size()), 0);
}

std::string header_name(Memory& mem, uint16_t seg) {
    std::string name;
    for (uint16_t i = 0; i < 8; ++i) {
        const uint8_t c = mem.get(seg, uint16_t(devhdr::name + i));
        // Control characters become blanks so that the name stays eight columns wide in the
        // report.
        name += (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    }
    return name;
}

// Runs the driver's interrupt routine as a program with the driver's path.
std::string call_interrupt(Machine& m, const DriverInterrupt& interrupt, const std::string& path,
                           uint16_t seg, dos::FILE* std_out) {
    Program driver(m, path, {path}, {}, std_out);
    if (std_out == nullptr) driver.set_std_out(open_console(m, &driver));
    RunningScope scope(m, driver);
    try {
        interrupt(driver, seg);
    } catch (const ProgramExit& e) {
        // An exit is not a normal return from INIT, so it becomes an error text. Only the low byte
        // of the status is shown: -1 reads as 255.
        char text[64];
        std::snprintf(text, sizeof text, "Driver ended the program during INIT (status %d)",
                      e.status & 0xFF);
        return text;
    }
    return "";
}

struct Answer {
    DriverLoad d;
    uint16_t brk_seg = 0, brk_off = 0;
    uint32_t end = 0;  // the break address, linear
};

Answer read_back(Memory& mem, uint16_t seg) {
    Answer a;
    DriverLoad& d = a.d;
    d.loaded = true;
    d.name = header_name(mem, seg);
    d.status = mem.getw(dos_data_seg, request_off + rq::status);
    a.brk_off = mem.getw(dos_data_seg, request_off + rq::break_address);
    a.brk_seg = mem.getw(dos_data_seg, request_off + rq::break_address + 2);
    const uint32_t start = Bus::physical(seg, 0);
    a.end = (uint32_t(a.brk_seg) << 4) + a.brk_off;
    d.resident_bytes = a.end > start ? a.end - start : 0;
    return a;
}

bool kept(const DriverLoad& d) { return d.loaded && !(d.status & status_error); }

// While a driver's INIT runs at boot the kernel keeps a program that INIT
// starts out of the driver's room; afterwards it says where an arena that
// stayed begins (0: none).
struct BootInit {
    Kernel& kernel;
    bool active;
    uint16_t arena = 0;
    BootInit(Kernel& k, bool at_boot, uint16_t floor) : kernel(k), active(at_boot) {
        if (active) kernel.begin_boot_init(floor);
    }
    void end() {
        if (active) arena = kernel.end_boot_init();
        active = false;
    }
    ~BootInit() { end(); }
};

}  // namespace

DriverLoad load_driver(Machine& m, const std::string& device_line, dos::FILE* std_out,
                       uint8_t command) {
    const std::string line = trim_line(device_line);
    const std::string given = line.substr(0, line.find_first_of(" \t"));
    if (given.empty()) {
        DriverLoad d;
        d.error = "No driver file named in the DEVICE line";
        return d;
    }
    const std::string path = full_path_upper(m, given);

    auto file = read_file(m, given);
    // A file too big to read is bigger than all of memory.
    if (!file)
        return failure(
            is_file(m, given) ? "Insufficient memory for driver" : "Driver file not found", path);
    auto image = is_mz(*file) ? exe_load_image(*file) : file;
    if (!image) return failure("Error in EXE file", path);
    if (image->size() < devhdr::size) return failure("Not a device driver", path);
    auto tag = find_tag(*file);
    auto interrupt = tag ? find_driver(*tag) : std::nullopt;
    if (tag && !interrupt) return failure("Not a known device driver", path);
    if (line.size() > max_line) return failure("DEVICE line too long", path);

    Memory mem{m.bus()};
    Kernel& kernel = m.kernel();
    const uint32_t need = paragraphs(uint32_t(image->size()));
    const bool at_boot = !kernel.arena_ready();
    uint16_t seg, top = memory_top_seg;
    if (!at_boot) {
        // Programs have run: the driver's memory is a block of the arena.
        if (need > 0xFFFF) return failure("Insufficient memory for driver", path);
        const uint16_t want = uint16_t(std::max<uint32_t>(need, driver_segment_bytes / 16));
        uint16_t got = want;
        seg = kernel.allocate_driver(want);
        if (seg == 0) seg = kernel.allocate_driver(got = uint16_t(need));
        if (seg == 0) return failure("Insufficient memory for driver", path);
        top = uint16_t(seg + got);
    } else {
        const uint16_t used = mem.getw(dos_data_seg, free_seg_word);
        seg = used == 0 ? first_driver_seg : used;
        if (uint32_t(seg) + need > memory_top_seg) {
            return failure("Insufficient memory for driver", path);
        }
    }
    place_image(mem, seg, *image, top);
    build_request(mem, line, command);
    // A driver that is not kept takes its interrupt hooks along (the table as
    // DOS has laid it: the CPU's vectors are set when it first starts).
    kernel.cpu();
    std::vector<uint8_t> vectors(vector_table_bytes);
    for (uint32_t i = 0; i < vector_table_bytes; ++i) vectors[i] = m.bus().read(i);
    auto drop = [&](DriverLoad d) {
        for (uint32_t i = 0; i < vector_table_bytes; ++i) m.bus().write(i, vectors[i]);
        d.loaded = false;
        return d;
    };
    // The room INIT may use: its image, or one segment, whichever is more.
    const uint32_t room = std::max(need, driver_segment_bytes / 16);
    BootInit init(kernel, at_boot, uint16_t(std::min<uint32_t>(seg + room, memory_top_seg)));

    // What stays: the resident part, nothing after a failure; a break address
    // past the memory the driver may have is refused, and the driver goes.
    auto done = [&](Answer a) {
        init.end();
        DriverLoad& d = a.d;
        d.segment = seg;
        const uint32_t paras = paragraphs(d.resident_bytes);
        char where[80];
        std::snprintf(where, sizeof where, "Break address %04X:%04X is past the driver's memory",
                      a.brk_seg, a.brk_off);
        if (!at_boot) {
            if (!kept(d) || paras == 0) {
                kernel.shrink_driver(seg, 0);
                return d;
            }
            if (paras > 0xFFFF || !kernel.shrink_driver(seg, uint16_t(paras))) {
                kernel.shrink_driver(seg, 0);
                return drop(failure(where, path));
            }
        } else if (kept(d) && paras > 0) {
            // The arena begins right above; a program that INIT left running
            // (resident) already holds memory from `init.arena` on.
            const uint32_t limit = init.arena ? init.arena : memory_top_seg - 1u;
            if (seg + paras > limit) return drop(failure(where, path));
            mem.putw(dos_data_seg, free_seg_word, uint16_t(seg + paras));
        }
        if (kept(d) && paras > 0) {
            device_chain::link(m.bus(), seg);
            m.dos().device_chain_changed();
        }
        return d;
    };

    if (!tag) {
        // Real driver code: both routines run on the CPU.
        const uint16_t strategy =
            uint16_t((*image)[devhdr::strategy] | (*image)[devhdr::strategy + 1] << 8);
        const uint16_t entry =
            uint16_t((*image)[devhdr::interrupt] | (*image)[devhdr::interrupt + 1] << 8);
        dos::FILE* out = std_out;
        Program driver(m, path, {path}, {}, std_out);
        if (out == nullptr) out = open_console(m, &driver);
        RunningScope scope(m, driver);
        try {
            kernel.call_driver(seg, strategy, entry, dos_data_seg, request_off, out);
        } catch (const cpu::CpuFault& e) {
            // As DOS goes on with the next line: the driver is not kept.
            init.end();
            if (!at_boot) kernel.shrink_driver(seg, 0);
            return drop(
                failure(std::string("Driver crashed during INIT (") + e.what() + ")", path));
        }
        return done(read_back(mem, seg));
    }

    StrategyCall call;
    call.cs = seg;
    call.ip = uint16_t((*image)[devhdr::strategy] | (*image)[devhdr::strategy + 1] << 8);
    call.es = dos_data_seg;
    call.bx = request_off;
    call.code_end = uint16_t(std::min<size_t>(image->size(), 0xFFFF));
    Answer refused;
    const std::string strategy_error = run_strategy(m.bus(), call);
    if (!strategy_error.empty()) {
        std::string e = strategy_error;
        e[0] = char(std::toupper(static_cast<unsigned char>(e[0])));
        refused.d = failure(e, path);
        return done(refused);
    }

    const std::string interrupt_error = call_interrupt(m, *interrupt, path, seg, std_out);
    if (!interrupt_error.empty()) {
        refused.d = failure(interrupt_error, path);
        return done(refused);
    }

    return done(read_back(mem, seg));
}

// A driver that set the error bit still gets the status line, because `loaded` only says that its
// routines were called.
std::string driver_report(const DriverLoad& d) {
    if (!d.loaded) return d.error;
    char text[96];
    std::snprintf(text, sizeof text, "%-8s  status %04Xh  resident %u bytes", d.name.c_str(),
                  d.status, unsigned(d.resident_bytes));
    return text;
}

}  // namespace pc
