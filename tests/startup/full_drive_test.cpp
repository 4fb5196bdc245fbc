// A drive that fills up while the start-up files are being changed: at every
// amount of free space the user's CONFIG.SYS and AUTOEXEC.BAT hold complete
// contents (the old ones or a finished step), with CR LF line ends and every
// user line once and in order, and a failure is told on the screen.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "rig.h"
#include "startup/change.h"

namespace {

using srig::Lauf;
using srig::Rig;

const std::string USER_CONFIG =
    "DEVICE=C:\\DOS\\HIMEM.SYS\nDOS=HIGH,UMB\nFILES=40\nBUFFERS=20\n"
    "SHELL=C:\\COMMAND.COM /P /E:512";
const std::string USER_AUTOEXEC =
    "@ECHO OFF\nPROMPT $P$G\nPATH=C:\\DOS;C:\\UTIL\nSET TEMP=C:\\TMP\n";
const std::string CONFIG_LINES =
    "0|VXPOINT.EXE|DEVICE=#\\VXPOINT.EXE /S1|after=himem|cmt01\n"
    "0|VXCD.SYS|DEVICE=#\\VXCD.SYS /D:VXCD001|last|cmt02\n";
const std::string AUTOEXEC_LINES =
    "0|VXTOOL|#\\VXTOOL.EXE|first|cmt03\n0|MSCDEX.EXE /D:VXCD001|#\\MSCDEX.EXE "
    "/D:VXCD001|last|cmt04\n";

const std::set<std::string> kInserted = {"REM  CMT01 text",  "DEVICE=C:\\VX\\VXPOINT.EXE /S1",
                                         "REM  CMT02 text",  "DEVICE=C:\\VX\\VXCD.SYS /D:VXCD001",
                                         "@REM  CMT03 text", "@C:\\VX\\VXTOOL.EXE",
                                         "REM  CMT04 text",  "C:\\VX\\MSCDEX.EXE /D:VXCD001"};
const char* const kErrors[] = {"FEHS1 text", "FEHS2 text", "FEHS3 text", "FEHS4 text",
                               "FEHS5 text", "FEHS6 text", "FEHS7 text", "FEHS8 text",
                               "FEH08 text", "FEH02 text"};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string l;
    while (std::getline(s, l)) out.push_back(l);
    return out;
}

// What each full-drive message says of the file it names, as a test of the
// file's bytes against the user's own.
struct Promise {
    const char* message;
    const char* file;
    enum { unchanged, only_ends, some_entries } state;
};
const Promise kPromises[] = {
    {"FEHS1 text", "CONFIG.SYS", Promise::unchanged},
    {"FEHS5 text", "CONFIG.SYS", Promise::only_ends},
    {"FEHS6 text", "CONFIG.SYS", Promise::some_entries},
    {"FEHS2 text", "AUTOEXEC.BAT", Promise::unchanged},
    {"FEHS7 text", "AUTOEXEC.BAT", Promise::only_ends},
    {"FEHS8 text", "AUTOEXEC.BAT", Promise::some_entries},
};

// The file holds what the message told: the old bytes, the old bytes with line
// ends added at the end only, or at least one inserted line.
void check_promise(const Promise& p, const std::string& before, const std::string& now) {
    SCOPED_TRACE(p.message);
    switch (p.state) {
        case Promise::unchanged:
            EXPECT_EQ(now, before);
            break;
        case Promise::only_ends:
            EXPECT_GT(now.size(), before.size());
            EXPECT_EQ(now.substr(0, before.size()), before);
            EXPECT_EQ(now.find_first_not_of("\r\n", before.size()), std::string::npos);
            break;
        case Promise::some_entries: {
            bool entry = false;
            for (const auto& l : lines_of(now))
                if (kInserted.count(l.substr(0, l.find('\r')))) entry = true;
            EXPECT_TRUE(entry) << now;
            break;
        }
    }
}

// The user's lines once each and in order; every other line empty or inserted.
void check_complete(const std::string& bytes, const std::string& user, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(srig::crlf_only(bytes));
    std::string text;
    for (char ch : bytes)
        if (ch != '\r') text += ch;
    const auto want = lines_of(user);
    size_t next = 0;
    for (const auto& l : lines_of(text)) {
        if (next < want.size() && l == want[next]) {
            ++next;
        } else {
            EXPECT_TRUE(l.empty() || kInserted.count(l)) << "unexpected line <" << l << ">";
        }
    }
    EXPECT_EQ(next, want.size()) << "a user line is missing or out of order";
}

void apply(Lauf& l) { chg_cfg(l.flags, 1, l.env, '1'); }

class FullDrive : public ::testing::Test {
  protected:
    void prepare(Rig& rig) const {
        rig.script(CONFIG_LINES, AUTOEXEC_LINES);
        rig.write_c("CONFIG.SYS", USER_CONFIG);
        rig.write_c("AUTOEXEC.BAT", USER_AUTOEXEC);
    }
};

TEST_F(FullDrive, NoRoomAtAllKeepsCONFIGSYSByteForByte) {
    Rig rig;
    prepare(rig);
    const std::string before = rig.bytes_c("CONFIG.SYS");
    rig.machine_extra = "[free]\nC = 0\n";
    const auto r = rig.run(apply);  // ends at the key that the error message waits for
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_TRUE(srig::on_screen(r, "FEHS1 text"));
    EXPECT_EQ(rig.bytes_c("CONFIG.SYS"), before);
    EXPECT_EQ(rig.bytes_c("AUTOEXEC.BAT"), srig::dos_text(USER_AUTOEXEC));
}

// Runs the step at every amount of free space from none up to three complete
// runs; collects the full-drive messages told, each checked against its file.
void scan(const std::string& user_config, const std::string& user_autoexec,
          std::set<std::string>& told_states) {
    auto prepare = [&](Rig& rig) {
        rig.script(CONFIG_LINES, AUTOEXEC_LINES);
        rig.write_c("CONFIG.SYS", user_config);
        rig.write_c("AUTOEXEC.BAT", user_autoexec);
    };
    std::string done_config, done_autoexec, before_config, before_autoexec;
    {
        Rig rig;
        prepare(rig);
        before_config = rig.bytes_c("CONFIG.SYS");
        before_autoexec = rig.bytes_c("AUTOEXEC.BAT");
        ASSERT_EQ(rig.run(apply).status, 40);
        done_config = rig.bytes_c("CONFIG.SYS");
        done_autoexec = rig.bytes_c("AUTOEXEC.BAT");
    }
    int completed = 0, failed = 0;
    for (long free = 0; free < 40000 && completed < 3; ++free) {
        SCOPED_TRACE("free " + std::to_string(free));
        Rig rig;
        prepare(rig);
        rig.machine_extra = "[free]\nC = " + std::to_string(free) + "\n";
        // Without keys a run that fails ends at the key its error message waits for.
        const auto r = rig.run(apply);
        const std::string config = rig.bytes_c("CONFIG.SYS");
        const std::string autoexec = rig.bytes_c("AUTOEXEC.BAT");
        check_complete(config, user_config, "CONFIG.SYS");
        check_complete(autoexec, user_autoexec, "AUTOEXEC.BAT");
        if (r.status == 40) {
            ++completed;
            EXPECT_EQ(config, done_config);
            EXPECT_EQ(autoexec, done_autoexec);
        } else {
            ++failed;
            EXPECT_TRUE(r.keys_exhausted);
            bool told = false;
            for (const char* e : kErrors) told = told || srig::on_screen(r, e);
            EXPECT_TRUE(told) << "a failure without its message";
            for (const Promise& p : kPromises) {
                if (!srig::on_screen(r, p.message)) continue;
                told_states.insert(p.message);
                const bool is_config = std::string(p.file) == "CONFIG.SYS";
                check_promise(p, is_config ? before_config : before_autoexec,
                              is_config ? config : autoexec);
            }
            for (const char* work : {"CONFIG.$$$", "AUTOEXEC.$$$", "ZWISCHEN.$$$", "MIRT.$$$"})
                EXPECT_FALSE(rig.exists_c(work));
        }
    }
    EXPECT_GT(failed, 5);
    EXPECT_EQ(completed, 3);
}

TEST_F(FullDrive, EveryAmountOfSpaceLeavesCompleteFiles) {
    std::set<std::string> told;
    scan(USER_CONFIG, USER_AUTOEXEC, told);
}

// Short start-up files: the rewrite with an entry needs more room than the
// work files did, so the drive fills after the end lines or some entries went
// in, and the message says which ("left as it was" would not be true then).
TEST_F(FullDrive, MessageTellsHowFarTheFileWasChanged) {
    std::set<std::string> told;
    scan("FILES=40\n", "@ECHO OFF\n", told);
    EXPECT_TRUE(told.count("FEHS5 text")) << "CONFIG.SYS never told as changed at its end";
    EXPECT_TRUE(told.count("FEHS7 text") || told.count("FEHS8 text"))
        << "AUTOEXEC.BAT never told as changed in part";
}

TEST_F(FullDrive, ChangeRecordThatDoesNotFitIsTold) {
    Rig rig;
    prepare(rig);
    rig.machine_extra = "[free]\nC = 0\n";
    const auto r = rig.run([](Lauf& l) { chg_cfg(l.flags, 1, l.env, '2'); }, "", "Down,Enter");
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_TRUE(srig::on_screen(r, "FEH02 text"));
    EXPECT_FALSE(rig.exists_c("VX\\CHANGES.VX"));
}

}  // namespace
