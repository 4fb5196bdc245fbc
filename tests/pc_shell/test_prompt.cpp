// The interactive prompt, typed at through the keyboard.
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Runs the shell with an empty first argument and a script of keys, then checks the echoed text,
// the exit status or whether the keys ran out.
class PromptTest : public ShellTest {};

TEST_F(PromptTest, RunsTypedLinesUntilExit) {
    auto r = run("", "\"ver\",Enter,\"exit\",Enter");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_EQ(r.out, "C:\\>ver\n\nMS-DOS Version 6.22\n\nC:\\>exit\n");
}

TEST_F(PromptTest, BackspaceAndEscEditTheLine) {
    auto r = run("", "\"vex\",Backspace,\"r\",Enter,\"junk\",Esc,\"exit\",Enter");
    // Backspace echoes as back, space, back, wiping the x. Esc prints a backslash and moves to a
    // fresh line without repeating the prompt.
    EXPECT_EQ(r.out, "C:\\>vex\b \br\n\nMS-DOS Version 6.22\n\nC:\\>junk\\\nexit\n");
}

TEST_F(PromptTest, PromptFollowsDriveAndDirectory) {
    std::filesystem::create_directories(host("D:\\WORK"));
    auto r = run("", "\"d:\",Enter,\"cd work\",Enter,Enter,\"exit\",Enter");
    EXPECT_EQ(r.out, "C:\\>d:\n\nD:\\>cd work\n\nD:\\WORK>\nD:\\WORK>exit\n");
}

TEST_F(PromptTest, RunningOutOfKeysEndsTheRun) {
    auto r = run("", "\"ver\",Enter");
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_NE(r.status, 0);
}

}  // namespace
}  // namespace shell_test
