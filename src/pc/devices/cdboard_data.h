// What the CD board itself holds: the status bytes of its identification
// answer, the command protocol, and the configuration images its logic device
// accepts. This is the board's own copy; the kit keeps its own, so that a
// wrong table or image on the kit's side shows as a board that stays silent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::cdboard_data {

// Commands: the prefix byte on the data lines, then the command byte, which
// the rising AUTOFEED edge latches while SELECT IN is set.
constexpr uint8_t COMMAND_PREFIX = 0xE7;
constexpr uint8_t COMMAND_IDENTIFY = 0x20;
constexpr uint8_t COMMAND_HANDSHAKE = 0x10;

// The identification answer: one status byte per AUTOFEED edge after the
// identify command.
constexpr int ANSWER_LENGTH = 126;
extern const uint8_t ANSWER[ANSWER_LENGTH];

// Configuration stream after INIT: one start bit (1), the image least
// significant bit first, then start-up clocks (1 each).
constexpr size_t IMAGE_BYTES = 1853;
constexpr size_t START_BITS = 1;
constexpr size_t STARTUP_CLOCKS = 3;
extern const uint8_t IMAGE_AUTOFEED[IMAGE_BYTES];  // image 1
extern const uint8_t IMAGE_STROBE[IMAGE_BYTES];    // image 2

}  // namespace pc::cdboard_data
