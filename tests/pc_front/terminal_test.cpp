// The terminal front-end as a user meets it: vxpc on a pseudo-terminal. A
// program that draws the screen (the real VXINST.EXE: video memory and the
// BIOS cursor) gets the full-screen view; one that prints through DOS stays
// in line mode, its text in the terminal's own scrollback.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_vxpc.h"

namespace {

namespace fs = std::filesystem;

const std::string alternate_screen = "\x1b[?1049h";

struct TerminalRun {
    std::string out;
    bool ended = false;  // vxpc ended by itself
};

// Runs vxpc with `args` on a 100 x 30 pseudo-terminal until `until` shows in
// what it writes, it ends, or 30 s pass; then stops it.
TerminalRun run_on_terminal(std::vector<std::string> args, const std::string& until) {
    int fd = -1;
    const pid_t pid = start_vxpc_on_pty(std::move(args), fd, 30, 100, "xterm");
    TerminalRun run;
    if (pid < 0) return run;
    auto read_some = [&](int wait_ms) { return read_pty(fd, run.out, wait_ms); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (run.out.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
        read_some(100);
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.ended = true;
            while (read_some(50)) {
            }
            break;
        }
    }
    if (!run.ended) {
        kill(pid, SIGTERM);
        // Its last words (the terminal put back) must not block on a full pty.
        while (waitpid(pid, &status, WNOHANG) == 0) read_some(20);
    }
    close(fd);
    return run;
}

std::string disks() {
    const fs::path demo = fs::path(VX_BUILD_DIR) / "demo";
    return "A=" + (demo / "disk1").string() + ";" + (demo / "disk2").string();
}

TEST(Terminal, RealInstallerIsDrawnFullScreen) {
    const TerminalRun run =
        run_on_terminal({"--drive", disks(), "--cd", "A:\\", "--", "VXINST.EXE"}, "VANTREX");
    EXPECT_NE(run.out.find(alternate_screen), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("VANTREX"), std::string::npos)
        << "the installer's first screen never reached the terminal:\n"
        << run.out;
}

struct LineCase {
    const char* name;
    std::vector<std::string> command;
    const char* text;
};

class TerminalLineMode : public testing::TestWithParam<LineCase> {};

TEST_P(TerminalLineMode, DosOutputStaysText) {
    std::vector<std::string> args{"--drive", disks(), "--"};
    for (const std::string& c : GetParam().command) args.push_back(c);
    const TerminalRun run = run_on_terminal(args, "\x01never\x01");
    EXPECT_TRUE(run.ended) << run.out;
    EXPECT_NE(run.out.find(GetParam().text), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(alternate_screen), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, TerminalLineMode,
                         testing::Values(LineCase{"ShellCommand", {"VER"}, "MS-DOS Version 6.22"},
                                         LineCase{"RealEnablerHelp",
                                                  {"A:\\VXPOINT.EXE", "/?"},
                                                  "VANTREX PC Card Point Enabler"}),
                         [](const testing::TestParamInfo<LineCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
