// The installer's main sequence, and the check of the script's [VXONLY] line.
#pragma once

#include "pc/dos/program.h"

int vxinst_main(pc::Program& p);

// Returns when the installer may run: the script does not demand to be started by
// another program, or `argument` is "/yes". Otherwise shows the refusal and ends.
void alleinstarten(const char* argument);
