// The machine file's settings of the BIOS side: video adapter, loop cost and
// the answers of the Windows checks, read and checked once when the machine is
// built (a bad value is an IniError with its line).
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine/ini.h"

namespace pc {

enum class Adapter { vga, ega, mono };

struct WindowsSetting {
    enum class Running { none, real, standard, enhanced, win386 } running = Running::none;
    uint8_t major = 0, minor = 0;  // enhanced mode's version
    // Raw answers that replace the computed ones.
    std::optional<uint16_t> ax1600, ax4680, cx1605;
};

struct Settings {
    Adapter adapter = Adapter::vga;
    bool mono = false;
    uint64_t loop_ns = 100;
    // How much faster than the wall clock virtual time runs while x86 code
    // runs ([cpu] time_scale): a 2-second poll of the tick count costs 1/20 s.
    uint64_t cpu_time_scale = 20;
    WindowsSetting windows;
};

Settings read_settings(const Ini& ini);

}  // namespace pc
