// The few 8086 instructions a driver's strategy routine is made of: storing
// ES:BX (the request header address) in the driver's own segment and returning.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

class Bus;

struct StrategyCall {
    uint16_t cs = 0, ip = 0;  // the routine's address
    uint16_t es = 0, bx = 0;  // the request header address
    uint16_t code_end = 0;    // the routine must return before this offset
};

// Executes the routine; returns an empty string, or why it could not be run.
std::string run_strategy(Bus& bus, const StrategyCall& call);

}  // namespace pc
