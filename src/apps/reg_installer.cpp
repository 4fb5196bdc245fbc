#include "apps/programs.h"
#include "installer/vxinst.h"
#include "pc/dos/program.h"

namespace apps {

// The host build of the installer, for tests that start it by tag; the demo
// disks carry the 32-bit DOS build (build/dos32/VXINST.EXE) instead.
void register_installer(ImageList*) { pc::register_program("VXINST", vxinst_main); }

}  // namespace apps
