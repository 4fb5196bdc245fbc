// One run of the virtual PC behind a front-end: the start-up options applied,
// the command line (or the boot, or the DOS prompt) run, the end caught.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/front/headless.h"

namespace pc {

class Frontend;
class Machine;

struct SessionEnd {
    int status = 0;
    bool keys_exhausted = false;
    std::string fault;           // the CPU fault that ended the run, if any
    std::string time_limit;      // the time limit ended the run: where the CPU was
    std::vector<uint8_t> cells;  // the last screen
};

// Applies opt.set, opt.cd and opt.trace_path, shows the machine through `f`
// for the run, and runs `command_line` (opt.boot: the boot sequence; a blank
// line: the DOS prompt). Running out of keys ends it with status 125, a CPU
// fault with status 124 and its message in `fault`. A bad
// --cd or an unwritable trace file throws std::invalid_argument.
SessionEnd run_session(Machine& m, Frontend& f, const std::string& command_line,
                       const RunOptions& opt);

constexpr int keys_exhausted_status = 125;
// A program crashed the CPU (or restarted the PC through int 19h), or the
// time limit ran out.
constexpr int cpu_fault_status = 124;

}  // namespace pc
