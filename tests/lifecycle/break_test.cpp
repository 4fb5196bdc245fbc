// Ctrl-Break while the real installer copies: its run time turns DOS's int 23h
// into the program's normal end, so the clean-ups run (the pre-load's work
// file goes, the screen is given back) and it ends with its abort status.
#include <gtest/gtest.h>

#include "demo_pc.h"
#include "journey.h"

namespace life {
namespace {

TEST(Break, CtrlBreakAtTheDiskPromptOfTheCopyStepEndsTheInstallerCleanly) {
    Plan plan;
    plan.components = "12345";
    const Journey journey = installation(plan);
    const Stop* prompt = nullptr;
    for (const Stop& s : journey.stops)
        if (s.name.starts_with("disk 2 prompt")) prompt = &s;
    ASSERT_NE(prompt, nullptr);
    for (const char* key : {"Ctrl-Break", "Ctrl-C"}) {
        SCOPED_TRACE(key);
        DemoPc pc;
        // The pre-load's work file exists while the installer waits at the prompt.
        ASSERT_TRUE(pc.run(INSTALLER, journey.list_to(*prompt)).keys_exhausted);
        ASSERT_TRUE(pc.exists_c("TEMP\\D001.$$$"));
        DemoPc fresh;
        const auto r = fresh.run(INSTALLER, journey.list_to(*prompt) + "," + key);
        EXPECT_FALSE(r.keys_exhausted) << screen_text(r);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.fault.empty()) << r.fault;
        for (const char* work : {"TEMP\\D001.$$$", "CONFIG.$$$", "AUTOEXEC.$$$", "ZWISCHEN.$$$",
                                 "MIRT.$$$", "VER.$$$"})
            EXPECT_FALSE(fresh.exists_c(work)) << work;
        // The start-up files are as they were: the installer had not come to them.
        EXPECT_EQ(fresh.bytes_c("CONFIG.SYS"), fresh.seed_bytes("CONFIG.SYS"));
        EXPECT_EQ(fresh.bytes_c("AUTOEXEC.BAT"), fresh.seed_bytes("AUTOEXEC.BAT"));
    }
}

}  // namespace
}  // namespace life
