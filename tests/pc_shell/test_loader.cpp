// Running programs: the argument vector, exit from any depth, exit status,
// streams left open, the environment a child gets, files the loader refuses.
#include <stdexcept>

#include "../support/case_name.h"
#include "pc/dos/images.h"
#include "pc/dos/loader.h"
#include "pc/dos/program.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Runs registered test programs by command line and checks their output, exit status and
// leftovers, then tests the EXE image helpers by themselves. SetUp puts three programs in C:\BIN,
// and the tests start them by bare name; other programs are added where a test needs them. Tests
// that set variables go through run_headless_on with RunOptions instead of run. The ExeImage tests
// need no machine: they build images with make_exe or make_exe_around and take them apart with
// exe_load_image and find_tag.
class LoaderTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        put_program("C:\\BIN\\ARGS.EXE", "T-ARGS");
        put_program("C:\\BIN\\EXITER.EXE", "T-EXIT");
        put_program("C:\\BIN\\ENV.EXE", "T-ENV");
    }
};

// T-ARGS prints each argument in brackets, so an empty argument still shows, as [].
struct ArgsCase {
    const char* line;
    const char* printed;
};

// LoaderTest is already a gtest fixture, so the parameter comes in through the interface class and
// not through TestWithParam, which would bring in a second Test base.
class ArgvTest : public LoaderTest, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(ArgvTest, ProgramSeesTheWordsOfItsTail) {
    auto r = run(GetParam().line);
    EXPECT_EQ(r.out, GetParam().printed);
}

// Quotes group characters and then vanish, even inside a word: a"b c"d is the one argument ab cd.
// A > within quotes is text, while one outside redirects, which leaves the captured output empty.
// In args/x the slash ends the program name and also starts the first argument. The generator at
// the end turns each command line into a test name.
INSTANTIATE_TEST_SUITE_P(
    Splitting, ArgvTest,
    ::testing::Values(ArgsCase{"args", "[C:\\BIN\\ARGS.EXE]\n"},
                      ArgsCase{"C:\\BIN\\args.exe /SA /I", "[C:\\BIN\\ARGS.EXE][/SA][/I]\n"},
                      ArgsCase{"args   a\t\tb  ", "[C:\\BIN\\ARGS.EXE][a][b]\n"},
                      ArgsCase{"args \"two words\" x", "[C:\\BIN\\ARGS.EXE][two words][x]\n"},
                      ArgsCase{"args a\"b c\"d", "[C:\\BIN\\ARGS.EXE][ab cd]\n"},
                      ArgsCase{"args \"\" end", "[C:\\BIN\\ARGS.EXE][][end]\n"},
                      ArgsCase{"args/x", "[C:\\BIN\\ARGS.EXE][/x]\n"},
                      ArgsCase{"args \"a>b\" >NUL", ""},
                      ArgsCase{"args \"a>b\"", "[C:\\BIN\\ARGS.EXE][a>b]\n"}),
    [](const auto& i) { return vxsupport::case_name(i.param.line); });

TEST_F(LoaderTest, ExitFromDepthUnwindsObjectsInReverseOrder) {
    auto r = run("exiter");
    EXPECT_EQ(r.status, 7);
    // Three inner objects go before the two outer ones, so the exit must run destructors up
    // through every nested call before the program is taken off.
    EXPECT_EQ(r.out, "~inner\n~inner\n~inner\n~second\n~first\n");
    EXPECT_TRUE(machine().running().empty());
}

TEST_F(LoaderTest, ExitStatusIsItsLowByte) {
    // 261 is 105h, of which the low byte 5 remains; 255 is the largest status that passes
    // unchanged.
    for (auto [given, seen] : {std::pair{0, 0}, {3, 3}, {255, 255}, {256 + 5, 5}}) {
        EXPECT_EQ(run("exiter " + std::to_string(given)).status, seen) << given;
    }
}

TEST_F(LoaderTest, StreamsLeftOpenAreClosedAfterTheRun) {
    put_program("C:\\BIN\\LEAVE.EXE", "T-OPEN");
    EXPECT_EQ(run("leave").status, 0);
    EXPECT_EQ(read("C:\\LEFT.TXT"), "left open\r\n");
}

TEST_F(LoaderTest, AFailingProgramIsTakenOffAndItsStreamsClosed) {
    put_program("C:\\BIN\\THROWER.EXE", "T-THROW");
    // The exception leaves through run() itself, so the cleanup checked below has to happen while
    // it passes.
    EXPECT_THROW(run("thrower"), std::runtime_error);
    EXPECT_TRUE(machine().running().empty());
    EXPECT_EQ(read("C:\\THROWN.TXT"), "before\r\n");
}

TEST_F(LoaderTest, ChildGetsACopyOfTheParentsEnvironment) {
    put_program("C:\\BIN\\PARENT.EXE", "T-PARENT");
    pc::RunOptions opt;
    opt.set = {"FOO=abc"};
    auto r = pc::run_headless_on(machine(), "parent", opt);
    // The in-place change reaches the child; the child's SET does not reach back.
    EXPECT_EQ(r.out, "FOO=xyz\nparent FOO=xyz\n");
}

TEST_F(LoaderTest, EnvironmentNamesAreCaseSensitive) {
    pc::RunOptions opt;
    opt.set = {"FOO=abc"};
    EXPECT_EQ(pc::run_headless_on(machine(), "env FOO", opt).out, "FOO=abc\n");
    // A lookup that ignored case would find FOO=abc here.
    EXPECT_EQ(pc::run_headless_on(machine(), "env foo", opt).out, "foo=(none)\n");
}

// dos::system runs the interpreter COMSPEC names with "/C line", as DOS's C
// library does; a COMMAND.COM, or a name that is no file, is vxpc's own.
TEST_F(LoaderTest, SystemRunsTheInterpreterThatComspecNames) {
    put_program("C:\\BIN\\SYS.EXE", "T-SYSTEM");
    put_program("C:\\BIN\\MYSHELL.EXE", "T-ARGS");
    // This COMMAND.COM is really T-ARGS and would print its words in brackets if it were run. The
    // plain "hi" expected below therefore shows that the built-in interpreter took the line.
    put_program("C:\\BIN\\COMMAND.COM", "T-ARGS");
    const struct {
        const char* comspec;
        const char* out;
    } cases[] = {
        {"C:\\BIN\\MYSHELL.EXE", "[C:\\BIN\\MYSHELL.EXE][/C][echo][hi]\nsystem gave 0\n"},
        {"C:\\BIN\\COMMAND.COM", "hi\nsystem gave 0\n"},
        {"C:\\NONE\\SHELL.EXE", "hi\nsystem gave 0\n"},
    };
    for (const auto& c : cases) {
        pc::RunOptions opt;
        opt.set = {std::string("COMSPEC=") + c.comspec};
        EXPECT_EQ(pc::run_headless_on(machine(), "sys echo hi", opt).out, c.out) << c.comspec;
    }
}

struct RefusedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

TEST_F(LoaderTest, FilesWithoutAKnownProgramAreRefused) {
    // A well-formed EXE, refused because no program is registered under its tag.
    auto exe = pc::make_exe("NO-SUCH-TAG", {0x90});
    auto sys = pc::make_sys("T-DRV", "TESTDRV$");
    // Carries the tag of a registered program but does not start with MZ. For a name ending in
    // .EXE the tag alone is not enough, and the message differs from that for an unknown program.
    std::vector<uint8_t> no_mz = {'X', 'Y', 0};
    auto tagged = pc::tag_bytes("T-ARGS");
    no_mz.insert(no_mz.end(), tagged.begin(), tagged.end());
    const RefusedCase cases[] = {
        {"C:\\UNKNOWN.EXE", exe, "Bad command or file name\n"},
        {"C:\\EMPTY.COM", {}, "Bad command or file name\n"},
        {"C:\\DRIVER.COM", sys, "Bad command or file name\n"},
        {"C:\\NOMZ.EXE", no_mz, "Error in EXE file\n"},
    };
    for (const auto& c : cases) {
        write(c.name, c.bytes);
        auto r = run(c.name);
        EXPECT_EQ(r.out, c.message) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
    }
}

TEST_F(LoaderTest, ComImageRunsWithTheTagAnywhere) {
    std::vector<uint8_t> com(300, 0x90);
    auto tag = pc::tag_bytes("T-ARGS");
    // The tag goes in after 100 of the 300 filler bytes, so looking at the start or the end of the
    // file alone would miss it.
    com.insert(com.begin() + 100, tag.begin(), tag.end());
    write("C:\\TOOLS\\PLAIN.COM", com);
    // The line names no extension, yet the program sees its full file name with .COM as the first
    // argument.
    EXPECT_EQ(run("C:\\TOOLS\\PLAIN x").out, "[C:\\TOOLS\\PLAIN.COM][x]\n");
}

TEST(ExeImage, HeaderDescribesTheLoadImage) {
    // 700 bytes are one 512-byte page and 188 bytes of a second, so the load size comes out right
    // only if the header's page count and last-page length agree.
    const std::vector<uint8_t> image(700, 0x41);
    const auto exe = pc::make_exe("TAG", image, 0x05AF, 0, 0, 0, 0, 0xFFFF);
    ASSERT_TRUE(pc::is_mz(exe));
    EXPECT_EQ(exe[0x14] | exe[0x15] << 8, 0x05AF);  // IP
    EXPECT_EQ(exe[0x06] | exe[0x07] << 8, 0);       // no relocations
    EXPECT_EQ(exe[0x0C] | exe[0x0D] << 8, 0xFFFF);  // maximum extra memory
    auto loaded = pc::exe_load_image(exe);
    ASSERT_TRUE(loaded);
    // The load image comes back without the tag, which make_exe puts behind it; find_tag still
    // finds it because it is given the whole file.
    EXPECT_EQ(*loaded, image);
    EXPECT_EQ(pc::find_tag(exe), "TAG");
}

TEST(ExeImage, AnImageThatCarriesItsTagKeepsItInTheLoadImage) {
    std::vector<uint8_t> image = pc::exit_stub();
    const auto tag = pc::tag_bytes("INSIDE");
    image.insert(image.end(), tag.begin(), tag.end());
    const auto exe = pc::make_exe_around(image, 0x0000);
    // Here the tag is part of the program's own bytes, so it must come back with them.
    EXPECT_EQ(pc::exe_load_image(exe), image);
    EXPECT_EQ(pc::find_tag(exe), "INSIDE");
    // The trailing form differs only in where the tag lies.
    auto trailing = pc::make_exe("INSIDE", pc::exit_stub());
    EXPECT_EQ(pc::exe_load_image(trailing), pc::exit_stub());
    // Both files hold the same stub and the same tag bytes, so moving the tag must not change the
    // length.
    EXPECT_EQ(trailing.size(), exe.size());
}

TEST(ExeImage, InconsistentHeadersAreRefused) {
    auto exe = pc::make_exe("TAG", std::vector<uint8_t>(100, 1));
    auto no_pages = exe;
    // Bytes 4 and 5 are the page count; zero pages leave no room even for the header.
    no_pages[4] = no_pages[5] = 0;
    auto huge_header = exe;
    // Byte 8 is the low byte of the header size in 16-byte paragraphs. FFh claims at least 4080
    // bytes, more than this small file has.
    huge_header[8] = 0xFF;
    // Ten bytes end in the middle of the header, so its later fields must not be read.
    auto short_file = std::vector<uint8_t>(exe.begin(), exe.begin() + 10);
    for (const auto& bad : {no_pages, huge_header, short_file}) {
        EXPECT_FALSE(pc::exe_load_image(bad));
    }
}

}  // namespace
}  // namespace shell_test
