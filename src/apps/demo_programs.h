// Stand-ins of the demo PC: the card drive's CD-ROM driver, MSCDEX.EXE, WIN.COM.
#pragma once

#include "apps/programs.h"

namespace apps {
void register_demo_programs(ImageList* images);
}
