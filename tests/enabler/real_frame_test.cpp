// The real VXPOINT.EXE and VXPOINT2.EXE of the DOS build: the EXE header and
// the frame keep their layout byte for byte, every routine in it is code, the
// whole program fits its one segment, and no file carries a tag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/dos/images.h"

namespace {

std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(std::filesystem::path(VX_BUILD_DIR) / "dos" / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint16_t word(const std::vector<uint8_t>& b, size_t off) {
    return uint16_t(b.at(off) | b.at(off + 1) << 8);
}

class RealFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFrame, HeaderAndImageLayout) {
    const std::vector<uint8_t> file = read_file(GetParam());
    ASSERT_GT(file.size(), 0x600u) << GetParam() << " was not built";
    ASSERT_TRUE(pc::is_mz(file));
    const uint32_t length =
        uint32_t(word(file, 4)) * 512 - (word(file, 2) ? 512 - word(file, 2) : 0);
    EXPECT_EQ(length, file.size());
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
    EXPECT_LT(b.size(), 0xF000u);  // code and data leave the 4096-byte stack in the segment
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
    for (size_t i = 0x82; i < 0x100; ++i) EXPECT_EQ(b[i], 0) << i;
    std::string stack(b.begin() + 0x100, b.begin() + 0x500);
    std::string expected;
    for (int i = 0; i < 128; ++i) expected += "DrvStack";
    EXPECT_EQ(stack, expected);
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
