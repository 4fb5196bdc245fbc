// The real installer on a drive that fills up on the way: just below the room
// the option step needs, and just below the room the first CONFIG.SYS entry
// needs. What the error screen says must be what the files show, and the
// steps' work files must not stay behind.
#include <gtest/gtest.h>

#include <functional>

#include "demo_pc.h"
#include "journey.h"
#include "texts.h"

namespace life {
namespace {

const Plan kPlan{1, '1', "1"};

struct Outcome {
    pc::RunResult run;
    std::string config, system_ini;
    bool mirt = false;
};

Outcome install_with(long free) {
    DemoPc pc;
    pc.set("free", "C", std::to_string(free));
    Outcome o;
    // The keys up to the closing screen: a run that fails waits at its error
    // screen, which stays to be read.
    const Journey j = installation(kPlan);
    o.run = pc.run(INSTALLER, j.list_to(j.stops.back()));
    o.config = pc.bytes_c("CONFIG.SYS");
    o.system_ini = pc.bytes_c("WINDOWS\\SYSTEM.INI");
    o.mirt = pc.exists_c("MIRT.$$$");
    return o;
}

// The bytes a complete installation adds to C:, counted as the machine's
// fixed free space counts them.
long growth_of_a_complete_run() {
    DemoPc pc;
    const auto r = pc.run(INSTALLER, installation(kPlan).list());
    EXPECT_EQ(r.status, 3);
    long grown = 0;
    for (const auto& f : pc.files_c("")) grown += long(pc.bytes_c(f).size());
    for (const auto& f : pc.seed_files("")) grown -= long(pc.seed_bytes(f).size());
    return grown;
}

// The smallest free space in [lo, hi] at which `done` holds (it holds at hi,
// not at lo, and holds for every larger amount).
long threshold(long lo, long hi, const std::function<bool(const Outcome&)>& done) {
    EXPECT_FALSE(done(install_with(lo))) << "the window starts too high";
    EXPECT_TRUE(done(install_with(hi))) << "the window ends too low";
    while (hi - lo > 1) {
        const long mid = lo + (hi - lo) / 2;
        (done(install_with(mid)) ? hi : lo) = mid;
    }
    return hi;
}

class FullDriveInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        grown = growth_of_a_complete_run();
        ASSERT_GT(grown, 10000);
    }
    long grown = 0;
    DemoPc seed;
    Texts texts{seed.disk1()};
};

TEST_F(FullDriveInstall, OptionStepLeavesNoWorkFile) {
    const long need = threshold(grown - 8192, grown + 8192, [&](const Outcome& o) {
        return o.system_ini != seed.seed_bytes("WINDOWS\\SYSTEM.INI");
    });
    SCOPED_TRACE("free " + std::to_string(need - 1));
    const Outcome o = install_with(need - 1);
    EXPECT_FALSE(o.mirt) << "C:\\MIRT.$$$ stayed behind";
    EXPECT_EQ(o.system_ini, seed.seed_bytes("WINDOWS\\SYSTEM.INI"));
    EXPECT_EQ(o.config, seed.seed_bytes("CONFIG.SYS")) << "the start-up step never ran";
}

TEST_F(FullDriveInstall, StartUpStepSaysHowFarCONFIGSYSWasChanged) {
    const std::string entry = "DEVICE=C:\\VX\\VXPOINT.EXE";
    const long need = threshold(grown - 8192, grown + 8192, [&](const Outcome& o) {
        return o.config.find(entry) != std::string::npos;
    });
    const std::string user = seed.seed_bytes("CONFIG.SYS");
    // Just below the room for the first entry, and a little further below.
    for (long free : {need - 1, need - 40}) {
        SCOPED_TRACE("free " + std::to_string(free));
        const Outcome o = install_with(free);
        ASSERT_EQ(o.config.find(entry), std::string::npos);
        EXPECT_FALSE(o.mirt);
        const std::string screen = screen_text(o.run);
        const bool left = screen.find(texts.text(1, "fehs1")) != std::string::npos;
        const bool ends = screen.find(texts.text(1, "fehs5")) != std::string::npos;
        if (o.config == user) {
            EXPECT_FALSE(ends) << screen;
        } else {
            EXPECT_EQ(o.config, user + "\r\n\r\n") << "only the end lines went in";
            EXPECT_FALSE(left) << "the screen says CONFIG.SYS is as it was\n" << screen;
            EXPECT_TRUE(ends) << screen;
        }
    }
}

}  // namespace
}  // namespace life
