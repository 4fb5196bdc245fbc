// What DOS and a device driver share: the device header at the start of the
// driver's image, the request header DOS hands to the strategy routine, and the
// status word the driver answers with. Offsets are in bytes.
#pragma once

#include <cstdint>

namespace pc {

// Device header fields (offsets in the image).
namespace devhdr {
constexpr uint16_t next = 0x00;  // far pointer to the next driver, FFFFh:FFFFh for none
constexpr uint16_t attribute = 0x04;
constexpr uint16_t strategy = 0x06;
constexpr uint16_t interrupt = 0x08;
constexpr uint16_t name = 0x0A;
constexpr uint16_t name_length = 8;
constexpr uint16_t size = 0x12;  // bytes of the header itself
// Where the drivers made for the virtual PC keep the request header address
// (offset, then segment) that their strategy routine stores: right after the header.
constexpr uint16_t saved_request = size;
constexpr uint16_t saved_request_seg = saved_request + 2;

constexpr uint16_t attr_character = 0x8000;  // a character device
}  // namespace devhdr

// Request header fields.
namespace request {
constexpr uint16_t length = 0x00;
constexpr uint16_t unit = 0x01;
constexpr uint16_t command = 0x02;
constexpr uint16_t status = 0x03;
constexpr uint16_t break_address = 0x0E;  // offset, then segment
constexpr uint16_t arguments = 0x12;      // INIT: far pointer to the text after "DEVICE="
constexpr uint16_t size = 0x17;

constexpr uint8_t init = 0x00;  // command code of INIT

// Status word.
constexpr uint16_t status_done = 0x0100;
constexpr uint16_t status_error = 0x8000;
constexpr uint16_t err_unknown_command = 0x03;
constexpr uint16_t err_general = 0x0C;
}  // namespace request

}  // namespace pc
