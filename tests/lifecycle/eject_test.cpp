// The floppy taken out at the real installer's disk change: DOS raises the
// critical error, the installer's run time answers Fail, and the installer
// asks for the disk again (no "Abort, Retry, Fail" from DOS); with the disk
// in, the installation goes on to its end as without the eject.
#include <gtest/gtest.h>

#include "demo_pc.h"
#include "journey.h"

namespace life {
namespace {

TEST(Eject, AnEmptyDriveAtTheDiskChangeMakesTheInstallerAskAgain) {
    Plan plan;
    plan.components = "12345";
    const Journey journey = installation(plan);
    const Stop* prompt = nullptr;
    for (const Stop& s : journey.stops)
        if (s.name.starts_with("disk 2 prompt")) prompt = &s;
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(journey.keys[prompt->keys], "disk:2");
    std::string rest;
    for (size_t i = prompt->keys; i < journey.keys.size(); ++i) rest += "," + journey.keys[i];

    DemoPc plain;
    const auto asked = plain.run(INSTALLER, journey.list_to(*prompt));
    ASSERT_TRUE(asked.keys_exhausted) << screen_text(asked);

    DemoPc ejected;
    const auto again = ejected.run(INSTALLER, journey.list_to(*prompt) + ",disk:0,Enter");
    EXPECT_TRUE(again.keys_exhausted) << screen_text(again);
    EXPECT_TRUE(again.fault.empty()) << again.fault;
    EXPECT_EQ(screen_text(again), screen_text(asked));
    EXPECT_FALSE(on_screen(again, "Abort, Retry, Fail")) << screen_text(again);
    EXPECT_EQ(again.out.find("Not ready"), std::string::npos) << again.out;

    const auto whole = plain.run(INSTALLER, journey.list());
    DemoPc through;
    const auto r = through.run(INSTALLER, journey.list_to(*prompt) + ",disk:0,Enter" + rest);
    EXPECT_FALSE(r.keys_exhausted) << screen_text(r);
    EXPECT_EQ(r.status, whole.status);
    EXPECT_EQ(r.status, 3);  // the end of an installation
    EXPECT_EQ(screen_text(r), screen_text(whole));
    EXPECT_EQ(through.files_c("VX"), plain.files_c("VX"));
    for (const std::string& f : plain.files_c("VX"))
        EXPECT_EQ(through.bytes_c("VX\\" + f), plain.bytes_c("VX\\" + f)) << f;
    EXPECT_EQ(through.bytes_c("CONFIG.SYS"), plain.bytes_c("CONFIG.SYS"));
    EXPECT_EQ(through.bytes_c("AUTOEXEC.BAT"), plain.bytes_c("AUTOEXEC.BAT"));
}

}  // namespace
}  // namespace life
