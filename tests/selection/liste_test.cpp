// The selection list driven by keys: choices, required marks, keypad + and -,
// navigation, and what the screen shows.
#include "selection/liste.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "selection/features.h"
#include "step_rig.h"

namespace {

using steprig::cells;
using steprig::hold;
using steprig::on_screen;
using steprig::Rig;

// Drives the selection list on its own: entries are put in a fixed array, the boxes are drawn, the
// list runs under scripted keys, and the marks and screen are compared. A table of key sequences
// covers choice and navigation, while separate tests look at layout, colours, help lines and the
// box for a missing selection. The text helpers behind the marked and unmarked forms are checked
// directly at the end. As long as the list has not returned, the screen shows it still open.
struct ListRun {
    pc::RunResult result;
    bool returned = false;
    Marks marks{};
};

// n entries "Entry 0", "Entry 1", ... in the list boxes; the list runs, then
// the screen is held.
ListRun run_list(Rig& rig, int n, int modus, const std::string& keys,
                 const std::vector<std::string>& texts = {}) {
    ListRun out;
    out.result = rig.run(
        [&] {
            // The list takes a fixed array of 22 texts with 80 bytes each, so n must not exceed
            // 22; snprintf cuts longer texts to 79 characters.
            char e[22][80] = {};
            for (int i = 0; i < n; ++i) {
                if (size_t(i) < texts.size())
                    std::snprintf(e[i], 80, "%s", texts[size_t(i)].c_str());
                else
                    std::snprintf(e[i], 80, "Entry %d", i);
            }
            fenstzeige(n);
            out.marks = inhalt_fenster(e, n, modus, "fea");
            out.returned = true;
            // Keeps the screen as the list left it, so the result can be checked after F10 as
            // well.
            hold();
        },
        keys);
    return out;
}

struct ChoiceCase {
    const char* name;
    int entries;
    int modus;
    const char* features_line;  // first line after [FEATURES], for mode 1
    const char* keys;
    std::vector<int> expected;  // marks of the entries; the rest stay -1
};
// GoogleTest finds this by argument type and shows the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, ReturnsTheMarks) {
    const ChoiceCase& c = GetParam();
    Rig rig;
    // The options count in mode 1 alone; the mode 0 cases pass an empty line here.
    rig.script(std::string("[FEATURES]\n") + c.features_line + "\n[LOAD]\n\n");
    ListRun r = run_list(rig, c.entries, c.modus, c.keys);
    ASSERT_TRUE(r.returned) << "the list did not accept F10";
    for (int i = 0; i < 22; ++i) {
        // Places beyond the expected list must still be -1, so a stray mark outside the offered
        // entries fails as well.
        int want = size_t(i) < c.expected.size() ? c.expected[size_t(i)] : -1;
        EXPECT_EQ(r.marks.v[i], want) << "entry " << i;
    }
}

// Marks are 1 for chosen, -1 for untouched or unmarked with Space, and 0 after keypad minus. An
// F10 refused for lack of a mark opens a box that the following Enter closes. In the keypad minus
// case the marks go from 1,1,1 to 0,0,0, F10 is refused, and Space then gives 1,0,0.
INSTANTIATE_TEST_SUITE_P(
    Lists, Choice,
    ::testing::Values(
        // Single choice, a mark required (any mode but 1).
        ChoiceCase{"F10RefusedThenSpaceOnSecond", 2, 0, "", "F10,Enter,Down,Space,F10", {-1, 1}},
        ChoiceCase{"SpaceMovesTheSingleMark", 2, 0, "", "Space,Down,Space,F10", {-1, 1}},
        ChoiceCase{"SpaceOnMarkedKeepsIt", 2, 0, "", "Space,Space,F10", {1, -1}},
        ChoiceCase{"KeypadPlusIgnoredInSingle", 3, 0, "", "KP+,F10,Enter,Space,F10", {1, -1, -1}},
        ChoiceCase{"EnterAndEscAreNoKeys", 2, 0, "", "Enter,Esc,Space,F10", {1, -1}},
        // Navigation.
        ChoiceCase{"UpFromFirstGoesToLast", 5, 0, "", "Up,Space,F10", {-1, -1, -1, -1, 1}},
        ChoiceCase{"PgDnGoesToLast", 5, 0, "", "PgDn,Space,F10", {-1, -1, -1, -1, 1}},
        ChoiceCase{"EndThenUp", 5, 0, "", "End,Up,Space,F10", {-1, -1, -1, 1, -1}},
        ChoiceCase{"HomeGoesToFirst", 5, 0, "", "Down,Down,Home,Space,F10", {1, -1, -1, -1, -1}},
        ChoiceCase{"DownWrapsToFirst", 3, 0, "", "Down,Down,Down,Space,F10", {1, -1, -1}},
        // Options from the script (mode 1).
        ChoiceCase{"NotRequiredF10First", 3, 1, "x|OK|", "F10", {}},
        ChoiceCase{
            "OptionsWithoutRegardToCase", 3, 1, "x|ok|one", "Space,Down,Space,F10", {-1, 1, -1}},
        ChoiceCase{"MultipleKeepsBoth", 3, 1, "x||", "Space,Down,Space,F10", {1, 1, -1}},
        ChoiceCase{"NoBarMeansRequiredMultiple", 3, 1, "x", "F10,Enter,KP+,F10", {1, 1, 1}},
        ChoiceCase{"KeypadPlusMarksAll", 3, 1, "x||", "KP+,F10", {1, 1, 1}},
        ChoiceCase{"KeypadMinusGivesZeroAndRefusesF10",
                   3,
                   1,
                   "x||",
                   "KP+,KP-,F10,Enter,Space,F10",
                   {1, 0, 0}},
        ChoiceCase{"UnmarkingAllMakesItRequiredAgain",
                   2,
                   1,
                   "x||",
                   "Space,Space,F10,Enter,Down,Space,F10",
                   {-1, 1}},
        ChoiceCase{"MainKeyboardPlusMinusAreNoKeys", 2, 1, "x|OK|", "+,-,F10", {}},
        ChoiceCase{"SingleNotRequiredUnmarkStays", 2, 1, "x|OK|ONE", "Space,Space,F10", {1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListScreen, TwentyTwoEntriesInTwoColumns) {
    Rig rig;
    ListRun r = run_list(rig, 22, 0, "");
    ASSERT_FALSE(r.returned);
    // The left column holds entries 0 to 9 in rows 7 to 16 and the right one starts again at row
    // 7, so entry 21 lands in row 7 + 11 = 18.
    const struct { int i, x, y; } spots[] = {{0, 5, 7}, {9, 5, 16}, {10, 40, 7}, {21, 40, 18}};
    for (const auto& s : spots) {
        char want[16];
        // The three leading blanks are the room for the mark, so marking an entry does not shift
        // its text.
        std::snprintf(want, sizeof want, "   Entry %d", s.i);
        EXPECT_EQ(cells(r.result, s.x, s.y, int(std::strlen(want))), want) << "entry " << s.i;
    }
    EXPECT_EQ(r.result.attr(5, 7), 0x30) << "highlight: black on cyan";
    EXPECT_EQ(r.result.attr(5, 8), 0x1E) << "unmarked: yellow on blue";
}

TEST(ListScreen, LongTextIsCutAndMarkedFormShowsThirtyCharacters) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    Rig rig;
    ListRun plain = run_list(rig, 2, 0, "", {forty});
    EXPECT_EQ(cells(plain.result, 5, 7, 34), "   " + forty.substr(0, 30) + " ");
    // Down moves the highlight away; otherwise its colour would cover that of the marked entry.
    ListRun marked = run_list(rig, 2, 0, "Space,Down", {forty});
    EXPECT_EQ(cells(marked.result, 5, 7, 34), "\x10\x10 " + forty.substr(0, 30) + " ");
    EXPECT_EQ(marked.result.attr(5, 7), 0x1F) << "marked, not highlighted: white on blue";
}

TEST(ListScreen, HelpLinesFollowTheHighlightUpToEntryTwenty) {
    const struct {
        const char* keys;
        const char* line1;
        const char* line2;
    } cases[] = {
        {"", "Help 1.1", "Help 1.2"},
        {"Down", "Help 2.1", "Help 2.2"},
        {"End", "Help 1.1", "Help 1.2"},     // entry 21 has no help: rows kept
        {"End,Up", "Help 1.1", "Help 1.2"},  // entry 20 neither
        {"End,Up,Up", "Help 20.1", "Help 20.2"},
    };
    // End goes to entry 21 counted from 0. One Up gives entry 20, still without help, so the lines
    // of the first entry remain; a second Up gives entry 19, whose help is number 20.
    for (const auto& c : cases) {
        Rig rig;
        ListRun r = run_list(rig, 22, 0, c.keys);
        // Compares twelve cells with blanks after the text, so remains of a longer line would be
        // noticed.
        EXPECT_EQ(cells(r.result, 5, 19, 12),
                  std::string(c.line1) + std::string(12 - std::strlen(c.line1), ' '))
            << c.keys;
        EXPECT_EQ(cells(r.result, 5, 20, int(std::strlen(c.line2))), c.line2) << c.keys;
    }
}

TEST(ListScreen, MissingSelectionBoxAndItsRemoval) {
    Rig rig;
    // F10 without a mark opens the box, and the keys end there, leaving it on screen. The second
    // run adds Enter, after which the list beneath must be whole again.
    ListRun shown = run_list(rig, 2, 0, "F10");
    EXPECT_EQ(cells(shown.result, 6, 12, 10), "FEAL1 text");
    EXPECT_EQ(cells(shown.result, 6, 13, 10), "FEAL2 text");
    EXPECT_EQ(shown.result.attr(6, 12), 0x40) << "black on red";
    ListRun gone = run_list(rig, 2, 0, "F10,Enter");
    EXPECT_FALSE(on_screen(gone.result, "FEAL1 text"));
    EXPECT_EQ(cells(gone.result, 5, 7, 10), "   Entry 0");
}

TEST(ListScreen, EmptyListReturnsAtOnce) {
    Rig rig;
    // With no entries the list must return without waiting for a key, even though mode 0 otherwise
    // requires a mark.
    ListRun r = run_list(rig, 0, 0, "");
    ASSERT_TRUE(r.returned);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(r.marks.v[i], -1);
}

TEST(ListForms, WidthAdjustment) {
    const struct {
        std::string text;
        std::string want;
    } cases[] = {
        {std::string(32, 'x'), std::string(32, 'x')},  // exactly the width: unchanged
        {"abc", "abc" + std::string(30, ' ')},         // padded to width + 1
        {std::string(40, 'y'), std::string(33, 'y')},  // cut to width + 1
    };
    // A text of exactly 32 characters keeps its length, whereas a shorter or longer one comes out
    // with 33: "abc" gets 30 blanks, and 40 characters lose 7.
    for (const auto& c : cases) EXPECT_EQ(laengeanpassen(c.text.c_str(), 32), c.want);
    EXPECT_EQ(markiert("   lead", 32), "\x10\x10 lead");
    // leerloesch removes the three mark characters so the name moves to the front, while
    // mar_loeschen turns them into blanks and keeps the name in its column.
    EXPECT_EQ(leerloesch("\x10\x10 Name", 30), "Name");
    EXPECT_EQ(mar_loeschen("\x10\x10 Name", 30), "   Name");
}

}  // namespace
