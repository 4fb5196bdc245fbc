/*
 * Gives the loader its programs through three entry points: a registration guarded to run once, a
 * pass that collects images and registers again whatever that guard says, and a set of stub
 * executables.
 */
#include "apps/programs.h"

#include "pc/dos/program.h"

namespace apps {

namespace {
// Registration fills the loader's table; images are only collected when asked.
void register_everything(ImageList* images) {
    register_platform(images);
    register_enabler(images);
    register_installer(images);
    register_uninstaller(images);
    register_demo(images);
}
}  // namespace

void register_all() {
    static bool done = false;
    if (done) return;
    done = true;
    register_everything(nullptr);
}

ImageList all_images() {
    ImageList images;
    register_everything(&images);
    return images;
}

ImageList host_build_images() {
    register_all();
    ImageList images;
    // These tags must match the names that register_installer and register_uninstaller use.
    for (const char* name : {"VXINST", "UNINST"})
        images.push_back({std::string(name) + ".EXE", pc::make_exe(name, pc::exit_stub())});
    return images;
}

}  // namespace apps
