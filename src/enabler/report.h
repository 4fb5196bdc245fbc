// The /I report: the card's configuration registers, the socket's 64
// registers, and what the card type, I/O windows, interrupt and memory window
// 0 read as. Everything is read back from the hardware.
#pragma once

#include "enabler/run.h"

namespace vxpoint {

void report(Run& r);

}  // namespace vxpoint
