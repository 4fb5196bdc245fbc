// What the test driver saw in its last INIT call, and what it answers.
#pragma once

#include <cstdint>
#include <string>

namespace shell_test {

struct DriverSeen {
    int calls = 0;
    uint8_t command = 0xFF;
    uint8_t length = 0;
    uint16_t image_seg = 0;
    std::string text;  // the bytes the request's far pointer names, up to NUL
    std::string path;  // the driver program's path
    // The answer: status word and the break address offset from the image start.
    uint16_t status = 0x0100;
    uint16_t break_off = 0;
};

DriverSeen& driver_seen();

}  // namespace shell_test
