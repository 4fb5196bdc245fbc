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


// --- CD board issue ---
c_nachladen::c_nachladen() {}
c_nachladen::~c_nachladen() {}
void c_nachladen::load() {}  // until it lands: nothing pre-loaded
int cdbord() { return 0; }
void cdboardtest() {}
