// The CD board drivers of the demo distribution: KBOARD.SYS for the board
// that answers the identification sequence, GBOARD.SYS for the logic board
// configured by the first image.
#pragma once

#include "apps/programs.h"

namespace apps {
void register_board_drivers(ImageList* images);
}
