// The BIOS services a program calls on the CPU: int 10h video, 16h keyboard,
// 1Ah clock, 11h equipment, 12h memory size, 15h (88h extended memory, 86h
// wait), 17h printer, 19h bootstrap, and the timer tick of vector 08h.
#pragma once

#include <stdexcept>

namespace pc {

class Machine;
namespace cpu {
class Cpu;
}

// int 19h: the program asked for a restart; the run ends.
class BootstrapRequest : public std::runtime_error {
  public:
    BootstrapRequest() : std::runtime_error("the program restarted the PC (int 19h)") {}
};

void install_bios_services(Machine& m, cpu::Cpu& c);

}  // namespace pc
