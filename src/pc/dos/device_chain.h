// The chain of device drivers, as DOS keeps it in memory: the NUL device's
// header in DOS's data heads it, each header's first dword points at the
// next (FFFFh offset: the end). A driver that stays resident joins it right
// after NUL, so the last one loaded is found first.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Bus;

namespace device_chain {

void init(Bus& bus);                // NUL alone
void link(Bus& bus, uint16_t seg);  // the header at seg:0000 after NUL
// Whether a character device in the chain is named `name` (one path
// component: letter case, an extension and a trailing colon do not count).
bool has(Bus& bus, std::string_view name);

}  // namespace device_chain
}  // namespace pc
