// Placeholder until the printer ports land; their owner deletes this file.
#include "pc/devices/device.h"

namespace pc {
void install_lpt(Machine&, DeviceList&) {}
}  // namespace pc
