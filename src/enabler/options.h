// The enabler's command line: the settings file name it starts from, the
// option words and the help text.
#pragma once

#include "enabler/run.h"

namespace vxpoint {

// fname before any /F: VXPOINT.INI in driver mode, else the program's path
// with the extension INI.
void default_fname(Run& r, const char* argv0);
// Reads argv[1] .. argv[argc - 1]; errors are printed and never stop the run.
void read_options(Run& r, int argc, char** argv);
void print_help(Run& r);

}  // namespace vxpoint
