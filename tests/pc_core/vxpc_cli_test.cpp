// vxpc as a person runs it from the host's shell: options, statuses, messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "../support/case_name.h"
#include "fixture.h"

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

class VxpcCli : public ::testing::Test {
  protected:
    pctest::TempDir tmp;
    std::string vxpc = std::string(VX_BUILD_DIR) + "/vxpc";

    void SetUp() override {
        // The build makes vxpc before tests run; without it these tests cannot pass.
        ASSERT_TRUE(std::filesystem::exists(vxpc))
            << vxpc << " is missing (build the vxpc target before the tests)";
        tmp.sub("c");
        tmp.sub("a1");
        tmp.sub("a2");
        // Relative folders: taken from the machine file's own folder.
        pctest::write_file(tmp.path() / "pc.ini", "[drives]\nC = c\nA = a1;a2\n");
    }

    std::string slurp(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // Runs vxpc with the arguments (already quoted for sh), stdin from /dev/null.
    Outcome run(const std::string& args) {
        std::string cmd = "cd " + tmp.path().string() + " && " + vxpc + " " + args +
                          " </dev/null >out.txt 2>err.txt";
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

TEST_F(VxpcCli, DriveOptionOverridesTheMachineFile) {
    tmp.sub("other");
    pctest::write_file(tmp.path() / "other" / "HELLO.TXT", "hi there\r\n");
    Outcome o = run("--machine pc.ini --drive C=other --set NAME=x TYPE HELLO.TXT");
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("hi there"), std::string::npos) << o.out << o.err;
}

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

class VxpcRefuses : public VxpcCli, public ::testing::WithParamInterface<BadCall> {};

TEST_P(VxpcRefuses, WithStatus2AndAClearMessage) {
    pctest::write_file(tmp.path() / "bad.ini", "[drives]\nC = c\n\nthis is not ini\n");
    Outcome o = run(GetParam().args);
    EXPECT_EQ(o.status, 2) << GetParam().args;
    EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Vxpc, VxpcRefuses,
    ::testing::Values(BadCall{"--bogus", "unknown option --bogus"},
                      BadCall{"--machine", "--machine needs a value"},
                      BadCall{"--machine missing.ini VER", "missing.ini"},
                      BadCall{"--machine bad.ini VER",
                              "line 4: expected 'key = value' or [section]"},
                      BadCall{"--machine pc.ini --keys 'Enter,Nope' VER", "unknown key 'Nope'"},
                      BadCall{"--machine pc.ini --keys disk:5 VER", "disk:5"},
                      BadCall{"--machine pc.ini --drive 7 VER", "expected X=DIR"},
                      BadCall{"--machine pc.ini --set NOVALUE VER", "expected NAME=VALUE"},
                      BadCall{"--machine pc.ini --cd 'C:\\NOPE' VER", "no such directory"},
                      BadCall{"boot --machine pc.ini VER", "takes no command line"}),
    [](const auto& i) { return vxsupport::case_name(i.param.args); });

TEST_F(VxpcCli, HelpListsTheOptions) {
    Outcome o = run("--help");
    EXPECT_EQ(o.status, 0);
    for (const char* opt :
         {"--machine", "--drive", "--cd", "--set", "--keys", "--screen", "--trace", "--realtime"})
        EXPECT_NE(o.out.find(opt), std::string::npos) << opt;
}

TEST_F(VxpcCli, ImagesAreWrittenIntoAFolder) {
    Outcome o = run("images imgs");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "imgs"));
}

}  // namespace
