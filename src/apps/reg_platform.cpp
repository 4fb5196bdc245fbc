#include "apps/programs.h"

namespace apps {

void register_platform(ImageList* images) {
    (void)images;
}

}  // namespace apps
