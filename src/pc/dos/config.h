// Reading CONFIG.SYS for the drivers to load at boot.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The text after "=" of each DEVICE= and DEVICEHIGH= line that DOS would
// process, in order (any case, blanks around "=" allowed, DEVICEHIGH's own
// switches dropped). With a start-up menu ([MENU] block): the lines before the
// first block, every [COMMON] block, and the block of the default menu item
// (MENUDEFAULT, else the first MENUITEM); without one, every line.
std::vector<std::string> config_device_lines(const std::string& config_text);

}  // namespace pc
