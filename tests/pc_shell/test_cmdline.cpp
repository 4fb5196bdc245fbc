// Splitting a command line once: command word, tail, redirections.
#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "pc/dos/cmdline.h"
#include "pc/dos/loader.h"

namespace {

using pc::shell::parse_command_line;
using pc::shell::Redirect;

// Table rows pair a typed line with the parts the parser has to return: the command word, the tail
// and the redirections in the order they were typed. The parameterised test compares these parts
// and wants an empty error, so a row must be a line that parses. Failing lines, the quiet flag and
// the two splitters that later cut a tail into words have tests of their own below. The tail is
// compared byte for byte, blanks included.
struct LineCase {
    const char* line;
    const char* word;
    const char* tail;
    std::vector<std::pair<Redirect::Kind, std::string>> redirects;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, SplitsOnce) {
    const auto& c = GetParam();
    const auto cl = parse_command_line(c.line);
    EXPECT_EQ(cl.word, c.word);
    EXPECT_EQ(cl.tail, c.tail);
    // ASSERT stops the test here, because the loop below indexes the parsed list by the expected
    // count and would read past a shorter one.
    ASSERT_EQ(cl.redirects.size(), c.redirects.size());
    for (size_t i = 0; i < c.redirects.size(); ++i) {
        EXPECT_EQ(cl.redirects[i].kind, c.redirects[i].first);
        EXPECT_EQ(cl.redirects[i].target, c.redirects[i].second);
    }
    EXPECT_TRUE(cl.error.empty());
}

// A redirection is cut out and the text around it stays. In "prog <in.txt >out.txt" the blank
// before each sign remains, so the tail is two blanks.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"copy X C:\\VX /v >NUL", "copy", " X C:\\VX /v ", {{Redirect::out, "NUL"}}},
        LineCase{"ver>c:\\ver.$$$", "ver", "", {{Redirect::out, "c:\\ver.$$$"}}},
        LineCase{"copy A B>NUL", "copy", " A B", {{Redirect::out, "NUL"}}},
        LineCase{"DEVICE.COM C:\\X.SYS /A >>C:\\TEMP\\d001.$$$",
                 "DEVICE.COM",
                 " C:\\X.SYS /A ",
                 {{Redirect::append, "C:\\TEMP\\d001.$$$"}}},
        LineCase{"echo krpzigrchgn >C:\\d001.$$$",
                 "echo",
                 " krpzigrchgn ",
                 {{Redirect::out, "C:\\d001.$$$"}}},
        LineCase{"echo \"a>b\" > out.txt", "echo", " \"a>b\" ", {{Redirect::out, "out.txt"}}},
        LineCase{"prog <in.txt >out.txt",
                 "prog",
                 "  ",
                 {{Redirect::in, "in.txt"}, {Redirect::out, "out.txt"}}},
        LineCase{"  @echo.", "echo.", "", {}}, LineCase{"dir/w", "dir", "/w", {}},
        LineCase{"\"C:\\VX\\PROG.EXE\" a", "C:\\VX\\PROG.EXE", " a", {}},
        LineCase{"a|b;c", "a|b", ";c", {}}),
    [](const auto& i) { return vxsupport::case_name(i.param.line); });

TEST(CommandLine, RedirectionWithoutTargetIsASyntaxError) {
    EXPECT_EQ(parse_command_line("ver >").error, "Syntax error");
    EXPECT_EQ(parse_command_line("ver >> ").error, "Syntax error");
}

TEST(CommandLine, AtSignMakesTheLineQuiet) {
    EXPECT_TRUE(parse_command_line("@echo off").quiet);
    EXPECT_FALSE(parse_command_line("echo @").quiet);
}

// A slash starts a switch even right after a closing quote. Switches come back without the slash
// and in upper case.
TEST(CommandLine, BuiltinWordsSplitSwitchesAndQuotes) {
    const auto w = pc::shell::split_words(" X.TXT \"A B\"/v /Y");
    EXPECT_EQ(w.args, (std::vector<std::string>{"X.TXT", "A B"}));
    EXPECT_EQ(w.switches, (std::vector<std::string>{"V", "Y"}));
}

// Unlike split_words, the slash stays in the word. An unclosed quote runs to the end, and a
// carriage return ends the tail.
TEST(CommandTail, SplitAtBlanksAndTabsWithQuotesGrouping) {
    using V = std::vector<std::string>;
    EXPECT_EQ(pc::split_args(""), V{});
    EXPECT_EQ(pc::split_args(" /SA /I"), (V{"/SA", "/I"}));
    EXPECT_EQ(pc::split_args("\ta\t b "), (V{"a", "b"}));
    EXPECT_EQ(pc::split_args("\"x y\" z"), (V{"x y", "z"}));
    EXPECT_EQ(pc::split_args("open\"ended"), (V{"openended"}));
    EXPECT_EQ(pc::split_args("a\r\nb"), (V{"a"}));
}

}  // namespace
