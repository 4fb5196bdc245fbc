// The settings file and the register image: the built-in defaults, the ten
// labels and S_BYTE00-S_BYTE3F, the parser's messages, and /P.
#pragma once

#include <cstdint>

#include "enabler/run.h"

namespace vxpoint {

constexpr int LABELS = 10;
extern const char* const strgs[LABELS];

// The hexadecimal number at the start of the text (0 when it starts with
// anything else); only the last four digits of a longer number count.
uint16_t getHex(const char* p);

// Builds allregs (and coregs) from the defaults, the settings file fname and
// /P. A file that cannot be opened is reported and fname becomes "defaults".
void read_settings(Run& r);

}  // namespace vxpoint
