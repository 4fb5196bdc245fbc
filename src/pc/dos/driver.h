// Loading a device driver the way DOS does at a DEVICE= line: the image goes to
// free memory, the strategy routine gets the request header, the interrupt
// routine serves it, and status and break address are read back.
#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

namespace pc {

class Machine;

struct DriverLoad {
    bool loaded = false;          // strategy and interrupt routine were called
    std::string name;             // the 8 characters of the device header
    uint16_t status = 0;          // request status word
    uint32_t resident_bytes = 0;  // break address minus the image start, 0 or more
    std::string error;            // why it was not loaded, as the user reads it
    uint16_t segment = 0;         // where its image was placed
};

// `device_line` is the text after "DEVICE=": the driver path, then its options.
// The driver's output goes to `std_out` (the console when null). `command` is the
// request's command code (0 = INIT).
DriverLoad load_driver(Machine& m, const std::string& device_line, dos::FILE* std_out,
                       uint8_t command = 0);

// One line for the user: "VXPCCARD  status 0100h  resident 0 bytes", or the error.
std::string driver_report(const DriverLoad& d);

}  // namespace pc
