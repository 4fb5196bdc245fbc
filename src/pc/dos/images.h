// Program and driver file images: the tag that names the registered code, the
// MZ header of EXE files, the load image that DOS would place in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/devhdr.h"  // the device header of driver images

namespace pc {

// The tag inside an image ("\0VXPC-TAG:NAME\0" anywhere in the file), or nullopt.
std::optional<std::string> find_tag(const std::vector<uint8_t>& file);

bool is_mz(const std::vector<uint8_t>& file);

// The load image of an EXE file (the bytes after the header, up to the size the
// header gives); nullopt when the header is inconsistent with the file.
std::optional<std::vector<uint8_t>> exe_load_image(const std::vector<uint8_t>& file);

}  // namespace pc
