#include "apps/programs.h"
#include "pc/dos/program.h"
#include "uninstaller/uninst.h"

namespace apps {

void register_uninstaller(ImageList* images) {
    pc::register_program("UNINST", uninst_main);
    // The load image is a plain DOS exit; the tag makes the loader run the
    // registered program.
    if (images) images->push_back({"UNINST.EXE", pc::make_exe("UNINST", pc::exit_stub())});
}

}  // namespace apps
