// How the installer's readers find their sections in vxinst.ini.
#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "fixture.h"

using vxtest::Pc;

namespace {

struct Section {
    std::string name;
    std::string script;  // whole file; "\n" becomes CR LF
    std::string value;   // of [DISKFREE]
};

void PrintTo(const Section& s, std::ostream* os) { *os << s.name; }

class SectionRules : public testing::TestWithParam<Section> {};

// The script is written exactly as the case gives it, without the default sections, because some
// cases depend on how the file ends.
TEST_P(SectionRules, SingleLineValue) {
    Pc pc;
    pc.write('A', "VXINST.INI", GetParam().script);
    auto r = pc.run("A:\\STEP.EXE value [DISKFREE]", "");
    ASSERT_EQ(r.status, 40) << r.out;
    // The closing bracket and line end are part of the search, so a value that is too long fails
    // as well as one that is too short.
    EXPECT_NE(r.out.find("[DISKFREE]=<" + GetParam().value + ">\n"), std::string::npos) << r.out;
}

const std::string kLong(129, 'x');  // fills the reader's buffer without a line end

// A header counts only as a whole, exact line, the first match wins, and the value is the very
// next line even when empty: "[DISKFREE]", an empty line and "7" give "". A line longer than the
// buffer must still count as one line, so a header at its end is ignored while one on the
// following line is found. An over-long value is cut to 128 characters.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SectionRules,
    testing::Values(Section{"plain", "[VXONLY]\n\n[DISKFREE]\n123\n[CALLS]\n\n", "123"},
                    Section{"missing", "[VXONLY]\n\n", ""},
                    Section{"lower_case_header", "[diskfree]\n123\n", ""},
                    Section{"trailing_blank", "[DISKFREE] \n123\n", ""},
                    Section{"leading_blank", " [DISKFREE]\n123\n", ""},
                    Section{"first_of_two", "[DISKFREE]\n1\n[DISKFREE]\n2\n", "1"},
                    Section{"empty_value", "[DISKFREE]\n\n7\n", ""},
                    Section{"header_is_last_line", "[DISKFREE]\n", ""},
                    Section{"header_without_line_end", "[DISKFREE]", ""},
                    Section{"value_without_line_end", "[DISKFREE]\n77", "77"},
                    // The tail of an over-long line is not a line of its own.
                    Section{"header_in_long_line_tail", kLong + "[DISKFREE]\n5\n", ""},
                    Section{"header_after_long_line", kLong + kLong + "\n[DISKFREE]\n8\n", "8"},
                    Section{"long_value_cut", "[DISKFREE]\n" + kLong + "9\n",
                            std::string(128, 'x')}),
    [](const testing::TestParamInfo<Section>& i) { return i.param.name; });

struct Space {
    std::string line;
    long needed;
};

class RequiredSpace : public testing::TestWithParam<Space> {};

TEST_P(RequiredSpace, IsTheWholeNumberOfBytes) {
    Pc pc;
    // The freiplz step changes to D:\SUB before it reads the script, so the folder has to exist.
    pc.make_dir('D', "SUB");
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n" + GetParam().line + "\n"));
    auto r = pc.run("A:\\STEP.EXE freiplz", "");
    ASSERT_EQ(r.status, 40) << r.out;
    // With the line end in the search, an expected 1234 does not match a printed 12345.
    EXPECT_NE(r.out.find("needed=" + std::to_string(GetParam().needed) + "\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("back in D:\\SUB\n"), std::string::npos) << r.out;
}

// The line is read as a decimal number and its fraction dropped: "1234.9" gives 1234 and "1e3"
// gives 1000. Text without a number gives 0, and a value too large becomes 2147483647, the largest
// signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(Lines, RequiredSpace,
                         testing::Values(Space{"2000000", 2000000}, Space{"1234.9", 1234},
                                         Space{"1e3", 1000}, Space{"-5", -5}, Space{"", 0},
                                         Space{"lots", 0}, Space{"9999999999", 2147483647}),
                         [](const auto& i) {
                             // A minus sign is not allowed in a test name, so "-5" is spelt
                             // "minus5".
                             return vxsupport::case_name(
                                 "Line", i.param.line[0] == '-' ? "minus" + i.param.line.substr(1)
                                                                : i.param.line);
                         });

// The script made by the constructor has no [DISKFREE] section, so it is used unchanged.
TEST(RequiredSpace, MissingSectionNeedsNothing) {
    Pc pc;
    pc.make_dir('D', "SUB");
    auto r = pc.run("A:\\STEP.EXE freiplz", "");
    EXPECT_NE(r.out.find("needed=0\n"), std::string::npos) << r.out;
}

TEST(ScriptFile, MissingScriptEndsThroughTheFileError) {
    Pc pc;
    pc.remove('A', "VXINST.INI");
    // STEP uses language 1 when none is given, so the message is the English one, and no key is
    // needed to reach it.
    auto shown = pc.run("A:\\STEP.EXE value [DISKFREE]", "");
    ASSERT_EQ(shown.status, 125);
    EXPECT_EQ(vxtest::screen_at(shown, 1, 1, 11), vxtest::text_of("feh01"));
    EXPECT_EQ(pc.run("A:\\STEP.EXE value [DISKFREE]", "Enter").status, 0);
}

}  // namespace
