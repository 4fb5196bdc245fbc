// UNINST: undoes an installation from the uninstall log in the current
// directory. Always ends with exit status 0.
#pragma once

namespace pc {
class Program;
}

int uninst_main(pc::Program& p);
