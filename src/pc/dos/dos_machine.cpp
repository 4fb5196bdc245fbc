// The DOS of a machine: console output goes to the machine's screen, the
// printer devices to the printer ports the BIOS lists.
#include "pc/bus/bus.h"
#include "pc/devices/lpt.h"
#include "pc/dos/device_chain.h"
#include "pc/dos/dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// The port base the BIOS lists for printer `n`, or 0 for none.
uint16_t bios_printer_base(Bus& bus, int n) {
    if (n < 0 || n >= lpt::BIOS_LIST_WORDS) return 0;
    const uint32_t at =
        Bus::physical(lpt::BIOS_LIST_SEGMENT, uint16_t(lpt::BIOS_LIST_OFFSET + 2 * n));
    const uint8_t* ram = bus.ram();
    return uint16_t(ram[at] | ram[at + 1] << 8);
}

}  // namespace

Dos::Dos(Machine& m)
    : Dos(m.ini(), [&m](const char* data, size_t n) {
          m.console_output(data, n);
          return true;
      }) {
    drives_.set_device_chain(
        [&m](std::string_view name) { return device_chain::has(m.bus(), name); });
    printer_ = [&m](int n) -> dos::FILE::Sink {
        const uint16_t base = bios_printer_base(m.bus(), n);
        if (base == 0) return nullptr;  // no such port: the bytes are swallowed
        // Each byte as the BIOS prints it: on the data lines, then a STROBE pulse.
        return [&m, base](const char* data, size_t len) {
            Bus& bus = m.bus();
            for (size_t i = 0; i < len; ++i) {
                bus.out(uint16_t(base + lpt::DATA), uint8_t(data[i]));
                bus.out(uint16_t(base + lpt::CONTROL), lpt::CONTROL_POWER_ON | lpt::CONTROL_STROBE);
                bus.out(uint16_t(base + lpt::CONTROL), lpt::CONTROL_POWER_ON);
            }
            return true;
        };
    };
}

}  // namespace pc
