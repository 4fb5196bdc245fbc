// The frame around the logic: the load image that starts with a device-driver
// header (so that one file serves a DEVICE= line and the command line), the
// EXE file around it, and the driver's interrupt routine that serves DOS's
// INIT request on the image in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "enabler/platform.h"
#include "enabler/run.h"

namespace vxpoint {

// Offsets in the load image.
namespace image {
constexpr uint16_t NEXT_DRIVER = 0x0000;
constexpr uint16_t ATTRIBUTE = 0x0004;
constexpr uint16_t STRATEGY_PTR = 0x0006;
constexpr uint16_t INTERRUPT_PTR = 0x0008;
constexpr uint16_t NAME = 0x000A;
constexpr uint16_t REQUEST = 0x0012;  // request header pointer (offset, segment)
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
constexpr uint16_t COMMAND = 0x02;
constexpr uint16_t STATUS = 0x03;
constexpr uint16_t BREAK = 0x0E;
constexpr uint16_t ARGS = 0x12;  // INIT: the text after "DEVICE="
constexpr uint16_t DONE = 0x0100;
constexpr uint16_t UNKNOWN_COMMAND = 0x8003;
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
