#include "pc/devices/printer.h"

namespace pc {

using namespace lpt;

void Printer::control_written(uint8_t value) {
    const uint8_t rising = value & ~control_;
    const uint8_t falling = control_ & ~value;
    control_ = value;
    if (falling & CONTROL_INIT) ++resets_;
    // The byte on the data lines is taken at the leading edge of the pulse.
    if ((rising & CONTROL_STROBE) && (value & CONTROL_INIT)) received_.push_back(data_);
}

}  // namespace pc
