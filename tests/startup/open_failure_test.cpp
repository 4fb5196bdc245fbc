// Files that cannot be opened or created: the installer ends with the message
// that names the file, and the start-up files keep what they had.
#include <gtest/gtest.h>

#include "rig.h"
#include "startup/change.h"
#include "startup/record.h"

namespace {

using srig::Lauf;
using srig::Rig;

struct Failure {
    const char* name;
    std::string locked;   // a file on C: made read-only
    std::string message;  // what the screen shows
    bool record_only;     // the step's "change record only" instead of applying
    bool config_done;     // CONFIG.SYS is edited before AUTOEXEC.BAT is touched
};

const Failure kFailures[] = {
    {"config_sys", "CONFIG.SYS", "FEH03 text", false, false},
    {"autoexec_bat", "AUTOEXEC.BAT", "FEH06 text", false, true},
    {"config_backup", "CONFIG.VX", "FEH08 text", false, false},
    {"autoexec_backup", "AUTOEXEC.VX", "FEH07 text", false, true},
    {"uninstall_log", "VX\\UNINST.TXT", "FEH01 text", false, false},
    {"change_record", "VX\\CHANGES.VX", "FEH02 text", true, false},
};

class OpenFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(OpenFailure, EndsWithTheMessageOfTheFile) {
    const Failure& f = GetParam();
    Rig rig;
    rig.script("0|A.SYS|DEVICE=#\\A.SYS|first|cmt01\n", "0|X|X.EXE|last|cmt02\n");
    rig.write_c("CONFIG.SYS", "DOS=HIGH\n");
    rig.write_c("AUTOEXEC.BAT", "@ECHO OFF\n");
    if (!rig.exists_c(f.locked)) rig.write_c(f.locked, "old\n");
    std::filesystem::permissions(Rig::at(rig.c, f.locked), std::filesystem::perms::owner_read);
    const auto r = rig.run([](Lauf& l) { chg_cfg(l.flags, 1, l.env, '2'); }, "",
                           f.record_only ? "Down,Enter" : "Enter");
    EXPECT_TRUE(r.keys_exhausted);  // at the key the message waits for
    EXPECT_EQ(srig::cells(r, 1, 1, int(f.message.size())), f.message);
    // The file that failed got no entry: it holds the user's lines and at
    // most the empty lines of the line-end rule.
    EXPECT_EQ(rig.text_c("CONFIG.SYS").find("DEVICE") != std::string::npos, f.config_done);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT").find("X.EXE"), std::string::npos);
    EXPECT_NE(rig.text_c("CONFIG.SYS").find("DOS=HIGH\n"), std::string::npos);
    EXPECT_EQ(rig.text_c("AUTOEXEC.BAT").rfind("@ECHO OFF\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Change, OpenFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
