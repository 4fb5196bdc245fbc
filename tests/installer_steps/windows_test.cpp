// The Windows steps: the interrupt checks, the warning, the search path, the
// DOS version, the Windows directory dialog and the Windows file copy.
#include "installer/windows.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../selection/step_rig.h"
#include "installer/install.h"
#include "installer/run.h"
#include "instcore/state.h"

namespace {

namespace fs = std::filesystem;
using steprig::hold;
using steprig::on_screen;
using steprig::Rig;

// The three numbers are what windows() must report: its return value and the two version parts it
// stores through its pointers. The version parts are 0 where no version is known, as in the 129
// rows.
struct StateCase {
    const char* name;
    const char* windows_section;  // the machine file's [windows] lines
    int code, major, minor;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class State : public ::testing::TestWithParam<StateCase> {};

TEST_P(State, FromTheInterruptAnswers) {
    const StateCase& c = GetParam();
    // A Rig per case keeps the machine settings of one row out of the next.
    Rig rig;
    // With an empty string no [windows] header is written at all, so the Default row runs on the
    // rig's own settings and must give the same answer as "running = none".
    if (*c.windows_section)
        rig.machine_extra = std::string("[windows]\n") + c.windows_section + "\n";
    // windows() must write both version parts even when it finds nothing. Starting from -1 makes a
    // part that was left untouched fail against the expected 0.
    int code = -1, major = -1, minor = -1;
    rig.run([&] { code = windows(&major, &minor); }, "");
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
}

// The rows with a "running" line name a Windows mode; the Raw rows set the register answers
// themselves. RawFF must come out like win386, as code 1 with version 2.0. RawBroadcastRefused and
// RawNoBroadcastAnswer cover the path through the third call: CX = FFFF gives 130 and CX = 0 gives
// 129, both without a version. In RawNothing both AX answers are 0080, and the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Windows, State,
    ::testing::Values(
        StateCase{"Default", "", 0, 0, 0}, StateCase{"None", "running = none", 0, 0, 0},
        StateCase{"Real", "running = real", 129, 0, 0},
        StateCase{"Standard", "running = standard", 129, 0, 0},
        StateCase{"Enhanced31", "running = enhanced 3.10", 130, 3, 10},
        StateCase{"Enhanced4", "running = enhanced 4.00", 130, 4, 0},
        StateCase{"Win386", "running = win386", 1, 2, 0},
        StateCase{"RawFF", "ax1600 = 00FF", 1, 2, 0},
        StateCase{"RawBroadcastRefused", "ax1600 = 0000\nax4680 = 0000\ncx1605 = FFFF", 130, 0, 0},
        StateCase{"RawNoBroadcastAnswer", "ax1600 = 0080\nax4680 = 0000\ncx1605 = 0000", 129, 0, 0},
        StateCase{"RawNothing", "ax1600 = 0080\nax4680 = 0080", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// win95janein() gives 1 for "no" in either case of letters. A different word, an empty line or an
// absent section gives 0. The section header itself is matched in upper case, so "[win95choice]"
// counts as absent.
TEST(Win95Choice, OnlyNoAsksForTheCheck) {
    const struct {
        const char* script;
        int want;
    } cases[] = {{"[WIN95CHOICE]\nno\n", 1},  {"[WIN95CHOICE]\nNO\n", 1},
                 {"[WIN95CHOICE]\nyes\n", 0}, {"[WIN95CHOICE]\n\n", 0},
                 {"[FILES]\n\n", 0},          {"[win95choice]\nno\n", 0}};
    for (const auto& c : cases) {
        Rig rig;
        rig.script(c.script);
        // No row expects -1, so a run that stops before the call returns fails the comparison.
        int got = -1;
        rig.run([&] { got = win95janein(); }, "");
        EXPECT_EQ(got, c.want) << c.script;
    }
}

// Files are given relative to C: with forward slashes because the test creates them on the host,
// while the path is the DOS text that the searched PATH holds.
struct PathCase {
    const char* name;
    const char* path;
    std::vector<const char*> files;  // on C:
    int want;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class SearchPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SearchPath, FindsWindows95) {
    const PathCase& c = GetParam();
    Rig rig;
    for (const char* f : c.files) Rig::file(rig.c / f, "x\n");
    // The PATH goes into the machine's environment before the run starts, and suchepfad() gets
    // that whole environment, not the PATH alone.
    rig.machine_extra = std::string("[environment]\nPATH = ") + c.path + "\n";
    int got = -1;
    std::string path_after;
    rig.run(
        [&] {
            // PATH is read back after the search to show that the search left it whole. A search
            // that cut the entries apart at the semicolons in place would return a shortened
            // string here.
            got = suchepfad(dos::environ());
            const char* p = dos::getenv("PATH");
            path_after = p ? p : "";
        },
        "");
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(path_after, steprig::upper(c.path)) << "the environment is kept in upper case";
}

// Position in the PATH matters. As the last entry, C:\WIN is accepted with WIN.COM alone. As an
// earlier entry it is accepted in the row where C:\WIN\COMMAND is on the PATH too; in
// CommandNotOnPath that directory exists on disk but is not listed, and the answer is 0. Without
// WIN.COM even the last entry does not count.
INSTANTIATE_TEST_SUITE_P(
    Windows, SearchPath,
    ::testing::Values(
        PathCase{"LastEntryNeedsOnlyWinCom", "C:\\DOS;C:\\WIN", {"WIN/WIN.COM"}, 1},
        PathCase{"LowerCaseEntries", "c:\\dos;c:\\win", {"WIN/WIN.COM"}, 1},
        PathCase{"EarlierEntryWithoutCommand", "C:\\WIN;C:\\DOS", {"WIN/WIN.COM"}, 0},
        PathCase{"EarlierEntryWithCommandOnPath",
                 "C:\\WIN;C:\\WIN\\COMMAND;C:\\DOS",
                 {"WIN/WIN.COM", "WIN/COMMAND/EDIT.COM"},
                 1},
        PathCase{"CommandNotOnPath", "C:\\WIN;C:\\DOS", {"WIN/WIN.COM", "WIN/COMMAND/EDIT.COM"}, 0},
        PathCase{"NoWinCom", "C:\\DOS;C:\\WIN", {"WIN/README.TXT"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// vertest() decides by the version text that DOS reports. It must also remove its work file from
// C:, whichever answer it gives.
TEST(Version, DosTextDecides) {
    const struct {
        const char* version;
        int want;
    } cases[] = {{"MS-DOS Version 6.22", 0}, {"Windows 95. [Version 4.00.950]", 1}};
    for (const auto& c : cases) {
        Rig rig;
        rig.machine_extra = std::string("[dos]\nversion = ") + c.version + "\n";
        int got = -1;
        rig.run([&] { got = vertest(); }, "");
        EXPECT_EQ(got, c.want) << c.version;
        EXPECT_FALSE(fs::exists(rig.c / "VER.$$$")) << "work file left behind";
    }
}

// The first three inputs are the separate signs of Windows 95 that winmeldung() weighs: the
// interrupt answer, the DOS version text and the PATH. Status 125 means that the run was still
// waiting when the keys ran out.
struct WarningCase {
    const char* name;
    const char* windows_section;
    const char* dos_version;
    bool win95_on_path;
    const char* keys;
    bool warned;    // the box was on the screen
    bool returned;  // the user went on
    int status;
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class Warning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warning, ShownWhenWindows95IsFound) {
    const WarningCase& c = GetParam();
    Rig rig;
    rig.machine_extra = std::string("[windows]\n") + c.windows_section +
                        "\n[dos]\nversion = " + c.dos_version + "\n";
    // WIN95 is put last in the PATH, where WIN.COM alone is enough for suchepfad(); no COMMAND
    // directory has to be set up.
    if (c.win95_on_path) {
        Rig::file(rig.c / "WIN95" / "WIN.COM", "x\n");
        rig.machine_extra += "[environment]\nPATH = C:\\DOS;C:\\WIN95\n";
    }
    // Enter and Esc at the box both end the run with status 0. Only this flag, set after
    // winmeldung() comes back, tells going on from leaving.
    bool returned = false;
    pc::RunResult r = rig.run(
        [&] {
            int a = 0, b = 0;
            int code = windows(&a, &b);
            winmeldung(code, a, b, dos::environ());
            returned = true;
        },
        c.keys);
    // Without keys a warning stays on the screen and can be looked for. In rows with keys the box
    // has been answered by the time the run ends, so those are judged by the flag and the status
    // below.
    if (std::string(c.keys).empty()) {
        EXPECT_EQ(r.keys_exhausted, c.warned);
        EXPECT_EQ(on_screen(r, "WIN01 text") && on_screen(r, "ENH01 text"), c.warned);
    }
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(r.status, c.status);
}

// Enhanced mode 4.00 warns by itself. With 3.10 the PATH and the version text must both point to
// Windows 95, and the PATH alone gives no warning. In ShownOnceOnly all the signs are present but
// there is a single Enter: a second box would find no key and end with 125. The "x" in EnterGoesOn
// must not close the box.
INSTANTIATE_TEST_SUITE_P(
    Windows, Warning,
    ::testing::Values(WarningCase{"EnhancedFourWarns", "running = enhanced 4.00",
                                  "MS-DOS Version 6.22", false, "", true, false, 125},
                      WarningCase{"EnterGoesOn", "running = enhanced 4.00", "MS-DOS Version 6.22",
                                  false, "x,Enter", true, true, 0},
                      WarningCase{"EscEnds", "running = enhanced 4.00", "MS-DOS Version 6.22",
                                  false, "Esc", true, false, 0},
                      WarningCase{"ShownOnceOnly", "running = enhanced 4.00",
                                  "Windows 95. [Version 4.00.950]", true, "Enter", true, true, 0},
                      WarningCase{"EnhancedThreeNoWarning", "running = enhanced 3.10",
                                  "MS-DOS Version 6.22", false, "", false, true, 0},
                      WarningCase{"PathAndVersionWarn", "running = enhanced 3.10",
                                  "Windows 95. [Version 4.00.950]", true, "", true, false, 125},
                      WarningCase{"PathWithDosVersionNoWarning", "running = none",
                                  "MS-DOS Version 6.22", true, "", false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry of "" puts an empty line right after [WINDOWS], which is how the tests below write an
// empty section.
std::string windows_script(const std::vector<std::string>& entries) {
    std::string s = "[FILES]\n\n[CONFIG]\n\n[AUTOEXEC]\n\n[WINDOWS]\n";
    for (const auto& e : entries) s += e + "\n";
    return s + "[CALLS]\n\n";
}

// The number before the first bar is read as a whole: "12" matches component 12 and not components
// 1 and 2, unlike the [FILES] prefix, where each digit counts separately. An entry of 0 applies
// with nothing chosen, and it is found even behind an entry that does not apply.
TEST(WindowsFiles, NeededForSelectedOrAlwaysEntries) {
    const struct {
        std::vector<std::string> entries;
        std::vector<int> chosen;
        int want;
    } cases[] = {
        {{""}, {1}, 0},
        {{"12|1|W.DRV"}, {12}, 1},
        {{"12|1|W.DRV"}, {1, 2}, 0},
        {{"3|1|A.DRV", "0|2|B.DRV"}, {}, 1},
        {{"x|1|A.DRV"}, {}, 0},  // no number: not an entry
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.script(windows_script(c.entries));
        int got = -1;
        rig.run(
            [&] {
                int16_t flags[23];
                // The array is indexed by component number, with 1 for selected and -1 for not. It
                // has no initial values, so it is filled first; numbers in `chosen` must stay
                // below 23.
                for (auto& f : flags) f = -1;
                for (int k : c.chosen) flags[k] = 1;
                got = chg_windows(flags);
            },
            "");
        EXPECT_EQ(got, c.want) << c.entries[0];
    }
}

// A result of 0 means that a directory was settled, and 1 that the user left the question with
// Esc.
struct DirCase {
    const char* name;
    char modus;
    std::vector<const char*> files;  // on C:
    const char* keys;
    int result;  // -1: the step did not return
    const char* winpath;
    int status;
};
void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class WindowsDir : public ::testing::TestWithParam<DirCase> {};

TEST_P(WindowsDir, ChosenOrCreated) {
    const DirCase& c = GetParam();
    Rig rig;
    // The installation directory has to exist before the step, because the third menu item places
    // WINDOWS inside it.
    fs::create_directories(rig.c / "VX");
    for (const char* f : c.files) Rig::file(rig.c / f, "x\n");
    int result = -1;
    std::string winpath;
    pc::RunResult r = rig.run(
        [&] {
            inst().set_installpath("C:\\VX");
            result = get_winpath(1, c.modus);
            // Reached only when get_winpath() returns, so the expected path stays empty in rows
            // where the program ends or waits inside the step.
            winpath = inst().show_winpath();
        },
        c.keys);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(winpath, c.winpath);
    EXPECT_EQ(r.status, c.status);
}

// The menu items are, in order: accept the offer, type a path, create WINDOWS in the installation
// directory, cancel. "Enter,Enter,Esc" accepts the offer, closes the refusal because WIN.COM is
// not there, then leaves the repeated question. Cancel ends the program with status 0 and never
// returns to the caller.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsDir,
    ::testing::Values(
        DirCase{"OfferedWithWinCom", '2', {"WINDOWS/WIN.COM"}, "Enter", 0, "C:\\WINDOWS", 0},
        DirCase{"AutomaticWithWinCom", '1', {"WINDOWS/WIN.COM"}, "", 0, "C:\\WINDOWS", 0},
        DirCase{"RefusedThenEsc", '2', {}, "Enter,Enter,Esc", 1, "", 0},
        DirCase{"TypedDirectory",
                '2',
                {"WIN31/WIN.COM"},
                "Down,Enter,\"C:\\WIN31\",Enter",
                0,
                "C:\\WIN31",
                0},
        DirCase{"CreatedInInstallDirectory", '2', {}, "Down,Down,Enter", 0, "C:\\VX\\WINDOWS", 0},
        DirCase{"CancelEnds", '2', {}, "Down,Down,Down,Enter", -1, "", 0},
        // Automatic mode without WIN.COM: after the refusal the menu asks.
        DirCase{
            "AutomaticRefusedThenAsks", '1', {}, "Enter,Down,Down,Enter", 0, "C:\\VX\\WINDOWS", 0},
        DirCase{"AutomaticRefusedWaitsForAnAnswer", '1', {}, "Enter", -1, "", 125}),
    [](const auto& info) { return std::string(info.param.name); });

// The table above compares the path as text; this test looks for the directory on the disk.
TEST(WindowsDirCreate, ThirdItemMakesTheDirectory) {
    Rig rig;
    fs::create_directories(rig.c / "VX");
    rig.run(
        [&] {
            inst().set_installpath("C:\\VX");
            get_winpath(1, '2');
        },
        "Down,Down,Enter");
    EXPECT_TRUE(fs::is_directory(rig.c / "VX" / "WINDOWS"));
}

struct WinCopyRun {
    pc::RunResult result;
    bool returned = false;
};

// Runs win_copy() with the Windows directory set directly, so no dialog comes first. The log is
// written afresh on each call, but files already in WINDOWS stay, so a second run on the same rig
// meets what the first one left there.
WinCopyRun run_win_copy(Rig& rig, const std::vector<int>& chosen, char modus,
                        const std::string& keys) {
    fs::create_directories(rig.c / "WINDOWS");
    fs::create_directories(rig.c / "VX");
    Rig::file(rig.c / "VX" / "UNINST.TXT", "[DIRECTORY]\nC:\\VX\n");
    WinCopyRun out;
    out.result = rig.run(
        [&] {
            int16_t flags[23];
            for (auto& f : flags) f = -1;
            for (int k : chosen) flags[k] = 1;
            inst().set_installpath("C:\\VX");
            inst().set_winpath("C:\\WINDOWS");
            win_copy(flags, 1, modus);
            out.returned = true;
        },
        keys);
    return out;
}

TEST(WinCopy, CopiesTheEntriesOfChosenComponents) {
    Rig rig;
    // FIVE.DRV is on disk 1 as well, so its absence afterwards comes from the selection and not
    // from a missing source file.
    rig.script(windows_script({"0|2|ALWAYS.DRV", "12|1|TWELVE.DRV", "5|1|FIVE.DRV"}));
    Rig::file(rig.disk2 / "ALWAYS.DRV", "always\n");
    Rig::file(rig.disk1 / "TWELVE.DRV", "twelve\n");
    Rig::file(rig.disk1 / "FIVE.DRV", "five\n");
    // Disk 2 for the first file, disk 1 for the second, a key for the closing message.
    WinCopyRun r = run_win_copy(rig, {12}, '2', "disk:2,Enter,disk:1,Enter,Enter");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(Rig::read(rig.c / "WINDOWS" / "ALWAYS.DRV"), "always\n");
    EXPECT_EQ(Rig::read(rig.c / "WINDOWS" / "TWELVE.DRV"), "twelve\n");
    EXPECT_FALSE(fs::exists(rig.c / "WINDOWS" / "FIVE.DRV"));
    // Unlike file_copy(), this step adds neither a header nor file names to UNINST.TXT.
    EXPECT_EQ(Rig::read(rig.c / "VX" / "UNINST.TXT"), "[DIRECTORY]\nC:\\VX\n") << "not logged";
}

// The Windows files go through the same copy as the component files: a COPY
// that refuses "/v" gets the command once more without it.
TEST(WinCopy, RetriedWithoutTheVerifySwitch) {
    Rig rig;
    steprig::use_picky_shell(rig);
    rig.script(windows_script({"0|1|W.DRV"}));
    Rig::file(rig.disk1 / "W.DRV", "w\n");
    // Mode '1' with no keys: the disk is already in place, and neither a question nor the closing
    // message may wait.
    WinCopyRun r = run_win_copy(rig, {}, '1', "");
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(Rig::read(rig.c / "WINDOWS" / "W.DRV"), "w\n");
    EXPECT_EQ(steprig::picky_shell().lines.back(), "copy W.DRV C:\\WINDOWS >NUL");
}

// The closing message says what the step did: wco02 after copying a chosen
// file, wco05 when no Windows file was chosen (an empty section, or entries of
// other components only).
TEST(WinCopy, ClosingMessageSaysWhetherAnythingWasCopied) {
    Rig rig;
    rig.script(windows_script({"5|1|FIVE.DRV"}));
    Rig::file(rig.disk1 / "FIVE.DRV", "five\n");
    // Having no keys stops the run at the closing message, where its text can be read. This run
    // must come first: it copies nothing, so the next one finds no FIVE.DRV in WINDOWS and is not
    // held up by the overwrite question.
    WinCopyRun none = run_win_copy(rig, {}, '2', "");
    EXPECT_FALSE(none.returned);
    EXPECT_TRUE(on_screen(none.result, "WCO05 text"));
    EXPECT_FALSE(on_screen(none.result, "WCO02 text"));
    WinCopyRun copied = run_win_copy(rig, {5}, '2', "");
    EXPECT_FALSE(copied.returned);
    EXPECT_TRUE(on_screen(copied.result, "WCO02 text"));
    EXPECT_FALSE(on_screen(copied.result, "WCO05 text"));
}

TEST(WinCopy, EmptySectionShowsOnlyTheClosingMessage) {
    Rig rig;
    rig.script(windows_script({""}));
    WinCopyRun waiting = run_win_copy(rig, {}, '2', "");
    EXPECT_FALSE(waiting.returned);
    EXPECT_TRUE(on_screen(waiting.result, "WCO05 text"));
    EXPECT_TRUE(on_screen(waiting.result, "WCO03 text"));
    // The same empty section in mode '1' must get past the closing message without a key.
    WinCopyRun automatic = run_win_copy(rig, {}, '1', "");
    EXPECT_TRUE(automatic.returned) << "no key in automatic mode";
}

TEST(WinCopy, ExistingFileQuestionAndMissingFile) {
    Rig rig;
    rig.script(windows_script({"0|1|W.DRV"}));
    Rig::file(rig.disk1 / "W.DRV", "new\n");
    Rig::file(rig.c / "WINDOWS" / "W.DRV", "old\n");
    // The run ends while the question is still open, so the old file is intact for the next run.
    WinCopyRun asked = run_win_copy(rig, {}, '2', "");
    EXPECT_TRUE(on_screen(asked.result, "W.DRVWCO04 text"));
    // Down and Enter choose to keep the file; the last Enter answers the closing message.
    WinCopyRun kept = run_win_copy(rig, {}, '2', "Down,Enter,Enter");
    ASSERT_TRUE(kept.returned);
    EXPECT_EQ(Rig::read(rig.c / "WINDOWS" / "W.DRV"), "old\n");
    // Automatic mode replaces the file without asking. It follows the two runs above because they
    // need the old content.
    WinCopyRun automatic = run_win_copy(rig, {}, '1', "");
    ASSERT_TRUE(automatic.returned);
    EXPECT_EQ(Rig::read(rig.c / "WINDOWS" / "W.DRV"), "new\n");

    // Only the source is removed; the copy in WINDOWS from the run before is still there. The step
    // must nevertheless end with status 1, as the component copy does for a missing distribution
    // file.
    fs::remove(rig.disk1 / "W.DRV");
    WinCopyRun missing = run_win_copy(rig, {}, '1', "Enter");
    EXPECT_FALSE(missing.returned);
    EXPECT_EQ(missing.result.status, 1);
}

}  // namespace
