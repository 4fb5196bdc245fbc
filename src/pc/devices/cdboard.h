// The CD board on a printer port, in its three kinds: the identification
// board answers the identification sequence by itself; the two logic boards
// carry a programmable logic device that must first be sent its configuration
// image, bit for bit, on its clock line (AUTOFEED or STROBE) before it answers
// the handshake. The board sees only data written, control written, status read.
//
// Its logic takes a level only when it has been written HOLD_WRITES times in a
// row: shorter pulses are too short for it, which is why the kit repeats every
// port access.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/devices/lpt.h"

namespace pc {

class CdBoard : public LptPeer {
  public:
    enum class Kind {
        identification,
        logic_autofeed,  // configured by image 1, clocked on AUTOFEED
        logic_strobe,    // configured by image 2, clocked on STROBE
    };
    static constexpr int HOLD_WRITES = 4;

    explicit CdBoard(Kind kind) : kind_(kind) {}

    void data_written(uint8_t value) override;
    void control_written(uint8_t value) override;
    uint8_t status_read() override;

    Kind kind() const { return kind_; }
    // A logic board whose logic device holds a whole, correct image.
    bool configured() const { return config_ == Config::configured; }

  private:
    enum class Config { receiving, failed, configured };

    // A register as the board's logic sees it: the level it has taken, and the
    // run of equal writes that may make a new level.
    struct Level {
        uint8_t taken;
        uint8_t written;
        int run = HOLD_WRITES;
        // True when this write makes a new level.
        bool write(uint8_t value);
    };

    bool is_logic() const { return kind_ != Kind::identification; }
    void control_changed(uint8_t old, uint8_t now);
    void command(uint8_t code);
    void reset();
    void clock_bit(int bit);
    int expected_bit(size_t position) const;

    Kind kind_;
    Level data_{0, 0};
    uint8_t data_before_ = 0;  // the data level before the present one
    Level control_{lpt::CONTROL_POWER_ON, lpt::CONTROL_POWER_ON};
    // Identification answer: -1 before the first AUTOFEED edge after the
    // identify command, then the index of the entry shown; answering_ false
    // when no answer runs.
    bool answering_ = false;
    int answer_at_ = -1;
    // Logic device.
    Config config_ = Config::receiving;
    size_t position_ = 0;  // bits of the configuration stream taken so far
    bool handshake_ = false;
};

}  // namespace pc
