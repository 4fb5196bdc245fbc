/*
 * Parses short INI texts and checks the values found or the errors thrown. Faults of form come out
 * of Ini::parse, while unknown keys and bad values are tested by building a Machine from text that
 * parses. Both kinds arrive as IniError with a line number, so the two error tables share one case
 * type and the same way of checking. Lines are counted from 1 and include blank lines and
 * comments.
 */
#include "pc/machine/ini.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/case_name.h"
#include "pc/machine/machine.h"

namespace {

using pc::Ini;
using pc::IniError;

TEST(Ini, SectionsKeysAndValuesTrimmedAndMatchedWithoutCase) {
    Ini ini = Ini::parse(
        "; a machine\n"
        "# another comment\n"
        "\n"
        "  [Socket A]  \n"
        "  Manufacturer  =   VANTREX  \r\n"
        "product = PCCARD-IDE Adapter\n"
        "[drives]\n"
        "A = /d/disk1;/d/disk2\n"
        "info = \"  padded  \"\n"
        "empty =\n");
    // The blanks around the value and the carriage return after it are gone, so files with CR LF
    // line ends read the same. Case is ignored for names but kept in values.
    EXPECT_EQ(ini.get("socket a", "MANUFACTURER"), "VANTREX");
    EXPECT_EQ(ini.get("Socket A", "product"), "PCCARD-IDE Adapter");
    EXPECT_EQ(ini.get("DRIVES", "a"), "/d/disk1;/d/disk2");  // ';' is not a comment in a value
    // Quotes protect the outer blanks from trimming and are themselves removed.
    EXPECT_EQ(ini.get("drives", "info"), "  padded  ");
    // A key without a value gives an empty string, unlike an absent key, which gives nullopt.
    EXPECT_EQ(ini.get("drives", "empty"), "");
    EXPECT_EQ(ini.get("drives", "C"), std::nullopt);
    EXPECT_EQ(ini.get_or("video", "adapter", "colour"), "colour");
    EXPECT_EQ(ini.section("socket a")->line, 4);
    EXPECT_EQ(ini.entry("drives", "a")->line, 8);
}

TEST(Ini, LaterLineAndRepeatedSectionHold) {
    Ini ini = Ini::parse("[lpt]\nbios = 378\n[video]\nadapter = mono\n[LPT]\nbios = 278\n");
    EXPECT_EQ(ini.get("lpt", "bios"), "278");
    // [LPT] joins the earlier [lpt], so three headers leave two sections.
    EXPECT_EQ(ini.sections().size(), 2u);
}

TEST(Ini, SetReplacesOrAdds) {
    Ini ini = Ini::parse("[drives]\nC = /old\n");
    // The names differ from the file only in case, so the old entry is replaced and the section
    // still holds one. The next call adds a section that did not exist.
    ini.set("Drives", "c", "/new");
    ini.set("environment", "TEMP", "C:\\TEMP");
    EXPECT_EQ(ini.get("drives", "C"), "/new");
    EXPECT_EQ(ini.section("drives")->entries.size(), 1u);
    EXPECT_EQ(ini.get("environment", "temp"), "C:\\TEMP");
}

// One faulty text with the line and the exact message expected. The message repeats the line
// number, so both must be changed together when a text gains or loses a line.
struct BadIni {
    const char* text;
    int line;
    const char* message;
};

class IniErrors : public ::testing::TestWithParam<BadIni> {};

TEST_P(IniErrors, CarryTheLineNumber) {
    const BadIni& c = GetParam();
    try {
        Ini::parse(c.text);
        FAIL() << "no error for: " << c.text;
    } catch (const IniError& e) {
        EXPECT_EQ(e.line(), c.line);
        // The whole message is compared, so rewording an error means changing its table row too.
        EXPECT_STREQ(e.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ini, IniErrors,
    ::testing::Values(BadIni{"[a]\nx = 1\n\n; c\n\n\njust words\n", 7,
                             "line 7: expected 'key = value' or [section]"},
                      BadIni{"[a\n", 1, "line 1: expected ']' at the end of the section name"},
                      BadIni{"[a]\n[ ]\n", 2, "line 2: empty section name"},
                      BadIni{"[a]\n = 5\n", 2, "line 2: expected a key before '='"},
                      BadIni{"x = 1\n[a]\n", 1, "line 1: 'x = ...' comes before any [section]"}),
    [](const auto& i) { return vxsupport::case_name(i.param.message); });

// A binary file given as a machine file: the message still names the line and
// the byte, instead of being cut short at a NUL.
TEST(Ini, ControlCharactersAreRefusedWithTheirLine) {
    // The length 12 is needed because the text holds a NUL; without it the string would end after
    // "x".
    for (const std::string& text :
         {std::string("[a]\nx\0y = 1\n", 12), std::string("[a]\nx = \x01\n")}) {
        try {
            Ini::parse(text);
            FAIL() << "accepted a control character";
        } catch (const IniError& e) {
            EXPECT_EQ(e.line(), 2);
            EXPECT_NE(std::string(e.what()).find("unexpected control character"), std::string::npos)
                << e.what();
        }
    }
}

TEST(Ini, LoadOfAMissingFileSaysWhich) {
    try {
        Ini::load("/nonexistent/machine.ini");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/machine.ini"), std::string::npos);
    }
    EXPECT_THROW(Ini::load("/tmp"), std::runtime_error);  // a folder is not a file
}

// Values the BIOS side checks when the machine is built.
class MachineSettingErrors : public ::testing::TestWithParam<BadIni> {};

TEST_P(MachineSettingErrors, CarryTheLineNumber) {
    const BadIni& c = GetParam();
    try {
        // Parsing is expected to succeed here, and the error to come from the constructor, which
        // still knows the line of each setting.
        pc::Machine m(Ini::parse(c.text));
        FAIL() << "no error for: " << c.text;
    } catch (const IniError& e) {
        EXPECT_EQ(e.line(), c.line);
        EXPECT_STREQ(e.what(), c.message);
    }
}

// The rows include values that are nearly right: 0 is a number but below the range, and 12345 is
// hexadecimal but has five digits where a word has four. A misspelt key is an error too, so it
// cannot be passed over silently.
INSTANTIATE_TEST_SUITE_P(
    Ini, MachineSettingErrors,
    ::testing::Values(
        BadIni{"[video]\n\nadapter = purple\n", 3,
               "line 3: [video] adapter: expected colour, vga, ega or mono, not 'purple'"},
        BadIni{"[cpu]\nloop_ns = fast\n", 2,
               "line 2: [cpu] loop_ns: expected a whole number of nanoseconds from 1 to 999999999, "
               "not 'fast'"},
        BadIni{"[cpu]\nloop_ns = 0\n", 2,
               "line 2: [cpu] loop_ns: expected a whole number of nanoseconds from 1 to 999999999, "
               "not '0'"},
        BadIni{"[windows]\nrunning = enhanced three\n", 2,
               "line 2: [windows] running: expected none, real, standard, enhanced X.Y or win386, "
               "not 'enhanced three'"},
        BadIni{"[video]\nadaptor = mono\n", 2, "line 2: unknown key \"adaptor\" in [video]"},
        BadIni{"[windows]\nax1600 = 12345\n", 2,
               "line 2: [windows] ax1600: expected a hexadecimal word such as 0000 or FFFF, not "
               "'12345'"}),
    [](const auto& i) { return vxsupport::case_name(i.param.message); });

}  // namespace
