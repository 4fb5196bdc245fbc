// The real VXPOINT.EXE and VXPOINT2.EXE of the DOS build: the EXE header and
// the frame keep their layout byte for byte, every routine in it is code, the
// whole program fits its one segment, and no file carries a tag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame_layout.h"
#include "pc/dos/images.h"

namespace {

using enablertest::expect_fixed_frame;
using enablertest::word;

std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(std::filesystem::path(VX_BUILD_DIR) / "dos" / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class RealFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFrame, HeaderAndImageLayout) {
    const std::vector<uint8_t> file = read_file(GetParam());
    ASSERT_GT(file.size(), 0x600u) << GetParam() << " was not built";
    ASSERT_TRUE(pc::is_mz(file));
    const uint32_t length =
        uint32_t(word(file, 4)) * 512 - (word(file, 2) ? 512 - word(file, 2) : 0);
    EXPECT_EQ(length, file.size());

    auto image = pc::exe_load_image(file);
    ASSERT_TRUE(image.has_value());
    const std::vector<uint8_t>& b = *image;
    expect_fixed_frame(file, b);
    if (HasFatalFailure()) return;
    EXPECT_LT(b.size(), 0xF000u);  // code and data leave the 4096-byte stack in the segment
    for (size_t i = 0x82; i < 0x100; ++i) EXPECT_EQ(b[i], 0) << i;
    // The interrupt routine saves the caller's registers first and ends in RETF
    // within its 175 bytes; the entry leads to the start-up; Driver_Flag is 0.
    EXPECT_EQ(b[0x500], 0x66);  // PUSHAD
    EXPECT_EQ(b[0x501], 0x60);
    bool retf = false;
    for (size_t i = 0x500; i < 0x5AF; ++i) retf = retf || b[i] == 0xCB;
    EXPECT_TRUE(retf);
    EXPECT_EQ(b[0x5AF], 0xFC);  // CLD, then JMP NEAR over Driver_Flag
    EXPECT_EQ(b[0x5B0], 0xE9);
    EXPECT_EQ(b[0x5B4], 0x00);
    EXPECT_FALSE(pc::find_tag(file).has_value());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, RealFrame, ::testing::Values("VXPOINT.exe", "VXPOINT2.exe"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

TEST(RealFrame, TheBuildsDifferOnlyWhereTheyShould) {
    const std::vector<uint8_t> one = read_file("VXPOINT.exe"), two = read_file("VXPOINT2.exe");
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_NE(one, two);
    const std::string s1(one.begin(), one.end()), s2(two.begin(), two.end());
    EXPECT_NE(s1.find("Drives Rev:638"), std::string::npos);
    EXPECT_NE(s2.find("Drives Rev:616"), std::string::npos);
}

}  // namespace
