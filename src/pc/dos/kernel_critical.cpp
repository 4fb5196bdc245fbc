// The critical error, as DOS raises it: a call that needs the disk of an
// empty drive runs int 24h on the program's stack, with the caller's
// registers saved below its int 21h frame (AX at the top, ES deepest) and the
// int 24h frame to DOS above them. AH tells the handler what failed (disk,
// read or write, the area, which answers are allowed), AL the drive, DI the
// error (02h, not ready), BP:SI the drive's device header. Its AL decides:
// Retry runs the call again, Fail ends it with error 53h, Abort ends the
// program (termination type 2); Ignore is taken as Fail, which it is not
// allowed here. DOS's own handler asks on the console, as COMMAND.COM does.
#include <cctype>
#include <string>

#include "pc/bios/keyboard.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_data.h"
#include "pc/dos/kernel.h"
#include "pc/machine/machine.h"

namespace pc {

using cpu::linear;
using cpu::Regs;

namespace {

constexpr uint16_t int21_stub = 0x21 * cpu::Cpu::stub_stride;  // "int 21h; iret"
constexpr uint16_t int21_return = int21_stub + 2;              // IP in the int 21h service
// "int 24h; int FFh": the program's handler runs between the two.
constexpr uint16_t critical_stub = cpu::Cpu::first_trap + 0x20;

// AH of int 24h.
constexpr uint8_t kWrite = 0x01, kAreaFat = 0x02, kAreaDirectory = 0x04, kAllowFail = 0x08,
                  kAllowRetry = 0x10;
// The handler's answers in AL.
constexpr uint8_t kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3;
constexpr uint16_t kNotReady = 0x02, kFailedOnInt24 = 0x53;

}  // namespace

void Kernel::install_critical(cpu::Cpu& c) {
    const uint8_t call_24[2] = {0xCD, 0x24};
    mem_.write(linear(cpu::Cpu::bios_segment, critical_stub), call_24, 2);
    c.set_trap(critical_stub + 2, [this](Regs& r) { critical_returned(r); });
    c.set_service(0x24, [this](Regs& r) { r.set_al(critical_prompt(r.ah(), r.al())); });
}

// Which drive's disk the call in `r` needs and how it uses it: AH of int 24h,
// or 0 when the call needs no disk that is missing.
uint8_t Kernel::critical_need(const Regs& r, int* drive) {
    Dos& dos = m_.dos();
    auto path_at = [&](uint16_t seg, uint16_t off) {
        return dos.drives().unready(mem_.read_string(seg, off), drive);
    };
    const uint8_t dir_read = kAreaDirectory, dir_write = kAreaDirectory | kWrite;
    switch (r.ah()) {
        case 0x36: {
            const int d = r.dl() == 0 ? dos.current_drive() : r.dl() - 1;
            if (!dos.drive_exists(d) || dos.drives().ready(d)) return 0;
            *drive = d;
            return kAreaFat;
        }
        case 0x3B:
        case 0x3D:
        case 0x4B:
        case 0x4E:
            return path_at(r.ds, r.dx()) ? dir_read : 0;
        case 0x43:
            return path_at(r.ds, r.dx()) ? (r.al() == 0 ? dir_read : dir_write) : 0;
        case 0x39:
        case 0x3A:
        case 0x3C:
        case 0x41:
        case 0x5B:
            return path_at(r.ds, r.dx()) ? dir_write : 0;
        case 0x56:
            return path_at(r.ds, r.dx()) || path_at(r.es, r.di()) ? dir_write : 0;
        default:
            return 0;
    }
}

bool Kernel::critical_check(Regs& r) {
    // Only a call a program made through the vector: a driver at boot has no
    // process to end, and its calls fail as not ready.
    if (procs_.empty() || r.cs != cpu::Cpu::bios_segment || r.ip() != int21_return) return false;
    if (!m_.dos().drives().any_empty()) return false;
    int drive = 0;
    const uint8_t need = critical_need(r, &drive);
    if (need == 0) return false;
    critical_ = Critical{r, uint8_t(need | kAllowFail | kAllowRetry)};
    // The caller's registers below its int 21h frame, as DOS saves them.
    uint16_t sp = r.sp();
    for (uint16_t v : {r.es, r.ds, r.bp(), r.di(), r.si(), r.dx(), r.cx(), r.bx(), r.ax()}) {
        sp = uint16_t(sp - 2);
        mem_.write16(linear(r.ss, sp), v);
    }
    critical_.sp = sp;
    // A block device header for the drive, as DOS's drive tables point to.
    const uint8_t header[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 26};
    mem_.write(linear(dos_data::segment, dos_data::block_device), header, sizeof header);
    r.esp = (r.esp & 0xFFFF0000u) | sp;
    r.set_ah(critical_.flags);
    r.set_al(uint8_t(drive));
    r.set_di(kNotReady);
    r.ebp = (r.ebp & 0xFFFF0000u) | dos_data::segment;
    r.set_si(dos_data::block_device);
    r.eip = critical_stub;
    return true;
}

void Kernel::critical_returned(Regs& r) {
    uint8_t answer = r.al();
    // Back to the call as the program made it, whatever the handler did
    // with the registers.
    Regs call = critical_.call;
    if (answer == kIgnore || answer > kFail) answer = kFail;  // Ignore is not offered
    if (answer == kAbort) {
        call.eip = int21_return;
        terminate(call, 0, 2, 0);
        r = call;
        return;
    }
    if (answer == kRetry) {
        call.eip = int21_stub;  // the disk may be back
        r = call;
        return;
    }
    files_->set_last_error(kFailedOnInt24);
    call.eip = int21_return;
    if (call.ah() == 0x36) {
        call.set_ax(0xFFFF);  // free space says it in AX alone, carry stays
    } else {
        call.fail(kFailedOnInt24);
        const uint32_t flags = linear(call.ss, uint16_t(call.sp() + 4));
        mem_.write16(flags, uint16_t(mem_.read16(flags) | cpu::flag::CARRY));
    }
    r = call;
}

// DOS's own answer: the question on the console, a key read until it is one
// of the answers offered.
uint8_t Kernel::critical_prompt(uint8_t flags, uint8_t drive) {
    const std::string what = std::string("\r\nNot ready ") +
                             (flags & kWrite ? "writing" : "reading") + " drive " +
                             char('A' + drive) + "\r\nAbort, Retry, Fail?";
    m_.console_output(what.data(), what.size());
    while (true) {
        const char c = char(std::toupper(m_.keyboard().wait() & 0xFF));
        uint8_t answer;
        if (c == 'A') {
            answer = kAbort;
        } else if (c == 'R' && (flags & kAllowRetry)) {
            answer = kRetry;
        } else if (c == 'F' && (flags & kAllowFail)) {
            answer = kFail;
        } else {
            continue;
        }
        const std::string echo = std::string(1, c) + "\r\n";
        m_.console_output(echo.data(), echo.size());
        return answer;
    }
}

}  // namespace pc
