// The enabler on the virtual PC: its platform is the layer's ports, memory,
// DOS standard output, keyboard, clock and files.
#pragma once

#include <cstdint>
#include <vector>

#include "enabler/run.h"
#include "pc/dos/program.h"

namespace vxpoint {

// Program mode: argv from the loader, the exit code is the low byte of R.
int program_main(pc::Program& p, const Build& build);
// Driver mode: the registered interrupt routine.
void driver_main(pc::Program& p, uint16_t image_seg, const Build& build);
// VXPOINT.EXE / VXPOINT2.EXE as the build writes them.
std::vector<uint8_t> exe_bytes(const char* tag);

}  // namespace vxpoint
