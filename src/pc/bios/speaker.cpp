/*
 * Logs each tone change with the clock's time, repeats included.
 */
#include "pc/bios/speaker.h"

#include "pc/bios/clock.h"

namespace pc {

void Speaker::sound(unsigned hz) {
    hz_ = hz;
    record_.emplace_back(clock_.now_ms(), hz);
}

}  // namespace pc
