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
    // Virtual time per block of x86 code run ([cpu] block_ns): a block is a
    // straight run of a few instructions up to a jump, so 50 ns is a CPU of
    // some 50 million instructions a second.
    uint64_t block_ns = 50;
    WindowsSetting windows;
};

Settings read_settings(const Ini& ini);

}  // namespace pc
