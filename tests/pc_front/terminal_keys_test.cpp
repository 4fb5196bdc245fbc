// The terminal as a newcomer meets it, on a pseudo-terminal: Ctrl-C is
// Ctrl-Break for the program (a second one within a second ends vxpc), keys
// typed while the terminal is too small are not the program's, a dumb
// terminal is told what is missing and shown the screen as text, the last
// screen of a 50-line program stays, a monochrome adapter shows attributes.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "pty_vxpc.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Small COM programs, as bytes.
// Sets the cursor (int 10h: the full-screen view), writes 'X' into video
// memory, waits for a key through int 16h and ends with the key's character
// as its status.
const std::string draw_then_key(
    "\xB4\x02\x31\xDB\x31\xD2\xCD\x10"
    "\xB8\x00\xB8\x8E\xC0\x26\xC6\x06\x00\x00\x58"
    "\x30\xE4\xCD\x16\xB4\x4C\xCD\x21",
    27);
// Asks DOS for the input status for ever (each call checks for Ctrl-C).
const std::string poll_dos("\xB4\x0B\xCD\x21\xEB\xFA", 6);
// Hooks int 23h with a handler that prints "B" and returns, then asks DOS
// for the input status for ever.
const std::string counts_breaks(
    "\xBA\x0E\x01\xB8\x23\x25\xCD\x21"
    "\xB4\x0B\xCD\x21\xEB\xFA"
    "\x50\x52\xB2\x42\xB4\x02\xCD\x21\x5A\x58\xCF",
    25);
// 50 lines (int 10h 1112h), "END" in row 46 through video memory, then the end.
const std::string fifty_lines(
    "\xB8\x12\x11\xB3\x00\xCD\x10\xB8\x00\xB8\x8E\xC0"
    "\x26\xC7\x06\x20\x1C\x45\x07"
    "\x26\xC7\x06\x22\x1C\x4E\x07"
    "\x26\xC7\x06\x24\x1C\x44\x07"
    "\xB8\x00\x4C\xCD\x21",
    38);
// On a monochrome page (after the cursor is set): R reverse (70h), U
// underlined (01h), B bright (0Fh), Q invisible (00h); then a key wait.
const std::string mono_cells(
    "\xB4\x02\x31\xDB\x31\xD2\xCD\x10"
    "\xB8\x00\xB0\x8E\xC0"
    "\x26\xC7\x06\x00\x00\x52\x70"
    "\x26\xC7\x06\x02\x00\x55\x01"
    "\x26\xC7\x06\x04\x00\x42\x0F"
    "\x26\xC7\x06\x06\x00\x51\x00"
    "\x30\xE4\xCD\x16\xB8\x00\x4C\xCD\x21",
    50);

// Waits for a key through int 16h, asks DOS for the free space of A: (int
// 21h 36h) and ends with AL of the answer as its status.
const std::string free_of_a("\x30\xE4\xCD\x16\xB4\x36\xB2\x01\xCD\x21\xB4\x4C\xCD\x21", 14);

struct Step {
    std::string when;        // once this shows in what vxpc wrote (after the last step's)
    int wait_ms = 0;         // then wait this long
    std::string send;        // and type this
    int rows = 0, cols = 0;  // or resize the terminal to this
};

struct TermRun {
    std::string out;
    int status = -1;  // exit status; 128 + n for a signal; -1 when it had to be stopped
};

class TerminalKeys : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        char tmpl[] = "/tmp/vx_terminal_XXXXXX";
        dir = ::mkdtemp(tmpl);
        fs::create_directories(dir / "c");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / "c" / name, std::ios::binary) << bytes;
    }

    // vxpc on a pseudo-terminal of `rows` x `cols` with TERM=`term`, driven
    // by the steps, until it ends or 20 s pass.
    TermRun drive(std::vector<std::string> args, const std::vector<Step>& steps, int rows = 30,
                  int cols = 100, const char* term = "xterm") {
        int fd = -1;
        const pid_t pid = start_vxpc_on_pty(std::move(args), fd, rows, cols, term, dir.string());
        TermRun run;
        if (pid < 0) return run;
        auto read_some = [&](int wait_ms) { return read_pty(fd, run.out, wait_ms); };
        int status = 0;
        bool ended = false;
        auto reap = [&] {
            if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
            return ended;
        };
        const auto end = Clock::now() + std::chrono::seconds(20);
        size_t seen = 0;
        for (const Step& s : steps) {
            while (!reap() && Clock::now() < end) {
                const size_t at = run.out.find(s.when, seen);
                if (at != std::string::npos) {
                    seen = at + s.when.size();
                    break;
                }
                read_some(50);
            }
            const auto until = Clock::now() + std::chrono::milliseconds(s.wait_ms);
            while (Clock::now() < until) read_some(10);
            if (ended) break;
            if (s.rows) {
                winsize now{};
                now.ws_row = uint16_t(s.rows);
                now.ws_col = uint16_t(s.cols);
                ioctl(fd, TIOCSWINSZ, &now);
            }
            if (!s.send.empty()) (void)!write(fd, s.send.data(), s.send.size());
        }
        while (!reap() && Clock::now() < end) read_some(50);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        } else {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        while (read_some(20)) {
        }
        close(fd);
        return run;
    }
};

const std::string alternate_on = "\x1b[?1049h", alternate_off = "\x1b[?1049l";

TEST_F(TerminalKeys, FirstCtrlCIsCtrlBreakForTheProgram) {
    put("POLL.COM", poll_dos);
    const TermRun r = drive({"--drive", "C=c", "--", "POLL"}, {{"", 500, "\x03"}});
    EXPECT_EQ(r.status, 0) << r.out;  // DOS's own int 23h ended it
    EXPECT_NE(r.out.find("^C"), std::string::npos) << r.out;
}

TEST_F(TerminalKeys, SecondCtrlCWithinASecondEndsVxpc) {
    put("BREAKS.COM", counts_breaks);
    // Two Ctrl-C more than a second apart reach the program; the next one,
    // right after, ends vxpc.
    const TermRun r = drive({"--drive", "C=c", "--", "BREAKS"},
                            {{"", 300, "\x03"}, {"B", 1300, "\x03"}, {"^C\r\nB", 100, "\x03"}});
    EXPECT_EQ(r.status, 128 + SIGINT) << r.out;
    size_t shown = 0;
    for (size_t at = r.out.find("^C\r\nB"); at != std::string::npos;
         at = r.out.find("^C\r\nB", at + 1))
        ++shown;
    EXPECT_EQ(shown, 2u) << r.out;
}

TEST_F(TerminalKeys, CtrlCAtTheInstallersFirstScreenEndsItCleanly) {
    const fs::path demo = fs::path(VX_BUILD_DIR) / "demo";
    fs::copy(demo / "c-seed", dir / "c", fs::copy_options::recursive);
    const TermRun r = drive({"--drive", "A=" + (demo / "disk1").string(), "--drive", "C=c", "--cd",
                             "A:\\", "--", "VXINST.EXE"},
                            {{"VANTREX", 300, "\x03"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(alternate_off), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "c" / "TEMP" / "D001.$$$"));
}

TEST_F(TerminalKeys, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
    put("DRAW.COM", draw_then_key);
    const TermRun r = drive(
        {"--drive", "C=c", "--", "DRAW"},
        {{"Please make it larger", 200, "e"}, {"", 300, "", 30, 100}, {"", 500, "z"}}, 20, 60);
    EXPECT_EQ(r.status, 'z') << r.out;
}

TEST_F(TerminalKeys, DumbTerminalIsToldWhatIsMissingAndSeesTheScreenAsText) {
    put("DRAW.COM", draw_then_key);
    for (const auto& [term, why] :
         {std::pair{"dumb", "(TERM=dumb) cannot place the cursor"},
          std::pair{"no-such-terminal", "TERM=no-such-terminal is not known here"}}) {
        const TermRun r =
            drive({"--drive", "C=c", "--", "DRAW"}, {{"----", 300, "z"}}, 30, 100, term);
        EXPECT_EQ(r.status, 'z') << r.out;
        EXPECT_NE(r.out.find(why), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("a terminal that places the cursor (such as xterm)"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("----\r\nX\r\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(alternate_on), std::string::npos) << r.out;
    }
}

TEST_F(TerminalKeys, LastScreenOfAFiftyLineProgramStaysInTheTerminal) {
    put("FIFTY.COM", fifty_lines);
    const TermRun r = drive({"--drive", "C=c", "--", "FIFTY"}, {}, 60, 100);
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t off = r.out.rfind(alternate_off);
    ASSERT_NE(off, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("END", off), std::string::npos) << r.out.substr(off);
}

TEST_F(TerminalKeys, MonochromeAdapterShowsAttributesNotColours) {
    put("MONO.COM", mono_cells);
    std::ofstream(dir / "mono.ini") << "[drives]\nC = c\n[video]\nadapter = mono\n";
    const TermRun r = drive({"--machine", "mono.ini", "--", "MONO"}, {{"B", 300, "z"}});
    EXPECT_EQ(r.status, 0) << r.out;
    const size_t on = r.out.find(alternate_on);
    ASSERT_NE(on, std::string::npos) << r.out;
    const std::string view = r.out.substr(on);
    for (const char* sgr : {"7m", "4m", "1m"})  // reverse, underline, bold
        EXPECT_TRUE(std::regex_search(view, std::regex("\x1b\\[[0-9;]*;?" + std::string(sgr))))
            << sgr << " in " << view;
    // No colour: neither a foreground nor a background of the palette.
    EXPECT_FALSE(std::regex_search(view, std::regex("\x1b\\[(3|4)[0-7]m"))) << view;
    EXPECT_FALSE(std::regex_search(view, std::regex("\x1b\\[(38|48);5;"))) << view;
    EXPECT_EQ(view.find('Q'), std::string::npos) << view;  // invisible
}

// Ctrl-D goes through the disks of A: and then leaves it empty; DOS asks
// about the empty drive, and Ctrl-D (disk 1) then R has the call run again.
TEST_F(TerminalKeys, CtrlDAfterTheLastDiskEmptiesTheDriveAndDosAsks) {
    put("FREEA.COM", free_of_a);
    fs::create_directories(dir / "d1");
    fs::create_directories(dir / "d2");
    const TermRun r = drive({"--drive", "C=c", "--drive", "A=d1;d2", "--", "FREEA"},
                            {{"", 300, "\x04\x04x"}, {"Abort, Retry, Fail?", 100, "\x04r"}});
    for (const char* shown : {"[vxpc: disk 2 of 2 in drive A:]", "[vxpc: no disk in drive A:]",
                              "Not ready reading drive A", "[vxpc: disk 1 of 2 in drive A:]"})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << " in " << r.out;
    // Sectors per cluster of drive A:, not FFh (the call failed).
    EXPECT_GT(r.status, 0) << r.out;
    EXPECT_LT(r.status, 0xFF) << r.out;
}

}  // namespace
