/*
 * Takes one run of the PC from its start-up options to a caught ending. The options are checked
 * and applied first, so a bad one throws before the front-end is attached. An inner block then
 * attaches the front-end and the trace, runs the boot, the prompt or the command line, and turns
 * the four exceptions it catches into a status, a message and the last screen's cells. Any other
 * exception passes to the caller, with both still detached on the way.
 */
#include "pc/front/session.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "pc/bios/bios_services.h"
#include "pc/bios/clock.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/screen.h"
#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"
#include "pc/dos/boot.h"
#include "pc/dos/dos.h"
#include "pc/dos/shell.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// "C:\VX", "c:", "A:\": the drive becomes current, the directory its current one.
void change_to(Machine& m, const std::string& cd) {
    bool has_drive = cd.size() >= 2 && std::isalpha(uint8_t(cd[0])) && cd[1] == ':';
    if (!has_drive) throw std::invalid_argument("--cd " + cd + ": expected a drive, as in C:\\VX");
    int drive = std::toupper(uint8_t(cd[0])) - 'A';
    Dos& dos = m.dos();
    if (!dos.drive_exists(drive))
        throw std::invalid_argument("--cd " + cd + ": the machine has no drive " + cd.substr(0, 2));
    // A bare "C:" becomes "C:\", so it means the root directory.
    std::string dir = cd.size() > 2 ? cd : cd + "\\";
    if (!dos.is_directory(dir) || dos.chdir(dir) != 0)
        throw std::invalid_argument("--cd " + cd + ": no such directory");
    // Switched last, so a bad directory leaves the current drive as it was.
    dos.set_current_drive(drive);
}

// Detaches the front-end and the trace however the run ends.
class Attached {
  public:
    Attached(Machine& m, Frontend& f, std::ostream* trace) : m_(m) {
        m.set_frontend(&f);
        m.bus().set_trace(trace);
    }
    // The machine belongs to the caller and can outlive the run, while the trace stream is a local
    // of run_session, so neither pointer may stay behind.
    ~Attached() {
        m_.set_frontend(nullptr);
        m_.bus().set_trace(nullptr);
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

  private:
    Machine& m_;
};

bool blank(const std::string& s) {
    for (char c : s)
        if (!std::isspace(uint8_t(c))) return false;
    return true;
}

}  // namespace

SessionEnd run_session(Machine& m, Frontend& f, const std::string& command_line,
                       const RunOptions& opt) {
    for (const auto& nv : opt.set) {
        size_t eq = nv.find('=');
        // "=X" is refused for its empty name, but "NAME=" passes with an empty value.
        if (eq == std::string::npos || eq == 0)
            throw std::invalid_argument("--set " + nv + ": expected NAME=value");
        m.add_environment(nv);
    }
    if (!opt.cd.empty()) change_to(m, opt.cd);
    if (opt.realtime) m.clock().set_realtime(true);
    // The clock's limit is a point in time, not a duration: at 2 s, a limit of 1.5 s ends the run
    // at 3.5 s.
    if (opt.time_limit_s > 0)
        m.clock().set_limit_ns(m.clock().now_ns() + uint64_t(opt.time_limit_s * 1e9));
    std::ofstream trace;
    if (!opt.trace_path.empty()) {
        trace.open(opt.trace_path, std::ios::binary | std::ios::trunc);
        if (!trace) throw std::invalid_argument("--trace " + opt.trace_path + ": cannot write it");
    }

    SessionEnd end;
    {
        Attached attached(m, f, trace.is_open() ? &trace : nullptr);
        try {
            if (opt.boot) {
                end.status = boot(m);
                // Keys left after AUTOEXEC.BAT are typed at the prompt.
                if (opt.prompt_after_boot && f.keys_left()) end.status = dos_prompt(m);
            } else if (blank(command_line)) {
                end.status = dos_prompt(m);
            } else {
                end.status = run_command(m, command_line);
            }
            f.present();
            end.cells = m.screen().snapshot();
        } catch (const cpu::CpuFault& e) {
            end.status = cpu_fault_status;
            end.fault = e.what();
            end.cells = m.screen().snapshot();
        } catch (const BootstrapRequest& e) {
            end.status = cpu_fault_status;
            end.fault = e.what();
            end.cells = m.screen().snapshot();
        } catch (const TimeLimitReached& e) {
            // Same status as a fault; callers tell them apart by which string is filled.
            end.status = cpu_fault_status;
            end.time_limit = e.what();
            end.cells = m.screen().snapshot();
        } catch (const KeysExhausted& e) {
            end.status = keys_exhausted_status;
            end.keys_exhausted = true;
            // The exception brings its own cells; no snapshot is taken here.
            end.cells = e.cells();
        }
    }
    return end;
}

}  // namespace pc
