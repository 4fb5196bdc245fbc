// The fixed part of VXPOINT.EXE's frame that both builds keep byte for byte:
// the EXE header fields, the device header, the strategy routine, the command
// tail and the "DrvStack" area up to the interrupt routine at 0500h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace enablertest {

inline uint16_t word(const std::vector<uint8_t>& b, size_t off) {
    return uint16_t(b.at(off) | b.at(off + 1) << 8);
}

// `file` is the EXE, `b` its load image.
inline void expect_fixed_frame(const std::vector<uint8_t>& file, const std::vector<uint8_t>& b) {
    EXPECT_EQ(word(file, 0x06), 0);       // no relocations
    EXPECT_EQ(word(file, 0x0A), 0x0000);  // minimum extra paragraphs
    EXPECT_EQ(word(file, 0x0C), 0xFFFF);  // maximum
    EXPECT_EQ(word(file, 0x0E), 0x0000);  // SS
    EXPECT_EQ(word(file, 0x10), 0x0000);  // SP
    EXPECT_EQ(word(file, 0x14), 0x05AF);  // IP
    EXPECT_EQ(word(file, 0x16), 0x0000);  // CS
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
}

}  // namespace enablertest
