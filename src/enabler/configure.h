// Configuring the accepted socket: the Cirrus extension table written for
// every socket examined, the reset pulse, the register image, the card's
// configuration registers, and the window close at the end of every run.
#pragma once

#include <cstdint>

#include "enabler/run.h"

namespace vxpoint {

// Always through 3E0h/3E1h, whatever /B says, and without asking the
// controller's make: the values are harmless on other controllers.
void CirrusSpecial(Run& r, uint8_t soff);
void configure(Run& r);
void close_window(Run& r);

}  // namespace vxpoint
