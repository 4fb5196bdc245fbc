#include "apps/programs.h"
#include "installer/vxinst.h"
#include "pc/dos/program.h"

namespace apps {

void register_installer(ImageList* images) {
    pc::register_program("VXINST", vxinst_main);
    if (!images) return;
    // A real-mode exit stub around the tag that names the program.
    images->push_back({"VXINST.EXE", pc::make_exe("VXINST", pc::exit_stub())});
}

}  // namespace apps
