// Turning the bytes a terminal sends into BIOS key codes: xterm and Linux
// console sequences for the cursor, editing and function keys, UTF-8 text,
// Esc followed by a digit as F1..F10, Ctrl-D as the disk key, Ctrl-E as the
// disc key.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

struct TermKey {
    enum Kind {
        none,        // bytes consumed that give no key (an unknown sequence)
        key,         // `code` holds the BIOS code
        next_disk,   // Ctrl-D: the next disk of drive A:
        next_disc,   // Ctrl-E: the next disc of the CD-ROM drive (then none, then the first)
        incomplete,  // the bytes may be the start of a longer sequence: wait for more
    } kind = none;
    uint16_t code = 0;
};

// Decodes the key at the start of `in` and removes its bytes. With
// `timed_out` (no more bytes came within the short wait) a lone Esc is Esc.
TermKey decode_terminal_key(std::string& in, bool timed_out);

}  // namespace pc
