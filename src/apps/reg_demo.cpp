#include "apps/programs.h"

namespace apps {

void register_demo(ImageList* images) {
    (void)images;
}

}  // namespace apps
