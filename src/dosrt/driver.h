// A device driver's side of the run time: the request DOS hands to the
// interrupt routine, and the INIT request's fields.
#pragma once

#include "dosrt/dos.h"

namespace dosrt {

// DOS's request header at seg:off.
struct Request {
    uint16_t seg, off;

    uint8_t command() const { return peekb(seg, uint16_t(off + 2)); }
    void set_status(uint16_t s) const { pokew(seg, uint16_t(off + 3), s); }
    // INIT: the break address (the first byte DOS may take back).
    void set_break(uint16_t bseg, uint16_t boff) const {
        pokew(seg, uint16_t(off + 0x0E), boff);
        pokew(seg, uint16_t(off + 0x10), bseg);
    }
    // INIT: the far pointer to the DEVICE= line's text after the equals sign.
    uint16_t args_off() const { return peekw(seg, uint16_t(off + 0x12)); }
    uint16_t args_seg() const { return peekw(seg, uint16_t(off + 0x14)); }
};

constexpr uint16_t STATUS_DONE = 0x0100;
constexpr uint16_t STATUS_ERROR = 0x8000;
constexpr uint16_t STATUS_UNKNOWN_COMMAND = 0x8003;

// Copies the DEVICE= text (up to CR, LF or NUL) into buf; returns its length.
int init_text(const Request& rq, char* buf, int n);
// The words of that text after the driver's path, split at blanks and tabs.
int init_words(const Request& rq, char* store, int store_size, char** words, int max_words);

// The end of the driver's image in memory, stack included (the break address of
// a driver that stays resident).
uint16_t image_end();

}  // namespace dosrt

// Defined by each driver: serves one request and returns its status (the done
// bit is added by the run time). The driver's data is zeroed before the first.
uint16_t driver_request(const dosrt::Request& rq);
