/*
 * Reads and writes BIOS data area fields straight in the bus's RAM. Wider accessors are built from
 * the byte ones, low byte first, so the layout holds whatever the host's byte order. init sets the
 * start-up values through the same setters.
 */
#include "pc/bios/bda.h"

#include "pc/bus/bus.h"

namespace pc::bda {

namespace {
uint8_t* at(Bus& bus, uint16_t off) { return bus.ram() + Bus::physical(segment, off); }
}  // namespace

uint8_t get8(Bus& bus, uint16_t off) { return *at(bus, off); }
uint16_t get16(Bus& bus, uint16_t off) {
    return uint16_t(get8(bus, off) | get8(bus, off + 1) << 8);
}
uint32_t get32(Bus& bus, uint16_t off) {
    // The cast comes before the shift because a promoted int could overflow into its sign bit.
    return get16(bus, off) | uint32_t(get16(bus, off + 2)) << 16;
}
void set8(Bus& bus, uint16_t off, uint8_t v) { *at(bus, off) = v; }
void set16(Bus& bus, uint16_t off, uint16_t v) {
    set8(bus, off, uint8_t(v));
    set8(bus, off + 1, uint8_t(v >> 8));
}
void set32(Bus& bus, uint16_t off, uint32_t v) {
    set16(bus, off, uint16_t(v));
    set16(bus, off + 2, uint16_t(v >> 16));
}

void init(Bus& bus, bool mono) {
    for (int i = 0; i < 3; ++i) set16(bus, uint16_t(printer_ports + 2 * i), 0);
    // Equipment: video bits 4-5 are 11b for mono, 10b for 80-column colour.
    set16(bus, equipment, mono ? 0x0030 : 0x0020);
    set8(bus, shift_flags, 0);
    // Equal head and tail mean an empty ring; its 32 bytes hold 16 key words.
    set16(bus, keys_head, keys_buffer);
    set16(bus, keys_tail, keys_buffer);
    set16(bus, keys_start, keys_buffer);
    set16(bus, keys_end, keys_buffer_end);
    set8(bus, video_mode, mono ? 0x07 : 0x03);
    set16(bus, video_columns, 80);
    // 80 columns x 25 rows x 2 bytes per cell.
    set16(bus, video_page_size, 4000);
    set16(bus, cursor_position, 0);
    set16(bus, cursor_shape, mono ? 0x0B0C : 0x0607);
    set16(bus, crt_port, mono ? crt_mono : crt_colour);
    set32(bus, ticks, 0);
    set8(bus, midnight, 0);
    set8(bus, video_rows, 24);
}

}  // namespace pc::bda
