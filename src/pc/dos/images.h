// Program and driver file images: the tag that names the registered code, the
// MZ header of EXE files, the load image that DOS would place in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// The tag inside an image ("\0VXPC-TAG:NAME\0" anywhere in the file), or nullopt.
std::optional<std::string> find_tag(const std::vector<uint8_t>& file);

bool is_mz(const std::vector<uint8_t>& file);

// The load image of an EXE file (the bytes after the header, up to the size the
// header gives); nullopt when the header is inconsistent with the file.
std::optional<std::vector<uint8_t>> exe_load_image(const std::vector<uint8_t>& file);

// Device header fields (offsets in the image).
namespace devhdr {
constexpr uint16_t next = 0x00;
constexpr uint16_t attribute = 0x04;
constexpr uint16_t strategy = 0x06;
constexpr uint16_t interrupt = 0x08;
constexpr uint16_t name = 0x0A;
constexpr uint16_t size = 0x12;  // bytes of the header itself
}  // namespace devhdr

}  // namespace pc
