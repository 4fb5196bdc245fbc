// The software interrupt services the kit calls: 2Fh (the Windows checks,
// answered from the machine file), 21h functions 30h and 36h, 10h (video).
#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

namespace pc {

class Machine;

void software_interrupt(Machine& m, int n, hw::Regs& r);

// The version numbers of a machine's DOS version text: "MS-DOS Version 6.22"
// -> 6, 22; without a number in the text, 6.22.
void dos_version_numbers(const std::string& text, uint8_t* major, uint8_t* minor);

}  // namespace pc
