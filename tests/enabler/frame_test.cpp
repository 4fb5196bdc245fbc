// VXPOINT.EXE and VXPOINT2.EXE as DOS reads them: the EXE header, and a load
// image that begins with a device-driver header so that DEVICE= can load it.
#include <cstring>

#include "../support/case_name.h"
#include "pc/dos/images.h"
#include "rig.h"

namespace enablertest {
namespace {

uint16_t word(const std::vector<uint8_t>& b, size_t off) {
    return uint16_t(b.at(off) | b.at(off + 1) << 8);
}

class Frame : public ::testing::TestWithParam<const char*> {};

TEST_P(Frame, ExeHeaderAndLoadImage) {
    const std::string tag = GetParam();
    auto file = vxpoint::exe_bytes(tag.c_str());
    ASSERT_TRUE(pc::is_mz(file));
    EXPECT_EQ(word(file, 0x06), 0);       // no relocations
    EXPECT_EQ(word(file, 0x0A), 0x0000);  // minimum extra paragraphs
    EXPECT_EQ(word(file, 0x0C), 0xFFFF);  // maximum
    EXPECT_EQ(word(file, 0x0E), 0x0000);  // SS
    EXPECT_EQ(word(file, 0x10), 0x0000);  // SP
    EXPECT_EQ(word(file, 0x14), 0x05AF);  // IP
    EXPECT_EQ(word(file, 0x16), 0x0000);  // CS

    auto image = pc::exe_load_image(file);
    ASSERT_TRUE(image.has_value());
    const std::vector<uint8_t>& b = *image;
    ASSERT_GT(b.size(), 0x5AFu);
    EXPECT_EQ(word(b, 0x00), 0xFFFF);
    EXPECT_EQ(word(b, 0x02), 0xFFFF);
    EXPECT_EQ(word(b, 0x04), 0xC800);
    EXPECT_EQ(word(b, 0x06), 0x001A);
    EXPECT_EQ(word(b, 0x08), 0x0500);
    EXPECT_EQ(std::string(b.begin() + 0x0A, b.begin() + 0x12), "VXPCCARD");
    for (size_t i = 0x12; i < 0x1A; ++i) EXPECT_EQ(b[i], 0) << i;
    const std::vector<uint8_t> strategy = {0x2E, 0x89, 0x1E, 0x12, 0x00, 0x2E,
                                           0x8C, 0x06, 0x14, 0x00, 0xCB};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 0x1A, b.begin() + 0x25), strategy);
    for (size_t i = 0x25; i < 0x80; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[0x80], 0x00);
    EXPECT_EQ(b[0x81], 0x0D);
    std::string stack(b.begin() + 0x100, b.begin() + 0x500);
    std::string expected;
    for (int i = 0; i < 128; ++i) expected += "DrvStack";
    EXPECT_EQ(stack, expected);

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
