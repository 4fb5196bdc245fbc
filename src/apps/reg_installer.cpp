#include "apps/programs.h"
#include "installer/vxinst.h"
#include "pc/dos/program.h"

namespace apps {

void register_installer(ImageList* images) {
    pc::register_program("VXINST", vxinst_main);
    if (!images) return;
    // A real-mode stub (mov ax, 4C00h; int 21h) around the tag that names the program.
    images->push_back({"VXINST.EXE", pc::make_exe("VXINST", {0xB8, 0x00, 0x4C, 0xCD, 0x21})});
}

}  // namespace apps
