/*
 * Hands one image list, null or not, to both demo registration functions.
 */
#include "apps/board_drivers.h"
#include "apps/demo_programs.h"
#include "apps/programs.h"

namespace apps {

void register_demo(ImageList* images) {
    register_demo_programs(images);
    register_board_drivers(images);
}

}  // namespace apps
