// Placeholder until the socket controller lands; its owner deletes this file.
#include "pc/devices/device.h"

namespace pc {
void install_pcic(Machine&, DeviceList&) {}
}  // namespace pc
