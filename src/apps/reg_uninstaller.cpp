#include "apps/programs.h"
#include "pc/dos/program.h"
#include "uninstaller/uninst.h"

namespace apps {

// The host build of the uninstaller, for tests that start it by tag; the demo
// disks carry the 32-bit DOS build (build/dos32/UNINST.EXE) instead.
void register_uninstaller(ImageList*) { pc::register_program("UNINST", uninst_main); }

}  // namespace apps
