#include "apps/programs.h"

namespace apps {

void register_enabler(ImageList* images) {
    (void)images;
}

}  // namespace apps
