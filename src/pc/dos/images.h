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

// What DOS takes from an EXE file's header. One check serves every loader
// (the prompt, EXEC, overlays, drivers), so a file is refused or loaded alike
// everywhere: "MZ" and the formatted part (1Ch bytes); at least one page, the
// last one's count below 512; the file at least as long as the header says
// (header and image); the load image starting within it; the relocation
// table within the file. The header's own size is taken as written: a header
// of one paragraph (the image begins inside the formatted part) loads, as on
// DOS.
struct ExeHeader {
    uint32_t image_start = 0, image_size = 0;  // the load image's offset and length
    uint16_t relocations = 0, reloc_table = 0, min_extra = 0, max_extra = 0;
    uint16_t ss = 0, sp = 0, ip = 0, cs = 0;
};
std::optional<ExeHeader> exe_header(const std::vector<uint8_t>& file);

// The load image of an EXE file (the bytes after the header, up to the size the
// header gives); nullopt when exe_header() refuses the file.
std::optional<std::vector<uint8_t>> exe_load_image(const std::vector<uint8_t>& file);

}  // namespace pc
