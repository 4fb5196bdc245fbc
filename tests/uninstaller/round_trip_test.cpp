// Install, then uninstall: for start-up files of every kind, the user's own
// lines come back complete, in their order and with CR LF line ends, and the
// inserted entries are gone.
#include <gtest/gtest.h>

#include <sstream>

#include "../startup/rig.h"
#include "startup/change.h"

namespace {

using srig::Lauf;
using srig::Rig;

// Writes start-up files into a rig, has chg_cfg() insert the entries scripted here, runs the
// uninstaller and compares what is left with the user's text. The first test takes files of many
// kinds and lets check() look for the user's lines in order and for entries left behind. The
// second installs once or twice over the user's own MSCDEX calls and demands the same lines back.
// Both assert the installation's status before they uninstall.
const std::string CONFIG_LINES =
    "0|VXPOINT.EXE|DEVICE=#\\VXPOINT.EXE /S1|after=himem|cmt01\n"
    "1|VXCD.SYS|DEVICE=#\\VXCD.SYS /D:VXCD001|last|cmt02\n"
    "2|VXLPT.SYS|DEVICE=#\\VXLPT.SYS|first|cmt03\n";
const std::string AUTOEXEC_LINES =
    "0|VXTOOL|#\\VXTOOL.EXE|first|cmt03\n"
    "1|MSCDEX.EXE /D:VXCD001|#\\MSCDEX.EXE /D:VXCD001 /L:E|after=path|cmt04\n";
// Matched as case-sensitive substrings. The last one includes the switch, so a user's own
// "MSCDEX.EXE /D:MSCD001" is not taken for an entry.
const char* const kEntries[] = {"VXPOINT.EXE", "VXCD.SYS", "VXLPT.SYS", "VXTOOL",
                                "MSCDEX.EXE /D:VXCD001"};

struct Files {
    const char* name;
    std::string config, autoexec;  // "-" for a missing file
    std::string selected;
};

// The texts with NUL bytes carry their exact lengths, 20 and 21, because a plain literal would end
// at the NUL, after "FI". In the last case the old lines name entries, so check() expects just the
// BUFFERS and PATH lines back.
const Files kFiles[] = {
    {"plain", "DEVICE=C:\\DOS\\HIMEM.SYS\nDOS=HIGH\nFILES=30\n",
     "@ECHO OFF\nPATH=C:\\DOS\nPROMPT $P$G\n", "11"},
    {"no_final_line_ends", "DEVICE=C:\\DOS\\HIMEM.SYS\nFILES=30", "@ECHO OFF\nPATH=C:\\DOS", "10"},
    {"empty_files", "", "", "11"},
    {"missing_files", "-", "-", "01"},
    {"start_up_menu", "[MENU]\nMENUITEM=WIN\nMENUITEM=DOS\n[WIN]\nFILES=40\n[DOS]\nFILES=20\n",
     "@ECHO OFF\nGOTO %CONFIG%\n:WIN\nWIN\n:DOS\n", "11"},
    {"long_user_lines", "REM " + std::string(200, 'c') + "\nDEVICE=C:\\DOS\\HIMEM.SYS\n",
     "SET LONG=" + std::string(150, 'a') + "\nPATH=C:\\DOS\n", "11"},
    {"nul_bytes_in_user_lines", std::string("FI\0LES=30\nBUFFERS=9\n", 20),
     std::string("SET A=\0B\nPATH=C:\\DOS\n", 21), "11"},
    {"earlier_installation_left_nothing_of_the_user", "DEVICE=C:\\OLD\\VXPOINT.EXE\nBUFFERS=9\n",
     "C:\\OLD\\VXTOOL.EXE\nPATH=C:\\DOS\n", "11"},
};

// A last line without a line end still counts, and a final line end adds no empty line: "A\nB" and
// "A\nB\n" both give A, B.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string l;
    while (std::getline(s, l)) out.push_back(l);
    return out;
}

bool names_an_entry(const std::string& line) {
    for (const char* k : kEntries)
        if (line.find(k) != std::string::npos) return true;
    return false;
}

// The user's lines (those that name no entry of the kit) once each, in order.
void check(const Rig& rig, const std::string& file, const std::string& user) {
    SCOPED_TRACE(file);
    const std::string bytes = rig.bytes_c(file);
    EXPECT_TRUE(srig::crlf_only(bytes));
    std::vector<std::string> want;
    for (const auto& l : lines_of(user == "-" ? "" : user))
        if (!names_an_entry(l)) want.push_back(l);
    // Counts the wanted lines met so far and passes over others. Wanting A, B, a file A, x, B ends
    // at 2 and passes; B, A ends at 1 and fails.
    size_t next = 0;
    for (const auto& l : lines_of(rig.text_c(file))) {
        EXPECT_FALSE(names_an_entry(l)) << "left behind: " << l;
        if (next < want.size() && l == want[next]) ++next;
    }
    EXPECT_EQ(next, want.size()) << "a user line is missing or out of order";
}

class RoundTrip : public ::testing::TestWithParam<Files> {};

TEST_P(RoundTrip, UserLinesSurviveInOrder) {
    const Files& f = GetParam();
    Rig rig;
    rig.script(CONFIG_LINES, AUTOEXEC_LINES);
    if (f.config != "-") rig.write_c("CONFIG.SYS", f.config);
    if (f.autoexec != "-") rig.write_c("AUTOEXEC.BAT", f.autoexec);
    ASSERT_EQ(rig.run([](Lauf& l) { chg_cfg(l.flags, 1, l.env, '1'); }, f.selected).status, 40);
    ASSERT_NE(rig.text_c("CONFIG.SYS").find("VXPOINT.EXE"), std::string::npos);

    // Y answers the confirmation and Enter closes the end box.
    const auto r = rig.uninstall("Y,Enter");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    check(rig, "CONFIG.SYS", f.config);
    check(rig, "AUTOEXEC.BAT", f.autoexec);
    for (const char* gone : {"CONFIG.VX", "AUTOEXEC.VX", "VX", "MIRT.$$$", "DERB.$$$"})
        EXPECT_FALSE(rig.exists_c(gone)) << gone;
}

INSTANTIATE_TEST_SUITE_P(Uninst, RoundTrip, ::testing::ValuesIn(kFiles),
                         [](const auto& i) { return std::string(i.param.name); });

// The user's own MSCDEX calls get the kit's switch, and the uninstallation
// takes out just that word: each line comes back as it was, however its words
// are spaced and wherever the user's own switches stand, also after a second
// installation that found the switch already in place.
struct Call {
    const char* name;
    std::string autoexec;
    int installs;
};

// In the last case the rem line holds /D:VXCD001 from the start and has to keep it, while the real
// call below must lose the one merged into it.
const Call kCalls[] = {
    {"one_call", "@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:MSCD001\n", 1},
    {"spaced_words_and_no_line_end", "C:\\DOS\\MSCDEX.EXE  /D:MSCD001   /M:8  ", 1},
    {"two_branches", "IF \"%1\"==\"A\" C:\\DOS\\mscdex.exe /d:a\nLH C:\\DOS\\MSCDEX.EXE /D:B /V\n",
     1},
    {"installed_twice", "@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:MSCD001 /M:8\n", 2},
    {"comment_keeps_its_words",
     "rem C:\\DOS\\MSCDEX.EXE /D:X /D:VXCD001\nC:\\DOS\\MSCDEX.EXE /D:X\n", 1},
};

// gtest finds this through the argument's namespace and prints the name instead of the object's
// bytes.
void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

class RoundTripMscdex : public ::testing::TestWithParam<Call> {};

TEST_P(RoundTripMscdex, MergedSwitchGoesAndTheCallStays) {
    const Call& c = GetParam();
    Rig rig;
    rig.script(CONFIG_LINES, AUTOEXEC_LINES);
    rig.write_c("AUTOEXEC.BAT", c.autoexec);
    for (int i = 0; i < c.installs; ++i)
        ASSERT_EQ(rig.run([](Lauf& l) { chg_cfg(l.flags, 1, l.env, '1'); }, "1").status, 40);
    const std::string installed = rig.text_c("AUTOEXEC.BAT");
    ASSERT_NE(installed.find(" /D:VXCD001"), std::string::npos) << installed;
    rig.uninstall("Y,Enter");
    std::vector<std::string> user, left;
    for (const auto& l : lines_of(c.autoexec)) user.push_back(l);
    // Blank lines and the remark with CMT03, the VXTOOL entry's comment ID, are dropped on this
    // side only, so a new case must hold no blank lines. The rest is compared whole, spacing
    // included.
    for (const auto& l : lines_of(rig.text_c("AUTOEXEC.BAT")))
        if (!l.empty() && l != "@REM  CMT03 text") left.push_back(l);
    EXPECT_EQ(left, user) << installed;
}

INSTANTIATE_TEST_SUITE_P(Uninst, RoundTripMscdex, ::testing::ValuesIn(kCalls),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
