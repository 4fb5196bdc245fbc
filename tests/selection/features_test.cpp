// The component step: which lines of [FEATURES] are offered, how the list box
// grows, and the marks handed back.
#include "selection/features.h"

#include <string>
#include <vector>

#include "step_rig.h"

namespace {

using steprig::cells;
using steprig::hold;
using steprig::Rig;

// Tests the component step by giving it a script, running it under a key sequence and looking at
// the returned marks and the screen. The helpers build a script around the feature lines and carry
// the step's result out of the run. When the keys run out while the step still waits, it counts as
// not returned, and the captured screen shows the open list.
std::string features_section(const std::vector<std::string>& lines) {
    std::string s = "[VXONLY]\n\n[FEATURES]\n";
    for (const auto& l : lines) s += l + "\n";
    return s + "[LOAD]\n\n[DEVICE]\n\n[FILES]\n\n";
}

struct FeatureRun {
    pc::RunResult result;
    bool returned = false;
    Marks marks{};
};

// The lambda fills out while rig.run is active, so marks mean something only if returned is true.
// hold_after keeps the screen up after the step for tests that look at its final state.
FeatureRun run_features(Rig& rig, const std::string& keys, bool hold_after) {
    FeatureRun out;
    out.result = rig.run(
        [&] {
            out.marks = features();
            out.returned = true;
            if (hold_after) hold();
        },
        keys);
    return out;
}

// A component that was not marked stays at -1 in all 22 places, whether or not it was offered.
void expect_none(const Marks& m) {
    for (int i = 0; i < 22; ++i) EXPECT_EQ(m.v[i], -1) << "component " << i + 1;
}

TEST(Features, NothingOfferedReturnsWithoutAScreen) {
    const char* scripts[] = {
        "[FEATURES]\n\n1||\n2\n[LOAD]\n",  // empty first line
        "[FEATURES]\n[LOAD]\n",            // no line between (no list to wait on)
        "[LOAD]\n\n[FILES]\n\n",           // no [FEATURES] at all
    };
    for (const char* s : scripts) {
        Rig rig;
        rig.script(s);
        FeatureRun r = run_features(rig, "", false);
        ASSERT_TRUE(r.returned) << s;
        EXPECT_FALSE(r.result.keys_exhausted) << "no key may be read: " << s;
        expect_none(r.marks);
    }
}

TEST(Features, OffersTheComponentTextsInABoxOfTheirCount) {
    const struct {
        int lines;
        int bottom_row;  // the list box's bottom edge
    } cases[] = {{3, 10}, {8, 15}, {9, 17}};
    // Entries start at row 7. The bottom edge is at 7 plus the count for three and eight lines,
    // but nine lines give 17 rather than 16.
    for (const auto& c : cases) {
        Rig rig;
        // The filler shows that the screen takes its names from elsewhere: the rows must read
        // "Component k", not x.
        std::vector<std::string> lines(size_t(c.lines), "x");
        lines[0] = "1||";
        rig.script(features_section(lines));
        FeatureRun r = run_features(rig, "", false);
        ASSERT_FALSE(r.returned);
        for (int k = 1; k <= c.lines; ++k) {
            std::string name = "Component " + std::to_string(k);
            EXPECT_EQ(cells(r.result, 8, 6 + k, int(name.size())), name) << c.lines;
        }
        EXPECT_EQ(r.result.ch(4, 6), 0xDA) << c.lines;
        EXPECT_EQ(r.result.ch(4, c.bottom_row), 0xC0) << c.lines;
        EXPECT_EQ(cells(r.result, 5, 19, 8), "Help 1.1") << c.lines;
    }
}

TEST(Features, HeaderInAnyCaseAndTheMarksComeBack) {
    Rig rig;
    rig.script("[features]\n1||\n2\n3\n[load]\n\n");
    FeatureRun r = run_features(rig, "Space,Down,Down,Space,F10", false);
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.marks.v[0], 1);
    EXPECT_EQ(r.marks.v[1], -1);
    EXPECT_EQ(r.marks.v[2], 1);
    EXPECT_EQ(r.marks.v[3], -1);
}

TEST(Features, ConfirmingWithoutChoiceWhenTheScriptAllowsIt) {
    Rig rig;
    rig.script(features_section({"1|OK|ONE", "2"}));
    FeatureRun r = run_features(rig, "F10", false);
    ASSERT_TRUE(r.returned);
    expect_none(r.marks);
}

TEST(Features, AtMostTwentyTwoComponents) {
    Rig rig;
    std::string s = "[FEATURES]\n1|OK|\n";
    // With 25 lines in the script, Up from the first entry must wrap to 22, so the last three are
    // dropped.
    for (int i = 2; i <= 25; ++i) s += std::to_string(i) + "\n";
    rig.script(s);  // no [LOAD]: the list ends with the script
    FeatureRun r = run_features(rig, "Up,Space,F10", true);
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.marks.v[21], 1) << "Up from the first goes to component 22";
    EXPECT_EQ(cells(r.result, 43, 18, 12), "Component 22");
}

}  // namespace
