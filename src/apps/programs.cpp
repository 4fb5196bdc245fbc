#include "apps/programs.h"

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

}  // namespace apps
