// The BIOS data area at segment 0040h: the words that programs read.
#pragma once

#include <cstdint>

namespace pc {

class Bus;

namespace bda {

constexpr uint16_t segment = 0x0040;
constexpr uint16_t printer_ports = 0x0008;  // three words, LPT1..LPT3; 0 = none
constexpr uint16_t equipment = 0x0010;
constexpr uint16_t shift_flags = 0x0017;
// The keyboard ring: head and tail are offsets in segment 0040h, between the
// buffer's start and end (the words at 80h and 82h).
constexpr uint16_t keys_head = 0x001A;
constexpr uint16_t keys_tail = 0x001C;
constexpr uint16_t keys_buffer = 0x001E;
constexpr uint16_t keys_buffer_end = 0x003E;
constexpr uint16_t keys_start = 0x0080;
constexpr uint16_t keys_end = 0x0082;
constexpr uint16_t video_mode = 0x0049;
constexpr uint16_t video_columns = 0x004A;
constexpr uint16_t video_page_size = 0x004C;
constexpr uint16_t cursor_position = 0x0050;  // column low, row high, 0-based
constexpr uint16_t cursor_shape = 0x0060;     // end line low, start line high
constexpr uint16_t crt_port = 0x0063;         // 03D4h colour, 03B4h mono
constexpr uint16_t ticks = 0x006C;            // dword, 18.2 per second
constexpr uint16_t midnight = 0x0070;
constexpr uint16_t break_flag = 0x0071;  // bit 7: Ctrl-Break was pressed
constexpr uint16_t video_rows = 0x0084;  // rows - 1

constexpr uint16_t crt_colour = 0x03D4, crt_mono = 0x03B4;
constexpr uint32_t ticks_per_day = 0x1800B0;

uint8_t get8(Bus& bus, uint16_t off);
uint16_t get16(Bus& bus, uint16_t off);
uint32_t get32(Bus& bus, uint16_t off);
void set8(Bus& bus, uint16_t off, uint8_t v);
void set16(Bus& bus, uint16_t off, uint16_t v);
void set32(Bus& bus, uint16_t off, uint32_t v);

// The values a freshly started PC has (before the printer ports are filled).
void init(Bus& bus, bool mono);

}  // namespace bda
}  // namespace pc
