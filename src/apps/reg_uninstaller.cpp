#include "apps/programs.h"

namespace apps {

void register_uninstaller(ImageList* images) {
    (void)images;
}

}  // namespace apps
