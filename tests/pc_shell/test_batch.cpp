// Batch files: echo, parameters, labels, conditions, CALL and chaining.
#include "shell_fixture.h"

namespace shell_test {
namespace {

class BatchTest : public ShellTest {
  protected:
    // The base class goes first: put_program() needs the root folder it makes.
    void SetUp() override {
        ShellTest::SetUp();
        put_program("C:\\BIN\\STAT.EXE", "T-STAT");
    }
};

TEST_F(BatchTest, EchoOnShowsEachLineWithThePrompt) {
    write("C:\\T.BAT", "echo one\r\n@echo two\r\n\r\necho off\r\necho three\r\n");
    // A shown line is preceded by an empty line and the prompt. "@" hides its own line only, the
    // blank line leaves no trace, and ECHO OFF is itself still shown.
    EXPECT_EQ(run("C:\\T").out, "\nC:\\>echo one\none\ntwo\n\nC:\\>echo off\nthree\n");
}

TEST_F(BatchTest, EchoStateEndsWithTheBatchFile) {
    write("C:\\QUIET.BAT", "@echo off\r\necho inside\r\n");
    write("C:\\OUTER.BAT", "@call C:\\QUIET\r\necho after\r\n");
    // A called batch file's ECHO OFF holds for its caller too.
    EXPECT_EQ(run("C:\\OUTER").out, "inside\nafter\n");
}

TEST_F(BatchTest, ParametersAndShift) {
    write("C:\\P.BAT", "@echo %0 [%1] [%2] [%3] 100%%\r\n@shift\r\n@echo %0 %1\r\n");
    // Comma and space both separate parameters, quotes stay part of one, and "%%" gives a single
    // "%". SHIFT moves %0 as well: it becomes "alpha" and %1 "beta".
    EXPECT_EQ(run("c:\\p alpha,beta \"x y\"").out,
              "c:\\p [alpha] [beta] [\"x y\"] 100%\nalpha beta\n");
}

TEST_F(BatchTest, EnvironmentVariablesInLines) {
    write("C:\\E.BAT", "@echo path is %PATH%, unset is [%NOPE%]\r\n");
    EXPECT_EQ(run("C:\\E").out, "path is C:\\BIN, unset is []\n");
}

TEST_F(BatchTest, GotoAndIfErrorlevel) {
    write("C:\\G.BAT",
          "@echo off\r\nstat %1 >NUL\r\nif errorlevel 3 goto high\r\necho low\r\ngoto end\r\n"
          ":high\r\necho high\r\n:end\r\nif not errorlevel 1 echo zero\r\n");
    // IF ERRORLEVEL n holds for n and above. With 2 the test for 3 fails and the one for 1 holds,
    // so only "low" appears; with 0 the negated test adds "zero".
    EXPECT_EQ(run("C:\\G 3").out, "high\n");
    EXPECT_EQ(run("C:\\G 2").out, "low\n");
    EXPECT_EQ(run("C:\\G 0").out, "low\nzero\n");
}

TEST_F(BatchTest, IfExistAndStrings) {
    write("C:\\THERE.TXT", "x");
    write("C:\\I.BAT",
          "@if exist C:\\THERE.TXT echo there\r\n@if not exist C:\\GONE.TXT echo gone\r\n"
          "@if %1==yes echo said yes\r\n@if not \"%1\"==\"yes\" echo said no\r\n");
    EXPECT_EQ(run("C:\\I yes").out, "there\ngone\nsaid yes\n");
    EXPECT_EQ(run("C:\\I no").out, "there\ngone\nsaid no\n");
}

TEST_F(BatchTest, MissingLabelEndsTheBatchFile) {
    write("C:\\L.BAT", "@goto nowhere\r\n@echo not reached\r\n");
    EXPECT_EQ(run("C:\\L").out, "Label not found\n");
}

TEST_F(BatchTest, CallReturnsButAPlainStartDoesNot) {
    write("C:\\SUB.BAT", "@echo in sub %1\r\n");
    write("C:\\MAIN.BAT", "@call C:\\SUB first\r\n@C:\\SUB second\r\n@echo not reached\r\n");
    // CALL comes back to the next line, but the plain start hands over for good, so the third line
    // never runs.
    EXPECT_EQ(run("C:\\MAIN").out, "in sub first\nin sub second\n");
}

TEST_F(BatchTest, EndlessCallNestingIsStopped) {
    write("C:\\SELF.BAT", "@call C:\\SELF\r\n");
    auto r = run("C:\\SELF");
    // Only the message is looked for, so the depth at which nesting stops is left open.
    EXPECT_NE(r.out.find("Insufficient memory"), std::string::npos);
}

TEST_F(BatchTest, RedirectionInsideABatchFile) {
    write("C:\\R.BAT", "@ver >C:\\V.TXT\r\n@echo done\r\n");
    EXPECT_EQ(run("C:\\R").out, "done\n");
    // The redirected file holds CR LF line ends, while the captured screen text in the other tests
    // has plain LF.
    EXPECT_EQ(read("C:\\V.TXT"), "\r\nMS-DOS Version 6.22\r\n");
}

}  // namespace
}  // namespace shell_test
