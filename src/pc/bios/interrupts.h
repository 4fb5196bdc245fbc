// The software interrupt services the kit calls: 2Fh (the Windows checks,
// answered from the machine file), 21h functions 30h and 36h, 10h (video).
#pragma once

#include "pc/api.h"

namespace pc {

class Machine;

void software_interrupt(Machine& m, int n, hw::Regs& r);

}  // namespace pc
