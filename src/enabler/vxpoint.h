// The card enabler's logic: one run from the banner to the closing lines, the
// same in program and driver mode.
#pragma once

#include <cstdint>

#include "enabler/platform.h"
#include "enabler/run.h"

namespace vxpoint {

// argv[1] on are the option words; argv[0] is the program's path (unused in
// driver mode). Returns R: RESULT_OK when the socket was configured, else
// RESULT_FAILED.
uint16_t vxpoint(Platform& io, const Build& build, int argc, char** argv, signed char Driver_Flag);

}  // namespace vxpoint
