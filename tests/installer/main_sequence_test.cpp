// The installer's main sequence from its command line to its exit status.
#include <gtest/gtest.h>

#include "../support/case_name.h"
#include "fixture.h"
#include "tui/extio.h"
#include "tui/sprach.h"

using vxtest::Pc;
using vxtest::screen_at;
using vxtest::screen_has;
using vxtest::text_of;

namespace {

// Status of a run whose keys were used up while the program still waited for one. The result then
// holds the screen as it stood, which is how these tests look at a dialog.
constexpr int kKeysRanOut = 125;

// A cell counts as empty when it holds a blank or a zero character; its colour is not looked at.
bool screen_is_clear(const pc::RunResult& r) {
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x)
            if (r.ch(x, y) != ' ' && r.ch(x, y) != 0) return false;
    return true;
}

TEST(MainSequence, EscInTheLanguageMenuEndsOnAClearScreen) {
    Pc pc;
    auto r = pc.run("A:\\VXINST.EXE", "Esc");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(screen_is_clear(r));
}

// The restriction check reads the script before the script check does, so a
// missing script ends through the file-error exit with the script's message.
TEST(MainSequence, MissingScriptEndsWithTheFileError) {
    Pc pc;
    pc.remove('A', "VXINST.INI");
    // The key d chooses German, hence language 2 in the expected text. The first run has no key
    // left for the message and so freezes it for inspection; the second sends Enter as well and
    // reaches the real exit status.
    auto shown = pc.run("A:\\VXINST.EXE", "d");
    ASSERT_EQ(shown.status, kKeysRanOut);
    EXPECT_EQ(screen_at(shown, 1, 1, 11), text_of("feh01", 2));
    EXPECT_EQ(pc.run("A:\\VXINST.EXE", "d,Enter").status, 0);
}

// The arguments are appended directly to the program's path, so they must begin with a blank.
struct Usage {
    std::string args;
    bool shown;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case readably when it
// fails.
void PrintTo(const Usage& u, std::ostream* os) { *os << "args:" << u.args; }

class UsageText : public testing::TestWithParam<Usage> {};

// The usage text is looked for in the program's output, not on the screen. The key s chooses
// Spanish, language 6.
TEST_P(UsageText, OnlyForTheOnlyArgument) {
    Pc pc;
    auto r = pc.run("A:\\VXINST.EXE" + GetParam().args, "s,Enter");
    for (const char* id : {"mai02", "mai03", "mai04"})
        EXPECT_EQ(r.out.find(text_of(id, 6)) != std::string::npos, GetParam().shown) << id;
    if (GetParam().shown)
        EXPECT_EQ(r.status, 0);
    else
        EXPECT_NE(r.status, 0);  // went on to the installation mode
}

// A second word after /? is enough to suppress the usage text, just as having no argument does.
INSTANTIATE_TEST_SUITE_P(Arguments, UsageText,
                         testing::Values(Usage{" /?", true}, Usage{" /? more", false},
                                         Usage{"", false}),
                         [](const auto& i) { return vxsupport::case_name("Args", i.param.args); });

struct Restriction {
    std::string section;
    std::string args;
    bool refused;
};

void PrintTo(const Restriction& r, std::ostream* os) {
    *os << "script: " << r.section << " args:" << r.args;
}

class RestrictionCheck : public testing::TestWithParam<Restriction> {};

// The single key e chooses English, so the run stops at whatever asks next. A status other than 0
// shows that the installer had not ended normally, so the screen tells refusal from going on.
TEST_P(RestrictionCheck, RefusesOnlyWhenTheScriptDemandsIt) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script(GetParam().section));
    auto r = pc.run("A:\\VXINST.EXE" + GetParam().args, "e");
    ASSERT_NE(r.status, 0);
    EXPECT_EQ(screen_has(r, text_of("sof01")), GetParam().refused);
}

// The value YES and the switch /yes count in either case, but the header must match exactly:
// "[vxonly]" and "[VXONLY] " with a trailing blank are treated as if the section were missing.
INSTANTIATE_TEST_SUITE_P(Sections, RestrictionCheck,
                         testing::Values(Restriction{"[VXONLY]\nYES\n", "", true},
                                         Restriction{"[VXONLY]\nyes\n", " /w", true},
                                         Restriction{"[VXONLY]\nYES\n", " /yes", false},
                                         Restriction{"[VXONLY]\nyes\n", " /YES", false},
                                         Restriction{"[VXONLY]\nNO\n", "", false},
                                         Restriction{"[VXONLY]\n\n", "", false},
                                         Restriction{"", "", false},
                                         Restriction{"[vxonly]\nYES\n", "", false},
                                         Restriction{"[VXONLY] \nYES\n", "", false}),
                         [](const auto& i) {
                             // The script section alone would give several cases the same name,
                             // and GoogleTest demands distinct ones, so the arguments are part of
                             // it.
                             return vxsupport::case_name(i.param.section, "Args", i.param.args);
                         });

TEST(RestrictionCheck, RefusalBoxAndItsEnd) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[VXONLY]\nYES\n"));
    auto box = pc.run("A:\\VXINST.EXE", "e");
    ASSERT_EQ(box.status, kKeysRanOut);
    EXPECT_EQ(screen_at(box, 7, 12, 11), text_of("get04"));
    // The high four bits of an attribute are the background and the low four the text colour: 3 is
    // cyan, F is white.
    EXPECT_EQ(box.attr(7, 12), 0x3F);  // white on cyan
    EXPECT_EQ(screen_at(box, 8, 13, 11), text_of("sof01"));
    EXPECT_EQ(box.attr(8, 14), 0x3E);  // yellow on cyan
    EXPECT_EQ(screen_at(box, 8, 16, 11), text_of("ins20"));
    EXPECT_EQ(box.ch(4, 17), 0xC0);  // the frame's bottom-left corner

    // One more key leaves the refusal box, and the installer ends with status 0 instead of going
    // on.
    auto end = pc.run("A:\\VXINST.EXE", "e,Space");
    EXPECT_EQ(end.status, 0);
    EXPECT_TRUE(screen_is_clear(end));
}

struct Colours {
    std::string args;
    std::string adapter;
    bool monochrome;
};

void PrintTo(const Colours& c, std::ostream* os) { *os << "args:" << c.args << " " << c.adapter; }

class ColourScheme : public testing::TestWithParam<Colours> {};

// No keys are sent, so the run stops in the language menu, the first screen that waits.
TEST_P(ColourScheme, LanguageScreenUsesTheScheme) {
    Pc pc;
    // Without a call the machine keeps its default adapter, for which the colour scheme is
    // expected.
    if (!GetParam().adapter.empty()) pc.set_adapter(GetParam().adapter);
    auto r = pc.run("A:\\VXINST.EXE" + GetParam().args, "");
    ASSERT_EQ(r.status, kKeysRanOut);
    const bool mono = GetParam().monochrome;
    // The monochrome scheme drops the blue background, turning 0x17 into 0x07 and 0x1E into 0x0E.
    // The rule becomes 0x00, black on black, and so disappears.
    EXPECT_EQ(r.attr(1, 10), mono ? 0x07 : 0x17);  // background pattern on CBLUE
    EXPECT_EQ(r.attr(12, 8), mono ? 0x0E : 0x1E);  // heading on CBLUE
    EXPECT_EQ(r.attr(10, 9), mono ? 0x00 : 0x19);  // rule in CLIGHTBLUE
}

// The switch works only in lower case and as the sole argument; a monochrome adapter brings the
// same scheme without it.
INSTANTIATE_TEST_SUITE_P(Arguments, ColourScheme,
                         testing::Values(Colours{"", "", false}, Colours{" /monochrom", "", true},
                                         Colours{" /monochrom x", "", false},
                                         Colours{" /MONOCHROM", "", false},
                                         Colours{"", "mono", true}),
                         [](const auto& i) {
                             return vxsupport::case_name("Args", i.param.args, "Adapter",
                                                         i.param.adapter);
                         });

struct WindowsCheck {
    std::string args;
    bool warned;
};

void PrintTo(const WindowsCheck& w, std::ostream* os) { *os << "args:" << w.args; }

class WindowsSwitch : public testing::TestWithParam<WindowsCheck> {};

// The keys run out whether the warning appears or not, on the warning or on the dialog after it,
// so the status is 125 in both cases and the screen decides.
TEST_P(WindowsSwitch, SkipsTheWindowsCheck) {
    Pc pc;
    pc.set_windows("enhanced 4.00");
    pc.write('A', "VXINST.INI", vxtest::script("[WIN95CHOICE]\nno\n"));
    auto r = pc.run("A:\\VXINST.EXE" + GetParam().args, "e");
    ASSERT_EQ(r.status, kKeysRanOut);
    EXPECT_EQ(screen_has(r, text_of("win01")), GetParam().warned);
}

// Unlike /monochrom, this switch is accepted in either case and with more words after it.
INSTANTIATE_TEST_SUITE_P(Arguments, WindowsSwitch,
                         testing::Values(WindowsCheck{"", true}, WindowsCheck{" /w", false},
                                         WindowsCheck{" /W more", false},
                                         WindowsCheck{" /monochrom", true}),
                         [](const auto& i) { return vxsupport::case_name("Args", i.param.args); });

// A whole run in automatic mode: Space and F10 choose mode '1' in the mode list,
// Enter leaves the closing screen.
TEST(MainSequence, CompleteRunEndsInTheInstallationDirectoryWithThree) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n1000\n"));
    const std::string keys = "e,Space,F10,Enter";
    auto r = pc.run("A:\\VXINST.EXE", keys);
    // Status 3 marks a completed installation; the early endings tested above give 0.
    ASSERT_EQ(r.status, 3) << r.out;
    EXPECT_TRUE(screen_is_clear(r));
    // The first 20 characters are the header with its line end, 13, and C:\VX with its line end,
    // 7. Whatever the log records after that is left out of the comparison.
    EXPECT_EQ(pc.read('C', "VX\\UNINST.TXT").substr(0, 20), "[DIRECTORY]\r\nC:\\VX\r\n");

    // The current directory has to be asked from inside the machine, after the installer has
    // ended, so WRAP starts it as a child and prints both. This run installs over the directory
    // made by the first one.
    auto where = pc.run("A:\\WRAP.EXE A:\\VXINST.EXE", keys);
    EXPECT_NE(where.out.find("status=3 cwd=C:\\VX\n"), std::string::npos) << where.out;
}

// DOS hands the program its path in upper case: started as A:\VXINST.EXE while
// C: is current, the installer still finds its script on its own drive.
TEST(MainSequence, StartedFromAnotherDriveFindsItsScript) {
    Pc pc;
    pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n1000\n"));
    // The third argument makes C: current. No script lies there, so a search on the current drive
    // would miss it and the run could not reach status 3.
    auto r = pc.run("A:\\VXINST.EXE", "e,Space,F10,Enter", "C:\\");
    EXPECT_EQ(r.status, 3) << r.out;
}

// A run leaves nothing behind it: the message catalogue and every screen save
// are freed at the normal end as at an early one (Esc in the mode list, keys
// that run out on the closing screen).
TEST(MainSequence, NothingOutlivesTheRun) {
    // Taken as a baseline, so that saves already held before this test do not count against it.
    const int held = screen_saves_held();
    // The three key lists stand for the normal end, leaving by Esc in the mode list, and keys
    // running out on the closing screen.
    for (const char* keys : {"e,Space,F10,Enter", "e,Esc", "e,Space,F10"}) {
        SCOPED_TRACE(keys);
        Pc pc;
        pc.write('A', "VXINST.INI", vxtest::script("[DISKFREE]\n1000\n"));
        pc.run("A:\\VXINST.EXE", keys);
        // The installer runs inside the test process, so its globals can be examined once the run
        // is over.
        EXPECT_EQ(anfang, nullptr);
        EXPECT_EQ(screen_saves_held(), held);
    }
}

}  // namespace
