// Placeholders for steps whose modules have not landed yet, so that the main
// sequence runs end to end meanwhile. The owner deletes this file when its
// modules define the functions; none of it may remain in a release.
#include <cstdint>

#include "hardware/tnach.h"
#include "installer/ende.h"
#include "installer/message.h"
#include "installer/windows.h"
#include "pc/api.h"
#include "selection/features.h"
#include "startup/change.h"


// --- start-up files issue ---
int chg_startup(int16_t*) { return 0; }  // until it lands: nothing to change
int chg_cfg(int16_t*, int, char**, char) { return 0; }

