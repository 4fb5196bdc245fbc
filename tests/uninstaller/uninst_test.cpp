// UNINST as a user runs it in the installation directory: the confirmation,
// the log sections and what each undoes, the option words, the directories,
// the files it deletes of its own, a second run and a drive without room.
#include <gtest/gtest.h>

#include <algorithm>

#include "../startup/rig.h"
#include "../support/case_name.h"

namespace {

using srig::Rig;

// The smallest log that the cases start from. It ends with a line end, so a section appended to it
// begins on a line of its own.
const std::string DIR_ONLY = "[DIRECTORY]\nC:\\VX\n";

// The rig must bring a log of its own, since ConfirmationScreen writes none and still gets the
// question; here it has to go first. The empty key script together with keys_exhausted false shows
// that the program ended without asking for a key.
TEST(Uninst, WithoutLogItEndsAtOnceOnAClearedScreen) {
    Rig rig;
    std::filesystem::remove(Rig::at(rig.c, "VX\\UNINST.TXT"));
    rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
    const auto r = rig.uninstall("");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    // Screen positions count from 1 and are given column first, then row; the last argument is the
    // number of cells.
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(srig::cells(r, 1, y, 80), std::string(80, ' '));
    EXPECT_TRUE(rig.exists_c("VX\\UNINST.EXE"));
}

TEST(Uninst, ConfirmationScreen) {
    Rig rig;
    const auto r = rig.uninstall("");  // ends while it waits for Y or N
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_EQ(srig::cells(r, 7, 9, 9), "ATTENTION");
    // The count takes in the blank at the end of the text: 60 cells, the last one empty.
    EXPECT_EQ(srig::cells(r, 7, 11, 60),
              "This program will delete all files copied by VXINST.EXE and ");
    EXPECT_EQ(srig::cells(r, 7, 12, 61),
              "will remove all entries from the CONFIG.SYS and AUTOEXEC.BAT ");
    EXPECT_EQ(srig::cells(r, 7, 13, 20), "added by VXINST.EXE.");
    EXPECT_EQ(srig::cells(r, 7, 15, 32), "Do you want to continue  <Y/N> ?");
    // The high half of an attribute is the background, the low half the foreground: 1 is blue, E
    // is yellow.
    EXPECT_EQ(r.attr(7, 9), 0x1E);  // yellow on blue
    EXPECT_EQ(srig::cells(r, 9, 3, 49), "*** Thank you for choosing a VANTREX product! ***");
    // Only the presence of this text in the row is checked, not its column.
    EXPECT_NE(srig::cells(r, 9, 2, 68).find("HD1.04"), std::string::npos);
    EXPECT_EQ(srig::cells(r, 2, 24, 58),
              "       Y=YES                                          N=NO");
    EXPECT_EQ(r.ch(1, 25), 0xC0);   // the footer frame's corner
    EXPECT_EQ(r.ch(80, 25), 0xB0);  // the pattern shows beside the band
}

class Declined : public ::testing::TestWithParam<const char*> {};

TEST_P(Declined, ChangesNothing) {
    Rig rig;
    // The log names an entry that matches the line in CONFIG.SYS. Without such a match the file
    // would stay the same even if the answer were ignored.
    rig.write_c("VX\\UNINST.TXT", DIR_ONLY + "[CONFIG]\nA.SYS\n");
    rig.write_c("CONFIG.SYS", "DEVICE=A.SYS\n");
    const auto r = rig.uninstall(GetParam());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), "DEVICE=A.SYS\n");
    EXPECT_TRUE(rig.exists_c("VX\\UNINST.TXT"));
    EXPECT_TRUE(rig.exists_c("VX\\UNINST.EXE"));
}

// The last script puts four other keys before N, and none of them may pass for a Y. Test names
// allow no commas, so case_name has to make a usable name of each script.
INSTANTIATE_TEST_SUITE_P(Uninst, Declined, ::testing::Values("n", "N", "x,Esc,Enter,F1,N"),
                         [](const auto& i) { return vxsupport::case_name(i.param); });

// ---- What the log sections undo --------------------------------------------

struct LogCase {
    const char* name;
    std::string log;  // after [DIRECTORY]
    // Contents are written with plain \n here; the expected side goes through dos_text before it
    // is compared with the bytes on the drive.
    std::string config_before, config_after;
    std::string autoexec_before, autoexec_after;
};

// 13 characters of path and 130 letters make 143. The long key case cuts it into pieces of 129 and
// 14 characters, neither of which holds the whole key.
const std::string K140 = "DEVICE=C:\\VX\\" + std::string(130, 'L');

// A line goes when it contains a key of its own section anywhere, with case observed. In
// config_then_autoexec each file also has a line with the other section's key, which stays, and so
// does a line that quotes the [AUTOEXEC] heading, because a heading ends a section and is no key.
// The empty entry matters because an empty text is contained in every line: taken as a key, it
// would remove DOS=HIGH too.
const LogCase kLogs[] = {
    {"only_directory", "", "DEVICE=A.SYS\n", "DEVICE=A.SYS\n", "C:\\X.EXE\n", "C:\\X.EXE\n"},
    {"config_then_autoexec", "[CONFIG]\nA.SYS\n[AUTOEXEC]\nX.EXE\n",
     "DEVICE=A.SYS\nREM X.EXE stays\nREM see [AUTOEXEC]\n", "REM X.EXE stays\nREM see [AUTOEXEC]\n",
     "C:\\X.EXE\nREM A.SYS stays\n", "REM A.SYS stays\n"},
    {"last_line_without_line_end", "[CONFIG]\nA.SYS\n", "DEVICE=A.SYS\nFILES=30", "FILES=30", "",
     ""},
    {"empty_entry_removes_nothing", "[CONFIG]\n\nA.SYS\n", "DEVICE=A.SYS\nDOS=HIGH\n", "DOS=HIGH\n",
     "", ""},
    {"comment_with_key_goes_too", "[CONFIG]\nA.SYS\n",
     "REM  load A.SYS\nDEVICE=A.SYS\nREM  other\n", "REM  other\n", "", ""},
    {"keys_are_case_sensitive", "[CONFIG]\nA.SYS\n", "device=a.sys\nDEVICE=A.SYS\n",
     "device=a.sys\n", "", ""},
    {"two_keys", "[AUTOEXEC]\nX.EXE\nY.EXE\n", "", "", "@X.EXE\nPATH=C:\\DOS\nY.EXE /Q\n",
     "PATH=C:\\DOS\n"},
    // A key longer than a read buffer is one key: a line with only a part of
    // it is the user's.
    {"long_key_is_one_key", "[CONFIG]\n" + K140 + "\n",
     K140 + "\n" + K140.substr(0, 129) + "\n" + K140.substr(129) + "\n",
     K140.substr(0, 129) + "\n" + K140.substr(129) + "\n", "", ""},
};

class LogSections : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogSections, EachSectionUndoesOnlyItsOwnFile) {
    const LogCase& c = GetParam();
    Rig rig;
    rig.write_c("VX\\UNINST.TXT", DIR_ONLY + c.log);
    rig.write_c("CONFIG.SYS", c.config_before);
    rig.write_c("AUTOEXEC.BAT", c.autoexec_before);
    // Y answers the confirmation and Enter the closing key of the end screen; with Y alone the
    // keys run out there, as EndScreen shows.
    const auto r = rig.uninstall("Y,Enter");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_EQ(rig.bytes_c("CONFIG.SYS"), srig::dos_text(c.config_after));
    EXPECT_EQ(rig.bytes_c("AUTOEXEC.BAT"), srig::dos_text(c.autoexec_after));
    // These work files must not outlive a complete run.
    for (const char* work : {"MIRT.$$$", "DERB.$$$"}) EXPECT_FALSE(rig.exists_c(work));
}

INSTANTIATE_TEST_SUITE_P(Uninst, LogSections, ::testing::ValuesIn(kLogs),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Uninst, FilesAndItsOwnFilesAreDeleted) {
    Rig rig;
    // The missing file stands between two that exist, so README.TXT is deleted only if the run
    // goes on after a name it can't find.
    rig.write_c(
        "VX\\UNINST.TXT",
        DIR_ONLY + "[FILE]\nC:\\VX\\VXPOINT.EXE\nc:\\vx\\missing.exe\nC:\\VX\\README.TXT\n");
    // The last three names are not in the log; the uninstaller has to know them by itself.
    for (const char* f :
         {"VX\\VXPOINT.EXE", "VX\\README.TXT", "VX\\CHANGES.VX", "CONFIG.VX", "AUTOEXEC.VX"})
        rig.write_c(f, "x\n");
    rig.write_c("VX\\MINE.TXT", "the user's\n");
    const auto r = rig.uninstall("Y,Enter");
    EXPECT_EQ(r.status, 0);
    for (const char* f : {"VX\\VXPOINT.EXE", "VX\\README.TXT", "VX\\CHANGES.VX", "CONFIG.VX",
                          "AUTOEXEC.VX", "VX\\UNINST.TXT", "VX\\UNINST.EXE"})
        EXPECT_FALSE(rig.exists_c(f)) << f;
    EXPECT_TRUE(rig.exists_c("VX\\MINE.TXT"));  // so the directory stays
}

// An installation stopped halfway leaves the installer's fixed-name work files;
// the uninstaller takes them away with the rest (the pre-load's output in the
// TEMP directory, or on C: when TEMP was not set), and nothing else of the user's.
TEST(Uninst, WorkFilesOfAnInterruptedInstallationGo) {
    // Both rounds use the same list except for D001.$$$, which lies in TMP when TEMP points there
    // and in the root of C: otherwise.
    for (const bool temp : {true, false}) {
        SCOPED_TRACE(temp ? "TEMP set" : "no TEMP");
        Rig rig;
        if (temp) rig.env = {"TEMP=C:\\TMP"};
        rig.write_c("VX\\UNINST.TXT", DIR_ONLY);
        const std::vector<std::string> work = {"CONFIG.$$$",   "AUTOEXEC.$$$",
                                               "ZWISCHEN.$$$", "MIRT.$$$",
                                               "VER.$$$",      temp ? "TMP\\D001.$$$" : "D001.$$$"};
        for (const auto& f : work) rig.write_c(f, "x\n");
        // It has the same extension as the work files and lies in the TEMP directory, so deleting
        // by pattern instead of by name would show here.
        rig.write_c("TMP\\MINE.$$$", "the user's\n");
        EXPECT_EQ(rig.uninstall("Y,Enter").status, 0);
        for (const auto& f : work) EXPECT_FALSE(rig.exists_c(f)) << f;
        EXPECT_TRUE(rig.exists_c("TMP\\MINE.$$$"));
    }
}

TEST(Uninst, FileSectionFollowedByOptionDeletesNothing) {
    Rig rig;
    // The [FILE] section is empty: the heading that follows must end it and not be read as a file
    // name.
    rig.write_c("VX\\UNINST.TXT", DIR_ONLY + "[FILE]\n[OPTION]\n");
    rig.write_c("VX\\A.EXE", "x\n");
    rig.uninstall("Y,Enter");
    EXPECT_TRUE(rig.exists_c("VX\\A.EXE"));
}

TEST(Uninst, EndScreen) {
    Rig rig;
    // Without a key after Y the run stops at the closing prompt, which leaves the end screen in
    // place for the checks.
    const auto r = rig.uninstall("Y");  // ends at the closing key
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_EQ(srig::cells(r, 20, 13, 32), "UNINSTALL successfully completed");
    EXPECT_EQ(srig::cells(r, 27, 14, 21), "press any key to exit");
    EXPECT_EQ(r.attr(20, 13), 0x30);  // black on cyan
    EXPECT_EQ(srig::cells(r, 7, 17, 9), "DELETING:");
}

// ---- Option words -----------------------------------------------------------

struct OptionCase {
    const char* name;
    // Each line has three fields parted by bars: the file, the key that selects a line, and the
    // word to take out of it.
    std::string entries;  // [OPTION] lines
    std::string before, after;
};

// Unlike the keys of [CONFIG], key and word match in any case. The word takes one blank with it:
// in further_blanks_stay two blanks before it and three after it leave four. The line /OPT=VXCD
// holds both key and word but stays, since the word lies inside the first word of the line. An
// entry with an empty word, or with no bars at all, changes nothing.
const OptionCase kOptions[] = {
    {"word_in_the_middle", "SYSTEM.INI|VXCD|/OPT\n", "DEVICE=C:\\VXCD.SYS /X /OPT /Y\n",
     "DEVICE=C:\\VXCD.SYS /X /Y\n"},
    {"word_at_the_end", "SYSTEM.INI|VXCD|/OPT\n", "device=vxcd.sys /opt\n", "device=vxcd.sys\n"},
    {"any_case", "SYSTEM.INI|vxcd|/Opt\n", "Device=VxCd.sys /OPT\n", "Device=VxCd.sys\n"},
    {"only_in_the_first_word", "SYSTEM.INI|VXCD|/OPT\n", "/OPT=VXCD\n", "/OPT=VXCD\n"},
    {"line_without_key", "SYSTEM.INI|VXCD|/OPT\n", "OTHER /OPT\n", "OTHER /OPT\n"},
    {"further_blanks_stay", "SYSTEM.INI|VXCD|/OPT\n", "VXCD  /OPT   /B\n", "VXCD    /B\n"},
    {"entry_twice_two_lines", "SYSTEM.INI|VXCD|/OPT\nSYSTEM.INI|VXCD|/OPT\n",
     "VXCD1 /OPT\nkeep\nVXCD2 /OPT\n", "VXCD1\nkeep\nVXCD2\n"},
    {"last_line_gets_a_line_end", "SYSTEM.INI|VXCD|/OPT\n", "A\nVXCD /OPT", "A\nVXCD\n"},
    {"empty_word_changes_nothing", "SYSTEM.INI|VXCD|\n", "VXCD /A /B\n", "VXCD /A /B\n"},
    {"entry_without_fields_skipped", "SYSTEM.INI\n", "VXCD /A\n", "VXCD /A\n"},
};

class OptionWords : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionWords, TakesTheWordOutOfMatchingLines) {
    const OptionCase& o = GetParam();
    Rig rig;
    rig.write_c("VX\\UNINST.TXT", DIR_ONLY + "[OPTION]\n" + o.entries);
    rig.write_c("SYSTEM.INI", o.before);
    const auto r = rig.uninstall("Y,Enter");
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_EQ(rig.bytes_c("SYSTEM.INI"), srig::dos_text(o.after));
    EXPECT_FALSE(rig.exists_c("MIRT.$$$"));
}

INSTANTIATE_TEST_SUITE_P(Uninst, OptionWords, ::testing::ValuesIn(kOptions),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Uninst, MissingOptionFileStopsWithItsMessage) {
    Rig rig;
    // The [CONFIG] section comes first and can be carried out; NONE.INI is never created, so the
    // run stops at the [OPTION] section.
    rig.write_c("VX\\UNINST.TXT", DIR_ONLY + "[CONFIG]\nA.SYS\n[OPTION]\nNONE.INI|X|/Y\n");
    rig.write_c("CONFIG.SYS", "DEVICE=A.SYS\nDOS=HIGH\n");
    // One key is enough: after the message the program ends without waiting for another.
    const auto r = rig.uninstall("Y");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_TRUE(srig::on_screen(r, "ERORR"));
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), "DOS=HIGH\n");  // done before stays done
    EXPECT_TRUE(rig.exists_c("VX\\UNINST.TXT"));
}

// ---- Directories ------------------------------------------------------------

struct DirCase {
    const char* name;
    std::string run_in;     // the installation directory below C:\ .
    std::string entry;      // [DIRECTORY] entry
    std::string user_file;  // a file of the user's to leave behind ("" none)
    std::string listing;    // what remains on C: (directories), sorted
};

// Removal climbs from the named directory towards the root and stops at the first one that isn't
// empty. With MINE.TXT in A\B\C, the levels G, F, E and D go, while C, B and A stay. DOS is empty
// in each case, so the climbing entry would visibly remove it if it were followed.
const DirCase kDirs[] = {
    {"plain", "VX", "C:\\VX", "", "DOS"},
    {"sub_with_user_file_above", "VX\\SUB", "C:\\VX\\SUB", "VX\\MINE.TXT", "DOS VX"},
    {"trailing_backslash", "VX\\SUB", "C:\\VX\\SUB\\", "VX\\MINE.TXT", "DOS VX"},
    {"lower_case", "VX\\SUB", "c:\\vx\\sub", "", "DOS"},
    {"seven_levels", "A\\B\\C\\D\\E\\F\\G", "C:\\A\\B\\C\\D\\E\\F\\G", "", "DOS"},
    {"seven_levels_user_file_on_the_way", "A\\B\\C\\D\\E\\F\\G", "C:\\A\\B\\C\\D\\E\\F\\G",
     "A\\B\\C\\MINE.TXT", "A A\\B A\\B\\C DOS"},
    {"climbing_entry_removes_nothing", "VX", "C:\\VX\\..\\DOS", "", "DOS VX"},
    {"no_drive_removes_nothing", "VX", "VX", "", "DOS VX"},
};

class Directories : public ::testing::TestWithParam<DirCase> {};

TEST_P(Directories, RemovedAsFarAsEmpty) {
    const DirCase& d = GetParam();
    Rig rig;
    // The rig's own VX directory would otherwise turn up in the listing of cases that install
    // elsewhere.
    std::filesystem::remove_all(rig.c / "VX");
    std::filesystem::create_directories(rig.c / "DOS");
    rig.write_c(d.run_in + "\\UNINST.TXT", "[DIRECTORY]\n" + d.entry + "\n");
    if (!d.user_file.empty()) rig.write_c(d.user_file, "mine\n");
    const auto r = rig.uninstall("Y,Enter", d.run_in);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> dirs;
    for (const auto& e : std::filesystem::recursive_directory_iterator(rig.c)) {
        if (!e.is_directory()) continue;
        std::string n = std::filesystem::relative(e.path(), rig.c).string();
        // The host may part names with a slash; the expected listings use the DOS form.
        std::replace(n.begin(), n.end(), '/', '\\');
        dirs.push_back(n);
    }
    // The iterator promises no order, so the names are sorted before they are joined with blanks.
    std::sort(dirs.begin(), dirs.end());
    std::string got;
    for (const auto& n : dirs) got += (got.empty() ? "" : " ") + n;
    EXPECT_EQ(got, d.listing);
    // The listing holds directories only, so the user's file needs a check of its own.
    if (!d.user_file.empty()) {
        EXPECT_TRUE(rig.exists_c(d.user_file));
    }
}

INSTANTIATE_TEST_SUITE_P(Uninst, Directories, ::testing::ValuesIn(kDirs),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Uninst, SecondRunEndsAtOnce) {
    Rig rig;
    rig.write_c("VX\\UNINST.TXT", DIR_ONLY + "[CONFIG]\nA.SYS\n");
    // This file keeps VX from being removed as empty by the first run.
    rig.write_c("VX\\MINE.TXT", "keeps the directory\n");
    rig.write_c("CONFIG.SYS", "DEVICE=A.SYS\n");
    // The second run means something only after a complete first one, so a failure here ends the
    // test.
    ASSERT_EQ(rig.uninstall("Y,Enter").status, 0);
    // The matching line is put back: a second run that still acted on the entry would take it out
    // again.
    rig.write_c("CONFIG.SYS", "DEVICE=A.SYS\n");
    const auto again = rig.uninstall("");
    EXPECT_EQ(again.status, 0);
    EXPECT_FALSE(again.keys_exhausted);
    EXPECT_EQ(srig::cells(again, 1, 9, 80), std::string(80, ' '));
    EXPECT_EQ(rig.text_c("CONFIG.SYS"), "DEVICE=A.SYS\n");
}

TEST(Uninst, DriveWithoutRoomKeepsCONFIGSYSAndSaysError) {
    Rig rig;
    rig.write_c("VX\\UNINST.TXT", DIR_ONLY + "[CONFIG]\nA.SYS\n");
    rig.write_c("CONFIG.SYS", "DEVICE=A.SYS\nDOS=HIGH\n");
    // Leaves C: with no free space, so the shortened CONFIG.SYS can't be written.
    rig.machine_extra = "[free]\nC = 0\n";
    const auto r = rig.uninstall("Y");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_TRUE(srig::on_screen(r, "ERROR"));
    // The old file must survive whole, including the line that was to go.
    EXPECT_EQ(rig.bytes_c("CONFIG.SYS"), srig::dos_text("DEVICE=A.SYS\nDOS=HIGH\n"));
    // The log stays as well; without it a later run would end at once.
    EXPECT_TRUE(rig.exists_c("VX\\UNINST.TXT"));
}

}  // namespace
