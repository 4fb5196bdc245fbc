// vxpc as a person runs it from the host's shell: options, statuses, messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "../support/case_name.h"
#include "fixture.h"

namespace {

// What one run left behind: its exit status, or -1 when there was no normal exit, and the whole of
// both output streams.
struct Outcome {
    int status;
    std::string out, err;
};

// Gives each test its own temporary folder with a small machine in it, so files written by one
// test are not seen by another.
class VxpcCli : public ::testing::Test {
  protected:
    pctest::TempDir tmp;
    // Must be an absolute path: SetUp looks for it from the test's own directory, but run()
    // changes to the temporary folder before starting it.
    std::string vxpc = std::string(VX_BUILD_DIR) + "/vxpc";

    void SetUp() override {
        // The build makes vxpc before tests run; without it these tests cannot pass.
        ASSERT_TRUE(std::filesystem::exists(vxpc))
            << vxpc << " is missing (build the vxpc target before the tests)";
        // Drive C is one folder and drive A a list of two, which gives the disk numbers in --keys
        // something to be checked against.
        tmp.sub("c");
        tmp.sub("a1");
        tmp.sub("a2");
        // Relative folders: taken from the machine file's own folder.
        pctest::write_file(tmp.path() / "pc.ini", "[drives]\nC = c\nA = a1;a2\n");
    }

    // Binary mode keeps line ends as they were written. A file that cannot be opened reads as "",
    // the same as an empty one.
    std::string slurp(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Runs vxpc with the arguments (already quoted for sh), stdin from /dev/null.
    Outcome run(const std::string& args) {
        // The redirections come after the cd, so relative names in the arguments and both output
        // files land in the temporary folder. A later run in the same test overwrites out.txt and
        // err.txt, which is why their contents are copied into the Outcome.
        std::string cmd = "cd " + tmp.path().string() + " && " + vxpc + " " + args +
                          " </dev/null >out.txt 2>err.txt";
        // system() returns a wait status, not the exit code: on Linux an exit with 2 comes back as
        // 512. It has to be unpacked before it can be compared.
        int rc = std::system(cmd.c_str());
        return Outcome{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(tmp.path() / "out.txt"),
                       slurp(tmp.path() / "err.txt")};
    }
};

TEST_F(VxpcCli, RunsOneCommandLineAndCopiesItsOutput) {
    Outcome o = run("--machine pc.ini -- VER");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("MS-DOS Version 6.22\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "");
}

// HELLO.TXT exists only in the folder given by --drive, so TYPE can find it only if that folder
// has replaced the machine file's C. The command line here starts at the first word that is no
// option, without a "--".
TEST_F(VxpcCli, DriveOptionOverridesTheMachineFile) {
    tmp.sub("other");
    pctest::write_file(tmp.path() / "other" / "HELLO.TXT", "hi there\r\n");
    Outcome o = run("--machine pc.ini --drive C=other --set NAME=x TYPE HELLO.TXT");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("hi there"), std::string::npos) << o.out << o.err;
}

// No command is given, so the keys type VER themselves, and the wait after it finds the list
// empty. The screen file must hold 25 line ends, one for each text row, blank rows included.
TEST_F(VxpcCli, KeysRunningOutGive125TheMessageAndTheScreen) {
    Outcome o = run("--machine pc.ini --keys 'v,e,r,Enter' --screen screen.txt");
    EXPECT_EQ(o.status, 125);
    EXPECT_EQ(o.err, "vxpc: the key list ran out while the program waited for a key\n");
    std::string screen = slurp(tmp.path() / "screen.txt");
    EXPECT_NE(screen.find("MS-DOS Version 6.22"), std::string::npos) << screen;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
}

struct BadCall {
    const char* args;
    const char* message;  // part of what stderr says
};

// VxpcCli is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class VxpcRefuses : public VxpcCli, public ::testing::WithParamInterface<BadCall> {};

TEST_P(VxpcRefuses, WithStatus2AndAClearMessage) {
    pctest::write_file(tmp.path() / "bad.ini", "[drives]\nC = c\n\nthis is not ini\n");
    Outcome o = run(GetParam().args);
    EXPECT_EQ(o.status, 2) << GetParam().args;
    EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
}

// The rows go from unknown options and absent values to values that are refused for what they say.
// A time limit must be a number above 0 with nothing after it, so both 0 and 5s fail. Where a
// value is missing, the next option word must not be swallowed: "--machine --keys Enter" complains
// about --machine.
INSTANTIATE_TEST_SUITE_P(
    Vxpc, VxpcRefuses,
    ::testing::Values(
        BadCall{"--bogus", "unknown option --bogus"},
        BadCall{"--machine", "--machine needs a value"},
        BadCall{"--machine missing.ini VER", "missing.ini"},
        BadCall{"--machine bad.ini VER", "line 4: expected 'key = value' or [section]"},
        BadCall{"--machine pc.ini --keys 'Enter,Nope' VER", "unknown key 'Nope'"},
        BadCall{"--machine pc.ini --keys disk:5 VER", "disk:5"},
        BadCall{"--machine pc.ini --disc pc.ini VER", "no card in a socket"},
        BadCall{"--machine pc.ini --keys disc:1 VER", "no CD-ROM drive"},
        BadCall{"--disc nothing.iso VER", "nothing.iso does not exist"},
        BadCall{"--machine pc.ini --drive 7 VER", "expected X=DIR"},
        BadCall{"--machine pc.ini --set NOVALUE VER", "expected NAME=VALUE"},
        BadCall{"--machine pc.ini --cd 'C:\\NOPE' VER", "no such directory"},
        BadCall{"boot --machine pc.ini VER", "takes no command line"},
        // An option word is no value: no file named "--" is written.
        BadCall{"--machine pc.ini --screen -- VER", "--screen needs a value"},
        BadCall{"--machine pc.ini --trace --realtime VER", "--trace needs a value"},
        BadCall{"--machine --keys Enter VER", "--machine needs a value"},
        BadCall{"--machine pc.ini --time-limit 0 VER", "expected seconds above 0"},
        BadCall{"--machine pc.ini --time-limit 5s VER", "expected seconds above 0"},
        BadCall{"--machine pc.ini --time-limit -- VER", "--time-limit needs a value"}),
    [](const auto& i) { return vxsupport::case_name(i.param.args); });

struct BadMachine {
    const char* name;
    const char* ini;
    const char* message;  // part of what stderr says
};

// gtest finds this through the argument's namespace and prints the case's name in its reports
// instead of the bytes of the struct.
void PrintTo(const BadMachine& k, std::ostream* os) { *os << k.name; }

class VxpcRefusesMachineFile : public VxpcCli, public ::testing::WithParamInterface<BadMachine> {};

// A typo in the machine file must not run a different PC than the one written.
TEST_P(VxpcRefusesMachineFile, NamingTheLine) {
    pctest::write_file(tmp.path() / "m.ini", GetParam().ini);
    Outcome o = run("--machine m.ini -- DIR");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
    // DIR would print this heading, so its absence shows that the command was not run at all.
    EXPECT_EQ(o.out.find("Directory of"), std::string::npos) << o.out;
}

// Line numbers start at 1 and point at the faulty line itself: the section header for an unknown
// section, the key's line for an unknown key. A valid A drive does not excuse an empty C, and a
// list of bare semicolons counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Vxpc, VxpcRefusesMachineFile,
    ::testing::Values(
        BadMachine{"unknown_section", "[drives]\nC = c\n[vidoe]\nadapter = mono\n",
                   "line 3: unknown section [vidoe]"},
        BadMachine{"unknown_section_first", "[machine]\nname = x\n[drives]\nC = c\n",
                   "line 1: unknown section [machine]"},
        BadMachine{"unknown_key", "[drives]\nC = c\n[video]\nadaptor = mono\n",
                   "line 4: unknown key \"adaptor\" in [video]"},
        BadMachine{"empty_drive", "[drives]\nA = a1\nC =\n", "line 3: drive C: names no folder"},
        BadMachine{"drive_of_semicolons", "[drives]\nC = ;;\n", "line 2: drive C: names no folder"},
        BadMachine{"no_drives_section", "[video]\nadapter = mono\n", "maps no drive"},
        BadMachine{"empty_drives_section", "[drives]\n; none yet\n", "maps no drive"}),
    [](const auto& info) { return std::string(info.param.name); });

// Status 2 alone would not show that the run stopped early, so the test also looks for a stray
// file named "--" and for output of VER.
TEST_F(VxpcCli, OptionWordAfterAnOptionIsRefusedAndNothingIsWritten) {
    Outcome o = run("--machine pc.ini --screen -- VER");
    EXPECT_EQ(o.status, 2);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "--"));
    EXPECT_EQ(o.out.find("MS-DOS"), std::string::npos) << o.out;
    // The = form takes any value.
    o = run("--machine pc.ini --screen=--x -- VER");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "--x"));
}

// Without a terminal and without --keys, the message says so and how to give keys.
TEST_F(VxpcCli, NoTerminalAndNoKeysSaysHowToGiveKeys) {
    // run() takes stdin from /dev/null, so there is no terminal to read from. The status is 125 as
    // for a used-up key list, and only the message tells the two apart.
    Outcome o = run("--machine pc.ini");
    EXPECT_EQ(o.status, 125);
    EXPECT_NE(o.err.find("there is no terminal"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--keys"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("key list ran out"), std::string::npos) << o.err;
}

TEST_F(VxpcCli, TimeLimitEndsAnEndlessProgramWith124) {
    pctest::write_file(tmp.path() / "c" / "LOOP.COM", std::string("\xEB\xFE", 2));
    Outcome o = run("--machine pc.ini --time-limit 1.5 --screen s.txt -- LOOP");
    EXPECT_EQ(o.status, 124);
    EXPECT_NE(o.err.find("vxpc: the time limit of 1.5 s (virtual time) ran out"), std::string::npos)
        << o.err;
    // A COM program starts at offset 100h and this one never gets past its first instruction, so
    // the message must give that offset.
    EXPECT_NE(o.err.find(":0100"), std::string::npos) << o.err;
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "s.txt"));
    // A program that ends in time is not touched.
    EXPECT_EQ(run("--machine pc.ini --time-limit 1.5 -- VER").status, 0);
}

TEST_F(VxpcCli, ScreenFileThatCannotBeWrittenFailsBeforeRunning) {
    // Two ways to fail: a folder that does not exist, and a name that is itself a folder. The run
    // with a good name afterwards shows that VER does print when the option is accepted.
    for (const char* screen : {"nodir/screen.txt", "c"}) {
        Outcome o = run(std::string("--machine pc.ini --screen ") + screen + " -- VER");
        EXPECT_EQ(o.status, 2) << screen;
        EXPECT_NE(o.err.find("--screen"), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("MS-DOS"), std::string::npos) << o.out;
    }
    Outcome ok = run("--machine pc.ini --screen screen.txt -- VER");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(slurp(tmp.path() / "screen.txt").find("MS-DOS Version 6.22"), std::string::npos);
}

// Each batch file prints its own words, so the output tells which one ran. "booted" means
// AUTOEXEC.BAT ran, and its absence after "--" shows that the word was taken as a command and not
// as a boot.
TEST_F(VxpcCli, BootFollowsTheOptionsOrComesFirstAndDashDashRunsADosBoot) {
    pctest::write_file(tmp.path() / "c" / "AUTOEXEC.BAT", "@ECHO OFF\r\nECHO booted\r\n");
    pctest::write_file(tmp.path() / "c" / "BOOT.BAT", "@ECHO OFF\r\nECHO a program named BOOT\r\n");
    for (const char* args :
         {"--machine pc.ini boot", "boot --machine pc.ini", "--machine pc.ini boot --set X=1",
          "--machine=pc.ini --cd 'C:\\' boot"}) {
        Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << args << ": " << o.err;
        EXPECT_NE(o.out.find("booted"), std::string::npos) << args << ": " << o.out;
        EXPECT_EQ(o.out.find("Bad command"), std::string::npos) << args << ": " << o.out;
    }
    for (const char* args : {"--machine pc.ini -- BOOT", "--machine pc.ini -- boot"}) {
        Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << args << ": " << o.err;
        EXPECT_NE(o.out.find("a program named BOOT"), std::string::npos) << args << ": " << o.out;
        EXPECT_EQ(o.out.find("booted"), std::string::npos) << args << ": " << o.out;
    }
    // The first boot selects the mode; the second is then a command line, which that mode refuses.
    Outcome twice = run("--machine pc.ini boot boot");
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("takes no command line"), std::string::npos) << twice.err;
}

// make demo runs the installer; its normal endings are no failure of make.
struct DemoEnd {
    const char* name;
    int installer_status;
    bool make_succeeds;
    const char* words;
};

void PrintTo(const DemoEnd& k, std::ostream* os) { *os << k.name; }

class MakeDemo : public ::testing::TestWithParam<DemoEnd> {};

TEST_P(MakeDemo, ReportsTheInstallersStatusInWords) {
    pctest::TempDir tmp;
    // A stand-in for vxpc that notes its arguments and ends as the installer would.
    // The build is taken as it stands: other tests read build/demo meanwhile.
    pctest::write_file(tmp.path() / "fake-vxpc",
                       "#!/bin/sh\necho \"$@\" > " + (tmp.path() / "args.txt").string() +
                           "\nexit " + std::to_string(GetParam().installer_status) + "\n");
    // write_file() makes an ordinary file; without the execute permission make could not start it.
    std::filesystem::permissions(tmp.path() / "fake-vxpc", std::filesystem::perms::owner_all);
    // -o tells make to treat build and disks as up to date, so neither is remade. VXPC given on
    // the command line takes precedence over a value set in the makefile, which puts the script in
    // vxpc's place.
    std::string cmd = "make -s -C " + std::string(VX_SOURCE_DIR) +
                      " -o build -o disks demo VXPC=" + (tmp.path() / "fake-vxpc").string() + " >" +
                      (tmp.path() / "out.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream f(tmp.path() / "out.txt");
    std::stringstream out;
    out << f.rdbuf();
    ASSERT_TRUE(WIFEXITED(rc));
    // Only success or failure is compared, since make reports a failed recipe with a status of its
    // own. The installer's number is looked for in the words instead.
    EXPECT_EQ(WEXITSTATUS(rc) == 0, GetParam().make_succeeds) << out.str();
    EXPECT_NE(out.str().find(GetParam().words), std::string::npos) << out.str();
    std::ifstream a(tmp.path() / "args.txt");
    std::string args;
    std::getline(a, args);
    EXPECT_EQ(args, "--cd A:\\ -- VXINST.EXE");
}

// Status 3 is the completed installation and 0 the aborted one, and make succeeds for both; 1 and
// 125 make it fail.
INSTANTIATE_TEST_SUITE_P(
    Installer, MakeDemo,
    ::testing::Values(DemoEnd{"complete", 3, true, "installation complete (status 3)"},
                      DemoEnd{"aborted", 0, true, "(status 0)"},
                      DemoEnd{"missing_file", 1, false, "distribution file is missing"},
                      DemoEnd{"vxpc_error", 125, false, "vxpc failed (status 125)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VxpcCli, HelpListsTheOptions) {
    Outcome o = run("--help");
    EXPECT_EQ(o.status, 0);
    for (const char* opt : {"--machine", "--drive", "--cd", "--set", "--keys", "--screen",
                            "--trace", "--realtime", "--time-limit", "Ctrl-Break"})
        EXPECT_NE(o.out.find(opt), std::string::npos) << opt;
}

TEST_F(VxpcCli, ImagesAreWrittenIntoAFolder) {
    Outcome o = run("images imgs");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "imgs"));
}

}  // namespace
