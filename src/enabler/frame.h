// The frame around the logic: the load image that starts with a device-driver
// header (so that one file serves a DEVICE= line and the command line), the
// EXE file around it, and the driver's interrupt routine that serves DOS's
// INIT request on the image in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "enabler/platform.h"
#include "enabler/run.h"
#include "pc/dos/devhdr.h"

namespace vxpoint {

// Offsets in the load image: the device header, then the frame's own areas.
namespace image {
constexpr uint16_t NEXT_DRIVER = pc::devhdr::next;
constexpr uint16_t ATTRIBUTE = pc::devhdr::attribute;
constexpr uint16_t STRATEGY_PTR = pc::devhdr::strategy;
constexpr uint16_t INTERRUPT_PTR = pc::devhdr::interrupt;
constexpr uint16_t NAME = pc::devhdr::name;
constexpr uint16_t REQUEST = pc::devhdr::saved_request;  // request header pointer (offset, segment)
constexpr uint16_t CALLER_SS = 0x0016;
constexpr uint16_t CALLER_SP = 0x0018;
constexpr uint16_t STRATEGY = 0x001A;
constexpr uint16_t TAIL = 0x0080;   // length byte, text, CR
constexpr uint16_t STACK = 0x0100;  // "DrvStack" x 128, top at 0500h
constexpr uint16_t STACK_TOP = 0x0500;
constexpr uint16_t INTERRUPT = 0x0500;
constexpr uint16_t ENTRY = 0x05AF;
constexpr uint16_t DRIVER_FLAG = 0x05B4;  // Driver_Flag, after the entry's code
constexpr uint16_t TAG = 0x05B5;

constexpr uint16_t DEVICE_ATTRIBUTE = 0xC800;  // character device, IOCTL, open/close
}  // namespace image

// Fields of DOS's request header.
namespace request {
constexpr uint16_t COMMAND = pc::request::command;
constexpr uint16_t STATUS = pc::request::status;
constexpr uint16_t BREAK = pc::request::break_address;
constexpr uint16_t ARGS = pc::request::arguments;  // INIT: the text after "DEVICE="
constexpr uint16_t DONE = pc::request::status_done;
constexpr uint16_t UNKNOWN_COMMAND = pc::request::status_error | pc::request::err_unknown_command;
}  // namespace request

// The load image with the program's tag bytes placed at image::TAG.
std::vector<uint8_t> load_image(const std::vector<uint8_t>& tag);
// An EXE file around it: no relocations, CS:IP 0000h:05AFh, SS:SP 0000h:0000h,
// 0 to FFFFh extra paragraphs.
std::vector<uint8_t> exe_file(const std::vector<uint8_t>& load_image);

// Steps 2-8 of the request: the image is at seg:0000 and the strategy routine
// has stored the request header address in it.
void driver_interrupt(Platform& io, const Build& build, uint16_t seg);

}  // namespace vxpoint
