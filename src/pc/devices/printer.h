// A printer on a printer port: it takes a byte on every STROBE pulse, starts
// afresh on INIT, and never answers anything but its idle status.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/devices/lpt.h"

namespace pc {

class Printer : public LptPeer {
  public:
    // Online, paper in, no error, not busy.
    static constexpr uint8_t IDLE_STATUS =
        lpt::STATUS_BUSY | lpt::STATUS_ACK | lpt::STATUS_SELECT | lpt::STATUS_ERROR;

    void data_written(uint8_t value) override { data_ = value; }
    void control_written(uint8_t value) override;
    uint8_t status_read() override { return IDLE_STATUS; }

    // Every byte strobed in, in order, and how often INIT reset the printer.
    const std::vector<uint8_t>& received() const { return received_; }
    int resets() const { return resets_; }

  private:
    uint8_t data_ = 0;
    uint8_t control_ = lpt::CONTROL_POWER_ON;
    std::vector<uint8_t> received_;
    int resets_ = 0;
};

}  // namespace pc
