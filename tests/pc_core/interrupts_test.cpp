/*
 * Calls the software interrupts of a machine built from INI text and checks the registers that
 * come back. Covered are the Windows checks of interrupt 2Fh, DOS version and free space through
 * 21h, and the font switch of 10h. A request goes in and its answer comes out through the same
 * Regs object, so a caller loads it before a call and reads it afterwards. Settings in the INI
 * text decide the answers.
 */
#include "pc/bios/interrupts.h"

#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "fixture.h"
#include "pc/bios/screen.h"
#include "pc/bus/bus.h"
#include "pc/machine/machine.h"

namespace {

// The installer's Windows check, as a peer program performs it.
int windows_state(pc::Machine& m, int* major, int* minor) {
    *major = *minor = 0;
    hw::Regs r;
    r.ax = 0x1600;
    pc::software_interrupt(m, 0x2F, r);
    // The answer to 1600h is split into its bytes: AL of 00h or 80h gives no enhanced-mode
    // version, so further calls must decide.
    uint8_t al = uint8_t(r.ax), ah = uint8_t(r.ax >> 8);
    if (al == 0x00 || al == 0x80) {
        // The registers are cleared before each further call so that no answer is taken for input
        // to the next.
        r = hw::Regs{};
        r.ax = 0x4680;
        pc::software_interrupt(m, 0x2F, r);
        // The request itself has 80h in AL, so finding it unchanged means nobody answered and no
        // Windows is running.
        if (uint8_t(r.ax) == 0x80) return 0;
        r = hw::Regs{};
        r.ax = 0x1605;
        r.dx = 1;
        pc::software_interrupt(m, 0x2F, r);
        // A non-zero CX after the start-up broadcast is a refusal. Otherwise 1606h follows, so a
        // broadcast that was accepted is also ended.
        if (r.cx != 0) return 130;
        r = hw::Regs{};
        r.ax = 0x1606;
        pc::software_interrupt(m, 0x2F, r);
        return 129;
    }
    // These two answers carry no version of their own and are reported as major 2, minor 0.
    if (al == 0x01 || al == 0xFF) {
        *major = 2;
        return 1;
    }
    *major = al;
    *minor = ah;
    return 130;
}

// The codes are those of windows_state: 0 for no Windows, 1 for the answers 01h and FFh, 129 for
// real or standard mode, 130 for enhanced mode.
struct WinCase {
    const char* windows_section;
    int code, major, minor;
};

class WindowsChecks : public ::testing::TestWithParam<WinCase> {};

TEST_P(WindowsChecks, GiveTheState) {
    pc::Machine m(pc::Ini::parse(std::string("[windows]\n") + GetParam().windows_section));
    int major, minor;
    EXPECT_EQ(windows_state(m, &major, &minor), GetParam().code) << GetParam().windows_section;
    EXPECT_EQ(major, GetParam().major);
    EXPECT_EQ(minor, GetParam().minor);
}

// Version 3.1 is read as 3.10, so both give minor 10. Raw register settings win over the running
// mode: with ax1600 = 0080 the version 3.10 is hidden, the 4680h call goes unanswered, and the
// state is 0.
INSTANTIATE_TEST_SUITE_P(
    Interrupts, WindowsChecks,
    ::testing::Values(WinCase{"", 0, 0, 0}, WinCase{"running = none\n", 0, 0, 0},
                      WinCase{"running = real\n", 129, 0, 0},
                      WinCase{"running = Standard\n", 129, 0, 0},
                      WinCase{"running = enhanced 3.10\n", 130, 3, 10},
                      WinCase{"running = enhanced 3.1\n", 130, 3, 10},
                      WinCase{"running = enhanced 4.00\n", 130, 4, 0},
                      WinCase{"running = win386\n", 1, 2, 0},
                      // The start-up broadcast refused: enhanced without a version.
                      WinCase{"ax1600 = 0000\nax4680 = 0000\ncx1605 = FFFF\n", 130, 0, 0},
                      WinCase{"ax1600 = 0001\n", 1, 2, 0},
                      WinCase{"running = enhanced 3.10\nax1600 = 0080\n", 0, 0, 0},
                      WinCase{"running = none\nax4680 = 0000\n", 129, 0, 0}),
    [](const auto& i) { return vxsupport::case_name(i.param.windows_section); });

TEST(Interrupts, DosVersionFromTheVersionText) {
    // AL is the major and AH the minor version: 7.1 counts as 7.10 and gives 0A07h. A text without
    // a number falls back to 1606h, which is 6.22.
    struct {
        const char* ini;
        uint16_t ax;
    } cases[] = {{"", 0x1606},
                 {"[dos]\nversion = MS-DOS Version 5.00\n", 0x0005},
                 {"[dos]\nversion = PC DOS 7.1\n", 0x0A07},
                 {"[dos]\nversion = Novell DOS\n", 0x1606}};
    for (const auto& c : cases) {
        pc::Machine m(pc::Ini::parse(c.ini));
        hw::Regs r;
        r.ax = 0x3000;
        pc::software_interrupt(m, 0x21, r);
        EXPECT_EQ(r.ax, c.ax) << c.ini;
    }
}

class FreeSpace : public ::testing::Test {
  protected:
    // The folders are declared before the machine, so they are removed only after it has been
    // destroyed.
    pctest::TempDir tmp;
    std::unique_ptr<pc::Machine> m;
    void SetUp() override {
        m = std::make_unique<pc::Machine>(pc::Ini::parse(
            "[drives]\nC = " + tmp.sub("c").string() + "\nD = " + tmp.sub("d").string() +
            "\n[free]\nC = 10485760\nD = 3000000000\n"));
    }
    // DL is 0 for the current drive, 1 for A:, 2 for B: and so on, which makes D: 4.
    hw::Regs query(uint8_t dl) {
        hw::Regs r;
        r.ax = 0x3600;
        r.dx = dl;
        pc::software_interrupt(*m, 0x21, r);
        return r;
    }
};

TEST_F(FreeSpace, FieldsMultiplyToTheFreeBytes) {
    for (uint8_t dl : {uint8_t(0), uint8_t(3)}) {  // current drive (C:) and C: by letter
        hw::Regs r = query(dl);
        EXPECT_FALSE(r.carry);
        // Free bytes are sectors per cluster (AX) times free clusters (BX) times bytes per sector
        // (CX). DX is the total number of clusters and so cannot be less than BX.
        EXPECT_EQ(uint32_t(r.ax) * r.bx * r.cx, 10485760u) << int(dl);
        EXPECT_GE(r.dx, r.bx);
    }
}

TEST_F(FreeSpace, BigDriveStaysWithin16BitFields) {
    hw::Regs r = query(4);
    EXPECT_FALSE(r.carry);
    // The 3000000000 bytes set for D: are reported as at most 2 GB (2147483648). The 64-bit
    // product keeps the check itself from overflowing.
    EXPECT_LE(uint64_t(r.ax) * r.bx * r.cx, 0x7FFFFFFFull + 1);
    EXPECT_GT(uint64_t(r.ax) * r.bx * r.cx, 2000000000ull);
}

TEST_F(FreeSpace, UnknownDriveSetsCarry) {
    for (uint8_t dl : {uint8_t(1), uint8_t(26), uint8_t(27)}) {  // A: unmapped, Z:, past Z:
        hw::Regs r = query(dl);
        EXPECT_TRUE(r.carry) << int(dl);
        // FFFFh in AX marks the failure besides the carry flag.
        EXPECT_EQ(r.ax, 0xFFFF);
    }
}

struct FontCase {
    const char* adapter;
    int rows;
};

class FontSwitch : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontSwitch, SetsRows) {
    pc::Machine m(pc::Ini::parse(std::string("[video]\nadapter = ") + GetParam().adapter + "\n"));
    hw::Regs r;
    // 1112h loads the 8-line font: 400 scan lines give 50 rows on VGA and 350 give 43 on EGA. With
    // mono the rows stay at 25.
    r.ax = 0x1112;
    pc::software_interrupt(m, 0x10, r);
    EXPECT_EQ(m.screen().rows(), GetParam().rows);
    // The data area stores the last row's number, one less than the count.
    EXPECT_EQ(m.bus().ram()[0x484], GetParam().rows - 1);
    r.ax = 0x0003;  // mode set: back to 25
    pc::software_interrupt(m, 0x10, r);
    EXPECT_EQ(m.screen().rows(), 25);
}

INSTANTIATE_TEST_SUITE_P(Interrupts, FontSwitch,
                         ::testing::Values(FontCase{"vga", 50}, FontCase{"colour", 50},
                                           FontCase{"ega", 43}, FontCase{"mono", 25}),
                         [](const auto& i) { return vxsupport::case_name(i.param.adapter); });

}  // namespace
