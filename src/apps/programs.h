// The programs and drivers of the virtual PC, and the files of their images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace apps {

struct Image {
    std::string file_name;  // "VXINST.EXE"
    std::vector<uint8_t> bytes;
};
using ImageList = std::vector<Image>;

// Registers every program and driver with the loader (idempotent).
void register_all();
// Every image the demo distribution and the demo PC carry.
ImageList all_images();
// VXINST.EXE and UNINST.EXE as the kit's host builds (by tag), for the tests,
// fuzzers and benchmarks that run them fast; the demo disks carry the DOS builds.
ImageList host_build_images();

// One pair per owner of programs; each lives in its own reg_*.cpp.
void register_platform(ImageList* images);     // DEVICE.COM and the layer's own programs
void register_enabler(ImageList* images);      // VXPOINT.EXE, VXPOINT2.EXE
void register_installer(ImageList* images);    // the host build of VXINST (no image)
void register_uninstaller(ImageList* images);  // the host build of UNINST (no image)
void register_demo(ImageList* images);         // board and CD-ROM drivers, MSCDEX.EXE, WIN.COM

}  // namespace apps
