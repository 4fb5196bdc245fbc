// The option step: words appended to matching lines of files on C:, and the
// uninstall log entry for every changed line.
#include <ostream>
#include <string>
#include <vector>

#include "installer/install.h"
#include "installer/run.h"
#include "instcore/state.h"
#include "selection/features.h"
#include "step_rig.h"

namespace {

using steprig::Rig;

// Runs the installer's option step on a small virtual PC and compares the target files and the
// uninstall log afterwards. A table of cases feeds one parameterised test; two more tests cover a
// target that does not exist and a drive with little room. Each test writes the script, the C:
// files and the log first, sets the installation path and then calls option(), with a flag that
// tells a normal return from an end inside the step. The constant below is both the log's starting
// text and the front of each expected log.
const std::string kLogStart = "[DIRECTORY]\nC:\\VX\n";

struct OptionCase {
    const char* name;
    // Goes between the header and [DISKFREE] as it is, so a section that is not empty must end in
    // \n, or [DISKFREE] would join its last line.
    std::string section;  // the lines after [OPTION], up to [DISKFREE]
    std::vector<std::pair<std::string, std::string>> before;  // C: files (raw bytes)
    std::vector<std::pair<std::string, std::string>> after;   // as read back (CR LF as \n)
    // Empty means the log stays exactly kLogStart, without even an [OPTION] header.
    std::string log_added;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class Option : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Option, ChangesLinesAndLogsThem) {
    const OptionCase& c = GetParam();
    Rig rig;
    rig.script("[FILES]\n\n[OPTION]\n" + c.section + "[DISKFREE]\n1000\n");
    for (const auto& [name, bytes] : c.before) Rig::raw_file(rig.c / name, bytes);
    Rig::file(rig.c / "VX" / "UNINST.TXT", kLogStart);
    // Exit status 0 does not prove a normal return: the missing-file test below also ends with 0,
    // from inside option().
    bool returned = false;
    pc::RunResult r = rig.run(
        [&] {
            inst().set_installpath("C:\\VX");
            option();
            returned = true;
        },
        "");
    ASSERT_TRUE(returned);
    EXPECT_EQ(r.status, 0);
    for (const auto& [name, text] : c.after) EXPECT_EQ(Rig::read(rig.c / name), text) << name;
    EXPECT_EQ(Rig::read(rig.c / "VX" / "UNINST.TXT"), kLogStart + c.log_added);
    EXPECT_FALSE(std::filesystem::exists(rig.c / "MIRT.$$$")) << "work file left behind";
}

const std::string kConfig = "DEVICE=C:\\DOS\\CD.SYS /A\r\nFILES=30\r\ndevice=c:\\dos\\cd.sys\r\n";
// File below C:, text to find in any letter case, word to append. On kConfig it matches lines one
// and three but not FILES=30, hence two equal log entries.
const std::string kLine = "CONFIG.SYS|device=c:\\dos\\cd.sys|/X";

// The rows pin when the log gets its header: a word already there, as /x for /X, still yields
// [OPTION] without an entry, while an empty first line or an empty section yields nothing. An
// incomplete line is skipped and the next one still applied. Row names become test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, Option,
    ::testing::Values(
        OptionCase{
            "KeyOnTwoLines",
            kLine + "\n",
            {{"CONFIG.SYS", kConfig}},
            {{"CONFIG.SYS", "DEVICE=C:\\DOS\\CD.SYS /A /X\nFILES=30\ndevice=c:\\dos\\cd.sys /X\n"}},
            "[OPTION]\n" + kLine + "\n" + kLine + "\n"},
        OptionCase{"WordAlreadyThereInOtherCase",
                   kLine + "\n",
                   {{"CONFIG.SYS", "DEVICE=C:\\DOS\\CD.SYS /x\r\n"}},
                   {{"CONFIG.SYS", "DEVICE=C:\\DOS\\CD.SYS /x\n"}},
                   "[OPTION]\n"},
        OptionCase{
            "EmptyFirstLineDoesNothing",
            "\n" + kLine + "\n",
            {{"CONFIG.SYS", kConfig}},
            {{"CONFIG.SYS", "DEVICE=C:\\DOS\\CD.SYS /A\nFILES=30\ndevice=c:\\dos\\cd.sys\n"}},
            ""},
        OptionCase{"LastLineWithoutLineEnd",
                   "SYSTEM.INI|mouse|/M\n",
                   {{"SYSTEM.INI", "[boot]\r\nmouse.drv=mouse"}},
                   {{"SYSTEM.INI", "[boot]\nmouse.drv=mouse /M\n"}},
                   "[OPTION]\nSYSTEM.INI|mouse|/M\n"},
        OptionCase{"TwoLinesTwoFiles",
                   "A.INI|one|/1\nSUB\\B.INI|two|/2\n",
                   {{"A.INI", "one\r\nzero\r\n"}, {"SUB/B.INI", "TWO\r\n"}},
                   {{"A.INI", "one /1\nzero\n"}, {"SUB/B.INI", "TWO /2\n"}},
                   "[OPTION]\nA.INI|one|/1\nSUB\\B.INI|two|/2\n"},
        OptionCase{"LongLineKeptWhole",
                   "L.INI|key|/W\n",
                   {{"L.INI", "key=" + std::string(200, 'v') + "\r\nnext\r\n"}},
                   {{"L.INI", "key=" + std::string(200, 'v') + " /W\nnext\n"}},
                   "[OPTION]\nL.INI|key|/W\n"},
        OptionCase{"IncompleteLinePassedOver",
                   "A.INI|one\nA.INI|one|/1\n",
                   {{"A.INI", "one\r\n"}},
                   {{"A.INI", "one /1\n"}},
                   "[OPTION]\nA.INI|one|/1\n"},
        OptionCase{
            "DiskfreeRightAfterTheHeader", "", {{"A.INI", "one\r\n"}}, {{"A.INI", "one\n"}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The same body runs twice on one rig: without keys the run stops where the message waits, so the
// screen can be read; with Enter the program ends inside the step, so the shared flag stays false
// after both runs.
TEST(OptionErrors, MissingTargetFileEndsWithItsMessage) {
    Rig rig;
    rig.script("[OPTION]\nGONE.INI|x|/Y\n[DISKFREE]\n1\n");
    Rig::file(rig.c / "VX" / "UNINST.TXT", kLogStart);
    bool returned = false;
    auto body = [&] {
        inst().set_installpath("C:\\VX");
        option();
        returned = true;
    };
    pc::RunResult shown = rig.run(body, "");
    EXPECT_TRUE(shown.keys_exhausted);
    EXPECT_EQ(steprig::cells(shown, 1, 1, 10), "FEH06 text");
    pc::RunResult ended = rig.run(body, "Enter");
    EXPECT_FALSE(returned);
    EXPECT_EQ(ended.status, 0);
}

// A drive that fills up during the step: every word that reached a file has its
// entry in the log, a file holds its old or its finished lines, and a failure is
// told; a log that cannot take the entries ends with its own message.
TEST(OptionErrors, FullDriveNeverLeavesAWordTheLogDoesNotKnow) {
    const std::string changed =
        "DEVICE=C:\\DOS\\CD.SYS /A /X\nFILES=30\ndevice=c:\\dos\\cd.sys /X\n";
    const std::string unchanged = "DEVICE=C:\\DOS\\CD.SYS /A\nFILES=30\ndevice=c:\\dos\\cd.sys\n";
    const std::string entries = "[OPTION]\n" + kLine + "\n" + kLine + "\n";
    int completed = 0, log_full = 0;
    // Raises the free room by one each round, on a new rig, so that the drive fills up at one
    // point of the step after another; two rounds that complete end the loop.
    for (long free = 0; free < 400 && completed < 2; ++free) {
        SCOPED_TRACE("free " + std::to_string(free));
        Rig rig;
        // The rig's own catalogue has feh06 and feh08 but not this ID, so its text is added here.
        rig.texts["fehs4"] = steprig::text_of("fehs4");
        rig.machine_extra = "[free]\nC = " + std::to_string(free) + "\n";
        rig.script("[FILES]\n\n[OPTION]\n" + kLine + "\n[DISKFREE]\n1000\n");
        Rig::raw_file(rig.c / "CONFIG.SYS", kConfig);
        Rig::file(rig.c / "VX" / "UNINST.TXT", kLogStart);
        bool returned = false;
        pc::RunResult r = rig.run(
            [&] {
                inst().set_installpath("C:\\VX");
                option();
                returned = true;
            },
            "");
        const std::string config = Rig::read(rig.c / "CONFIG.SYS");
        const std::string log = Rig::read(rig.c / "VX" / "UNINST.TXT");
        EXPECT_FALSE(std::filesystem::exists(rig.c / "MIRT.$$$")) << "work file left behind";
        if (returned) {
            ++completed;
            EXPECT_EQ(config, changed);
            EXPECT_EQ(log, kLogStart + entries);
            continue;
        }
        EXPECT_TRUE(r.keys_exhausted);
        const bool fehs4 = steprig::on_screen(r, "FEHS4 text");
        EXPECT_TRUE(fehs4 || steprig::on_screen(r, "FEH06 text") ||
                    steprig::on_screen(r, "FEH08 text"))
            << "a failure without its message";
        // New lines in the file require all entries in the log even though the step failed, so the
        // entries have to be written before the file is replaced.
        if (config == changed) {
            EXPECT_EQ(log, kLogStart + entries);
        } else {
            EXPECT_EQ(config, unchanged) << "a half-changed file";
            // Entries of a file that then could not be rewritten name words that
            // are not there; the uninstaller passes over them.
            EXPECT_TRUE(log == kLogStart || log == kLogStart + "[OPTION]\n" ||
                        log == kLogStart + entries)
                << log;
        }
        if (fehs4) ++log_full;
    }
    // Without this, a step that failed at every size would pass all the checks in the loop.
    EXPECT_EQ(completed, 2);
    EXPECT_GT(log_full, 2) << "the log's own failure is never told";
}

}  // namespace
