// VXPOINT.EXE and VXPOINT2.EXE as DOS reads them: the EXE header, and a load
// image that begins with a device-driver header so that DEVICE= can load it.
#include <cstring>

#include "../support/case_name.h"
#include "frame_layout.h"
#include "pc/dos/images.h"
#include "rig.h"

namespace enablertest {
namespace {

class Frame : public ::testing::TestWithParam<const char*> {};

TEST_P(Frame, ExeHeaderAndLoadImage) {
    const std::string tag = GetParam();
    auto file = vxpoint::exe_bytes(tag.c_str());
    ASSERT_TRUE(pc::is_mz(file));
    auto image = pc::exe_load_image(file);
    ASSERT_TRUE(image.has_value());
    const std::vector<uint8_t>& b = *image;
    expect_fixed_frame(file, b);
    if (HasFatalFailure()) return;

    // The tag that names the program lies in the image, after the entry.
    auto marker = pc::tag_bytes(tag);
    auto at = std::search(b.begin(), b.end(), marker.begin(), marker.end());
    ASSERT_NE(at, b.end());
    EXPECT_GT(at - b.begin(), 0x5AF);
    EXPECT_EQ(pc::find_tag(file), tag);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Frame, ::testing::Values("VXPOINT", "VXPOINT2"),
                         [](const auto& i) { return vxsupport::case_name(i.param); });

TEST(FrameImages, TheDemoDiskCarriesBothFiles) {
    bool one = false, two = false;
    for (const apps::Image& i : apps::all_images()) {
        if (i.file_name == "VXPOINT.EXE") one = pc::find_tag(i.bytes) == std::string("VXPOINT");
        if (i.file_name == "VXPOINT2.EXE") two = pc::find_tag(i.bytes) == std::string("VXPOINT2");
    }
    EXPECT_TRUE(one);
    EXPECT_TRUE(two);
}

}  // namespace
}  // namespace enablertest
