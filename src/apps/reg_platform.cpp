#include "apps/device_com.h"
#include "apps/programs.h"
#include "pc/dos/program.h"

namespace apps {

namespace {
// A .COM image: "int 20h" (return to DOS) for a real machine, then the tag.
std::vector<uint8_t> com_image(const std::string& tag) {
    std::vector<uint8_t> bytes = {0xCD, 0x20};
    const auto t = pc::tag_bytes(tag);
    bytes.insert(bytes.end(), t.begin(), t.end());
    return bytes;
}
}  // namespace

void register_platform(ImageList* images) {
    pc::register_program("DEVICE", device_com_main);
    if (images != nullptr) images->push_back({"DEVICE.COM", com_image("DEVICE")});
}

}  // namespace apps
