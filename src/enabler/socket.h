// Controller access through the index/data pair, the power-up of both sockets,
// the socket search with the CIS walk and the card identification, and the
// putting back of a socket whose card is not taken.
#pragma once

#include <cstdint>

#include "enabler/run.h"

namespace vxpoint {

// Register r of the socket at offset soff (00h A, 40h B) through saddr.
uint8_t reg_read(Run& r, uint16_t soff, uint8_t reg);
void reg_write(Run& r, uint16_t soff, uint8_t reg, uint8_t value);
// The same for the current socket.
inline uint8_t rd(Run& r, uint8_t reg) { return reg_read(r, r.soff, reg); }
inline void wr(Run& r, uint8_t reg, uint8_t value) { reg_write(r, r.soff, reg, value); }

void power_up(Run& r);
// Leaves end 0 with socket/soff naming the socket to configure, or sets end.
void find_card(Run& r);

}  // namespace vxpoint
