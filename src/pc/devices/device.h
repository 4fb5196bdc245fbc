// Devices of the virtual PC. Each one is built from its section of the machine
// file and talks to programs only through the bus.
#pragma once

#include <memory>
#include <vector>

namespace pc {

class Machine;

class Device {
  public:
    virtual ~Device() = default;
};

using DeviceList = std::vector<std::unique_ptr<Device>>;

// The socket controller with its cards ([pcic], [socket A], [socket B]).
void install_pcic(Machine& m, DeviceList& out);
// Printer ports, printers and CD boards ([lpt]); also fills the BIOS port list.
void install_lpt(Machine& m, DeviceList& out);

}  // namespace pc
