#include "apps/programs.h"

namespace apps {

void register_installer(ImageList* images) {
    (void)images;
}

}  // namespace apps
