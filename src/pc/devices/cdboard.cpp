/*
 * Follows the levels on the printer port's lines and turns them into board events. Each write
 * first passes a Level filter. A new data level is merely remembered, while a new control level
 * sets off a reset, a command, a configuration bit or a step of the answer. Data must therefore be
 * held long enough to be taken before the control edge that uses it. status_read() changes nothing
 * and shows the state those edges left.
 */
#include "pc/devices/cdboard.h"

#include "pc/devices/cdboard_data.h"

namespace pc {

using namespace lpt;
using namespace cdboard_data;

namespace {
constexpr size_t IMAGE_BITS = IMAGE_BYTES * 8;
constexpr size_t STREAM_BITS = START_BITS + IMAGE_BITS + STARTUP_CLOCKS;
}  // namespace

// Fires on the fourth equal write and not again on the fifth, since run must equal HOLD_WRITES
// exactly. With taken at 0, the writes 5, 5, 0, 5, 5, 5, 5 return true on the last one.
bool CdBoard::Level::write(uint8_t value) {
    run = value == written ? run + 1 : 1;
    written = value;
    if (run != HOLD_WRITES || value == taken) return false;
    taken = value;
    return true;
}

void CdBoard::data_written(uint8_t value) {
    const uint8_t before = data_.taken;
    if (data_.write(value)) data_before_ = before;
}

void CdBoard::control_written(uint8_t value) {
    const uint8_t before = control_.taken;
    if (control_.write(value)) control_changed(before, control_.taken);
}

uint8_t CdBoard::status_read() {
    if (answering_ && answer_at_ >= 0) return ANSWER[answer_at_];
    if (handshake_) {
        // The handshake: ERROR follows STROBE.
        uint8_t s = STATUS_OPEN & ~STATUS_ERROR;
        return (control_.taken & CONTROL_STROBE) ? uint8_t(s | STATUS_ERROR) : s;
    }
    return STATUS_OPEN;
}

void CdBoard::control_changed(uint8_t old, uint8_t now) {
    if (!(now & CONTROL_INIT)) {
        reset();  // held in reset while INIT is active
        return;
    }
    const uint8_t rising = now & ~old;
    const uint8_t edges = now ^ old;
    if ((rising & CONTROL_AUTOFEED) && (now & CONTROL_SELECT_IN)) {
        if (data_before_ == COMMAND_PREFIX) command(data_.taken);
        return;
    }
    if (is_logic()) {
        const uint8_t clock = kind_ == Kind::logic_autofeed ? CONTROL_AUTOFEED : CONTROL_STROBE;
        if (rising & clock) clock_bit(data_.taken & 1);
        return;
    }
    // Both edges step the answer: the first moves -1 to entry 0, and the 127th ends it, after
    // which the status reads STATUS_OPEN.
    if (answering_ && (edges & CONTROL_AUTOFEED) && !(now & CONTROL_SELECT_IN)) {
        if (++answer_at_ >= ANSWER_LENGTH) answering_ = false;
    }
}

void CdBoard::command(uint8_t code) {
    answering_ = false;
    handshake_ = false;
    if (is_logic()) {
        // An unconfigured logic device has no command decoder yet.
        if (configured() && code == COMMAND_HANDSHAKE) handshake_ = true;
        return;
    }
    if (code == COMMAND_IDENTIFY) {
        answering_ = true;
        answer_at_ = -1;
    }
}

void CdBoard::reset() {
    answering_ = false;
    handshake_ = false;
    config_ = Config::receiving;
    position_ = 0;
}

int CdBoard::expected_bit(size_t position) const {
    if (position < START_BITS || position >= START_BITS + IMAGE_BITS) return 1;
    // Position 9 gives bit 8, which is the lowest bit of image byte 1.
    const size_t bit = position - START_BITS;
    const uint8_t* image = kind_ == Kind::logic_autofeed ? IMAGE_AUTOFEED : IMAGE_STROBE;
    return (image[bit / 8] >> (bit % 8)) & 1;
}

void CdBoard::clock_bit(int bit) {
    // A wrong bit spoils the whole configuration until the next INIT.
    if (config_ != Config::receiving) return;
    if (bit != expected_bit(position_)) {
        config_ = Config::failed;
        return;
    }
    if (++position_ == STREAM_BITS) config_ = Config::configured;
}

}  // namespace pc
