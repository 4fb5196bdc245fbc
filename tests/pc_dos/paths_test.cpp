// DOS names as text: 8.3 forms, what the host may show, patterns, devices.
#include "pc/dos/paths.h"

#include <gtest/gtest.h>

using namespace pc::dospath;

// Tables of literal names are run through the DOS path helpers, each row pairing a text with the
// result expected for it. No fixture, drive or host file takes part: the helpers take text and
// hand back a value, so a failure here lies in the text rules themselves. Refusal is one of those
// results, and the helpers that can refuse return an empty optional, which the tests check before
// they read the value.
struct NameCase {
    const char* in;
    const char* out;  // nullptr: refused
};

TEST(Name83, UpperCasesTruncatesOrRefuses) {
    // Base and extension are cut separately, so LongFileName.text becomes LONGFILE.TEX. Excess
    // length is forgiven, but a second dot, a leading dot, a blank, a wildcard or a control
    // character refuses the whole name.
    const NameCase cases[] = {
        {"config.sys", "CONFIG.SYS"},
        {"LongFileName.text", "LONGFILE.TEX"},  // cut to 8 + 3 as DOS does
        {"ABCDEFGHI", "ABCDEFGH"},
        {"readme.", "README"},
        {"language.tx$", "LANGUAGE.TX$"},
        {"~vx_{1}.@@@", "~VX_{1}.@@@"},
        {"a.b.c", nullptr},
        {".profile", nullptr},
        {"", nullptr},
        {"MY FILE.TXT", nullptr},
        {"A*.TXT", nullptr},
        {"A?.TXT", nullptr},
        {"a+b.txt", nullptr},
        {"semi;colon", nullptr},
        {"x\x01y", nullptr},
    };
    for (const auto& c : cases) {
        auto r = name83(c.in);
        if (c.out) {
            ASSERT_TRUE(r) << c.in;
            EXPECT_EQ(*r, c.out) << c.in;
        } else {
            EXPECT_FALSE(r) << c.in << " -> " << r.value_or("");
        }
    }
}

TEST(Visible, OnlyHostNamesThatAreAlready83) {
    EXPECT_TRUE(visible("vxinst.ini"));
    EXPECT_TRUE(visible("DISK1.IDN"));
    EXPECT_FALSE(visible("longfilename.txt"));  // would need cutting
    EXPECT_FALSE(visible(".vxpc-abc123"));      // our own work files
    EXPECT_FALSE(visible("two.dots.txt"));
    EXPECT_FALSE(visible("back\\slash"));
}

struct SplitCase {
    const char* in;
    // Zero-based, with A: as 0 and C: as 2; -1 when the text names no drive.
    int drive;
    bool absolute;
    std::vector<std::string> parts;
};

TEST(Split, DrivePrefixSeparatorsAndColons) {
    // A path is absolute only with a separator at its start or right after the drive, so "C:"
    // alone is drive 2, relative, with no parts. Doubled and trailing separators add no empty
    // parts, and ".." stays a part instead of being resolved.
    const SplitCase cases[] = {
        {"C:\\VX\\FILE.TXT", 2, true, {"VX", "FILE.TXT"}},
        {"a:setup", 0, false, {"setup"}},
        {"/etc/passwd", -1, true, {"etc", "passwd"}},
        {"..\\..\\x", -1, false, {"..", "..", "x"}},
        {"C:\\\\VX\\", 2, true, {"VX"}},
        {"C:", 2, false, {}},
        {"NUL:", -1, false, {"NUL"}},
    };
    for (const auto& c : cases) {
        auto s = split(c.in);
        ASSERT_TRUE(s) << c.in;
        EXPECT_EQ(s->drive, c.drive) << c.in;
        EXPECT_EQ(s->absolute, c.absolute) << c.in;
        EXPECT_EQ(s->parts, c.parts) << c.in;
    }
    // The drive must be a letter, and a later colon passes only behind a device name: NUL: splits,
    // FILE.TXT: does not.
    for (const char* bad : {"", "1:\\X", "C:\\A:B", "FILE.TXT:", ":"}) {
        EXPECT_FALSE(split(bad)) << bad;
    }
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool match;
};

TEST(Pattern, MatchesAsDosDoes) {
    // Name and pattern are compared at fixed width, 8 + 3, padded with blanks. "A?.TXT" therefore
    // takes A.TXT, where '?' meets a blank, but not ABC.TXT, whose C meets a blank of the pattern.
    const MatchCase cases[] = {
        {"*.*", "CONFIG.SYS", true},
        {"*.*", "README", true},
        {"*", "README", true},
        {"*", "CONFIG.SYS", false},  // "*" alone means no extension
        {"*.TXT", "UNINST.TXT", true},
        {"*.txt", "UNINST.TXT", true},
        {"*.TXT", "UNINST.TX", false},
        {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "A.TXT", true},  // '?' also matches the padding
        {"A?.TXT", "ABC.TXT", false},
        {"DISK1.IDN", "DISK1.IDN", true},
        {"DISK1.IDN", "DISK2.IDN", false},
        {"MSCDEX*.EXE", "MSCDEX.EXE", true},
        {"LONGFILENAME.TXT", "LONGFILE.TXT", true},  // cut like a name
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.TXT", ".", false},
    };
    for (const auto& c : cases) {
        auto p = pattern11(c.pattern);
        ASSERT_TRUE(p) << c.pattern;
        EXPECT_EQ(matches(*p, name11(c.name)), c.match) << c.pattern << " vs " << c.name;
    }
    EXPECT_FALSE(pattern11("A+B.*"));
    EXPECT_FALSE(pattern11(""));
}

TEST(Device, NulAndConWithAnyExtension) {
    EXPECT_EQ(device("NUL"), Device::nul);
    EXPECT_EQ(device("nul.txt"), Device::nul);
    EXPECT_EQ(device("NUL:"), Device::nul);
    EXPECT_EQ(device("CON"), Device::con);
    EXPECT_EQ(device("con.log"), Device::con);
    EXPECT_EQ(device("NULL"), Device::none);
    EXPECT_EQ(device("CONFIG.SYS"), Device::none);
}

TEST(Device, EveryDosDeviceAndItsPrinterPort) {
    const struct {
        const char* name;
        Device device;
        // Zero-based printer number, -1 for devices that are no printer. PRN and LPT1 are
        // different devices that share port 0.
        int port;
    } cases[] = {
        {"AUX", Device::aux, -1},      {"prn.txt", Device::prn, 0},
        {"PRN:", Device::prn, 0},      {"COM1", Device::com1, -1},
        {"com2", Device::com2, -1},    {"COM3.X", Device::com3, -1},
        {"COM4:", Device::com4, -1},   {"LPT1", Device::lpt1, 0},
        {"lpt2.dat", Device::lpt2, 1}, {"LPT3:", Device::lpt3, 2},
        {"CLOCK$", Device::clock, -1}, {"NUL", Device::nul, -1},
        {"COM5", Device::none, -1},    {"LPT0", Device::none, -1},
        {"CLOCK", Device::none, -1},   {"AUXI.TXT", Device::none, -1},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(device(k.name), k.device) << k.name;
        EXPECT_EQ(printer_port(device(k.name)), k.port) << k.name;
    }
    // The colon behind a device is dropped from the last part even after a folder; LPT9 is no
    // device, so its colon refuses the path.
    auto sp = split("C:\\SUB\\LPT1:");
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->parts.back(), "LPT1");
    EXPECT_FALSE(split("C:\\SUB\\LPT9:"));
}
