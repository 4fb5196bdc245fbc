// The demo installed in each language and in both installation modes: every
// screen on the way shows the texts of its messages in the chosen language, and
// the installation leaves the files, start-up lines, option word and log that
// the chosen components call for.
#include <gtest/gtest.h>

#include <tuple>

#include "demo_pc.h"
#include "expect.h"
#include "journey.h"
#include "texts.h"

namespace life {
namespace {

// The components chosen in each language (index 0 = English), per mode; the
// start-up step's answer and the directory in mode '2'.
struct Choice {
    const char* automatic;
    const char* asking;
    Startup startup;
    const char* directory = "C:\\VX";
};
const Choice kChoices[] = {
    {"12345", "12345", Startup::preview_then_apply},
    {"134", "1345", Startup::apply},
    {"3", "2", Startup::apply},
    {"15", "14", Startup::record_only, "C:\\VXCD"},
    {"24", "135", Startup::preview_then_apply, "C:\\PROGS\\VXCD"},
    {"1", "12", Startup::record_only},
};

using Param = std::tuple<Language, char>;

Plan plan_of(const Param& param) {
    const auto& [language, modus] = param;
    const Choice& c = kChoices[language.number - 1];
    Plan p;
    p.sprache = language.number;
    p.modus = modus;
    p.components = modus == '1' ? c.automatic : c.asking;
    p.startup = c.startup;
    if (modus == '2') p.directory = c.directory;
    return p;
}

class Install : public ::testing::TestWithParam<Param> {
  protected:
    DemoPc pc;
    Texts texts{pc.disk1()};
    Plan plan = plan_of(GetParam());
    Journey journey = installation(plan);
};

TEST_P(Install, EveryStopShowsItsMessages) {
    for (const Stop& stop : journey.stops) {
        SCOPED_TRACE("at the stop '" + stop.name + "' after keys " + journey.list_to(stop));
        DemoPc fresh;
        const auto r = fresh.run(INSTALLER, journey.list_to(stop));
        ASSERT_TRUE(r.keys_exhausted)
            << "the installer did not wait here; status " << r.status << "\n"
            << screen_text(r);
        const std::string missing = missing_texts(texts, plan.sprache, stop.ids, r.screen);
        if (!missing.empty()) ADD_FAILURE() << missing << screen_text(r);
    }
}

TEST_P(Install, LeavesWhatTheComponentsCallFor) {
    const auto r = pc.run(INSTALLER, journey.list());
    ASSERT_FALSE(r.keys_exhausted) << screen_text(r);
    EXPECT_EQ(r.status, 3);

    EXPECT_EQ(pc.files_c(plan.folder()), installed_files(plan));
    for (const auto& f : windows_files(plan)) EXPECT_TRUE(pc.exists_c("WINDOWS\\" + f)) << f;
    EXPECT_EQ(pc.lines_c("CONFIG.SYS"), config_after(plan, texts, pc.seed_lines("CONFIG.SYS")));
    EXPECT_EQ(pc.lines_c("AUTOEXEC.BAT"),
              autoexec_after(plan, texts, pc.seed_lines("AUTOEXEC.BAT")));
    EXPECT_EQ(pc.lines_c("WINDOWS\\SYSTEM.INI"),
              system_ini_after(pc.seed_lines("WINDOWS\\SYSTEM.INI")));
    EXPECT_EQ(pc.lines_c(plan.folder() + "\\UNINST.TXT"), log_after(plan));
    for (const std::string& f :
         {std::string("CONFIG.SYS"), std::string("AUTOEXEC.BAT"),
          std::string("WINDOWS\\SYSTEM.INI"), plan.folder() + "\\UNINST.TXT"})
        EXPECT_TRUE(crlf_only(pc.bytes_c(f))) << f;

    if (plan.modus == '2' && plan.startup == Startup::record_only) {
        std::string record = pc::cp437_to_utf8(pc.bytes_c(plan.folder() + "\\CHANGES.VX"));
        EXPECT_TRUE(crlf_only(record));
        std::erase(record, '\r');
        EXPECT_EQ(record, change_record(plan, texts));
        EXPECT_FALSE(pc.exists_c("CONFIG.VX"));
    } else {
        // The backups are taken once the files end in an empty line.
        EXPECT_EQ(pc.bytes_c("CONFIG.VX"), pc.seed_bytes("CONFIG.SYS") + "\r\n\r\n");
        EXPECT_EQ(pc.bytes_c("AUTOEXEC.VX"), pc.seed_bytes("AUTOEXEC.BAT") + "\r\n");
    }
    // Work files of the steps are gone; the user's other files are as they were.
    for (const char* work : {"CONFIG.$$$", "AUTOEXEC.$$$", "ZWISCHEN.$$$", "MIRT.$$$", "VER.$$$",
                             "MUREL.$$$", "TEMP\\D001.$$$"})
        EXPECT_FALSE(pc.exists_c(work)) << work;
    for (const char* user : {"DOS\\MSCDEX.EXE", "WINDOWS\\WIN.COM", "TEMP\\README.TXT"})
        EXPECT_EQ(pc.bytes_c(user), pc.seed_bytes(user)) << user;
}

std::string name_of(const ::testing::TestParamInfo<Param>& info) {
    const auto& [language, modus] = info.param;
    return std::string(language.code) + (modus == '1' ? "_automatic" : "_asking");
}

INSTANTIATE_TEST_SUITE_P(Demo, Install,
                         ::testing::Combine(::testing::ValuesIn(languages()),
                                            ::testing::Values('1', '2')),
                         name_of);

}  // namespace
}  // namespace life
