// The path input line and the language menu.
#include "tui/input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pc/api.h"
#include "tui/extio.h"
#include "tui/sprach.h"
#include "tui_fixture.h"

namespace tuitest {
namespace {

class InputTest : public TuiTest {
  protected:
    // The text is declared outside the body because the body runs as a program of the virtual PC
    // and can end before input() returns. In that case typed stays empty and result_ still holds
    // the screen, the tones and the key state for the test to read.
    std::string type(const std::string& keys, int limit = 39) {
        std::string typed;
        result_ = run(keys, [&] {
            con::text_attr(0x1F);
            con::clear_screen();
            typed = input(30, 7, limit);
        });
        return typed;
    }
    // Overwritten by each call of type(), so checks must come before the next call.
    pc::RunResult result_;
};

struct InputCase {
    const char* name;
    const char* keys;
    // Serves twice: as the value input() must return and as the characters that must stand on the
    // screen.
    const char* text;
    // One chime is expected for each refused key, so this is the number of keys in the list that
    // must have no effect on the text.
    int chimes;
    int limit = 39;
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

class InputKeysTest : public InputTest, public ::testing::WithParamInterface<InputCase> {};

// The returned text alone would not reveal a wrong echo or a silent refusal, so the screen and the
// sound are checked as well. Unused keys would not show up here; keys_exhausted being false means
// that the list's Enter was enough to end the input.
TEST_P(InputKeysTest, TypedTextAndRefusals) {
    const InputCase c = GetParam();
    EXPECT_EQ(type(c.keys, c.limit), c.text);
    EXPECT_EQ(chimes(result_), c.chimes);
    EXPECT_FALSE(result_.keys_exhausted);
    // Reads just as many cells as the expected text has, so leftovers to its right go unnoticed
    // here. The test of Backspace and Del below looks at those cells.
    const std::string shown = chars_at(result_, 30, 7, int(std::string(c.text).size()));
    EXPECT_EQ(shown, c.text) << "the field shows what is returned";
}

// Quoted parts of a key list are typed as characters, the other words press a key. The counters
// for name and extension must follow every edit: after "C:\ABCDEFGH." a Backspace removes the dot
// and the name is full with 8 letters again, so X chimes, while the new dot and T are taken. With
// limit 6, "C:\ABC" fills the field, D chimes, and Backspace makes room for G. Ten letters without
// a backslash pass because the count of eight applies after a backslash.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputKeysTest,
    ::testing::Values(
        InputCase{"full_8_3_name", "\"C:\\ABCDEFGH.TXT\",Enter", "C:\\ABCDEFGH.TXT", 0},
        InputCase{"ninth_name_letter_refused", "\"C:\\ABCDEFGHI\",Enter", "C:\\ABCDEFGH", 1},
        InputCase{"fourth_extension_letter_refused", "\"C:\\ABCDEFGH.TXTX\",Enter",
                  "C:\\ABCDEFGH.TXT", 1},
        InputCase{"backslash_ends_a_short_extension", "\"C:\\AB.C\\DEFG\",Enter", "C:\\AB.C\\DEFG",
                  0},
        InputCase{"backslash_after_a_full_extension", "\"C:\\A.BCD\\EFGHIJKL\",Enter",
                  "C:\\A.BCD\\EFGHIJKL", 0},
        InputCase{"drive_letters_do_not_count_toward_the_name", "\"ABCDEFGHIJ\",Enter",
                  "ABCDEFGHIJ", 0},
        InputCase{"lower_case_comes_back_upper_case", "\"d:\\vx_1-a\",Enter", "D:\\VX_1-A", 0},
        InputCase{"other_characters_refused", "\"C:\\A B*+\",Enter", "C:\\AB", 3},
        InputCase{"arrows_and_esc_type_nothing",
                  "\"C:\",Left,Right,Up,Down,Home,Esc,\"\\VX\",Enter", "C:\\VX", 0},
        InputCase{"del_empties_the_field", "\"C:\\OLDNAME\",Del,\"D:\\N\",Enter", "D:\\N", 0},
        InputCase{"backspace_on_empty_field_chimes", "Backspace,\"C:\",Enter", "C:", 1},
        InputCase{"backspace_over_the_dot_makes_the_name_full_again",
                  "\"C:\\ABCDEFGH.\",Backspace,\"X.T\",Enter", "C:\\ABCDEFGH.T", 1},
        InputCase{"backspace_restores_the_extension_count", "\"C:\\A.BCD\",Backspace,\"EF\",Enter",
                  "C:\\A.BCE", 1},
        InputCase{"backspace_over_a_backslash_restores_the_name",
                  "\"C:\\ABCDEFGH\\X\",Backspace,Backspace,\"Y\\Z\",Enter", "C:\\ABCDEFGH\\Z", 1},
        InputCase{"length_limit_takes_only_backspace_and_enter",
                  "\"C:\\ABC\",\"D\",Backspace,\"G\",Enter", "C:\\ABG", 1, 6},
        InputCase{"del_still_clears_a_full_field", "\"C:\\ABC\",Del,\"X\",Enter", "X", 0, 6},
        InputCase{"enter_on_empty_field", "Enter", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Input must clean up cells it no longer uses, otherwise the user would see text that is not
// returned.
TEST_F(InputTest, BackspaceBlanksTheCellAndDelTheWholeField) {
    type("\"C:\\ABC\",Backspace,Enter");
    // "C:\ABC" took columns 30 to 35; after Backspace the sixth cell, column 35, must be a blank
    // again.
    EXPECT_EQ(chars_at(result_, 30, 7, 6), "C:\\AB ");
    type("\"C:\\ABCDEFGH\",Del,\"X\",Enter", 12);
    // The 11 typed characters fit the limit of 12. Fourteen cells are read, two more than the
    // field has, so both the remains of the old name and stray output behind the field would show.
    EXPECT_EQ(chars_at(result_, 30, 7, 14), "X             ");
}

TEST_F(InputTest, ChimeFallsFrom440To240Hz) {
    type("\"?\",Enter");
    // Each tone is a pair whose second part is the frequency, with 0 for silence. The silent
    // entries are left out so that the list compares as the pure falling sequence.
    std::vector<unsigned> hz;
    for (const auto& tone : result_.tones)
        if (tone.second != 0) hz.push_back(tone.second);
    EXPECT_EQ(hz, (std::vector<unsigned>{440, 340, 240}));
    // Must stop the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(result_.tones.empty());
    EXPECT_EQ(result_.tones.back().second, 0u) << "the speaker ends silent";
}

// The language menu: six lines, letter keys, arrows with wrap-round.
class MenuTest : public TuiTest {
  protected:
    // 0 is no language number, so it shows that menuwahl() ended the program or ran out of keys
    // instead of returning a choice.
    int choose(const std::string& keys) {
        int n = 0;
        result_ = run(keys, [&] { n = menuwahl(); });
        return n;
    }
    pc::RunResult result_;
};

struct MenuCase {
    const char* name;
    const char* keys;
    // Numbers follow the lines from the top, starting at 1: e, d, f, n, i, s give 1 to 6.
    int language;
    friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

class MenuKeysTest : public MenuTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeysTest, ReturnsTheLanguage) {
    const MenuCase c = GetParam();
    EXPECT_EQ(choose(c.keys), c.language);
    EXPECT_FALSE(result_.keys_exhausted);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeysTest,
    ::testing::Values(MenuCase{"enter_takes_the_first_line", "Enter", 1},
                      MenuCase{"end_then_enter", "End,Enter", 6},
                      MenuCase{"pgdn_then_enter", "PgDn,Enter", 6},
                      MenuCase{"up_wraps_to_the_last_line", "Up,Enter", 6},
                      MenuCase{"down_wraps_to_the_first_line", "End,Down,Enter", 1},
                      MenuCase{"down_twice", "Down,Down,Enter", 3},
                      MenuCase{"home_and_pgup_go_to_the_top", "Down,Down,Home,Down,PgUp,Enter", 1},
                      MenuCase{"letter_e", "e", 1}, MenuCase{"letter_d", "d", 2},
                      MenuCase{"letter_f", "f", 3}, MenuCase{"letter_n", "n", 4},
                      MenuCase{"letter_i", "i", 5}, MenuCase{"letter_s", "Down,s", 6},
                      MenuCase{"capital_letters_do_nothing", "E,D,S,Down,Enter", 2},
                      MenuCase{"other_keys_do_nothing", "x,Tab,F1,Left,Enter", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, HighlightAndMarkers) {
    auto r = run("Down", [] { menuwahl(); });
    ASSERT_TRUE(r.keys_exhausted);
    // line 2 highlighted after one Down
    EXPECT_EQ(chars_at(r, 15, 12, 8), "D.. Deut");
    // Column 16 is the second character of the line. It carries the normal text colour, while
    // column 15 holds the letter key in red, on cyan when highlighted and on blue otherwise.
    EXPECT_EQ(r.attr(16, 12), 0x30);
    EXPECT_EQ(r.attr(15, 12), 0x34) << "first letter red on cyan";
    EXPECT_EQ(chars_at(r, 15, 10, 8), "E.. Engl");
    EXPECT_EQ(r.attr(16, 10), 0x1F);
    EXPECT_EQ(r.attr(15, 10), 0x14);
    for (int row = 10; row <= 20; row += 2) {
        // 0x10 is the right-pointing triangle of CP437. It stands before each of the six lines in
        // black on blue, highlighted or not.
        EXPECT_EQ(r.ch(12, row), 0x10);
        EXPECT_EQ(r.attr(12, row), 0x10);
    }
    // The CP437 letter is added as a char of its own because in one literal the escape \x87 would
    // swallow the following "a" as another hex digit.
    const std::string french = std::string("F.. Fran") + char(0x87) + "ais";
    EXPECT_EQ(chars_at(r, 15, 14, int(french.size())), french);
    const std::string spanish = std::string("S.. Espa") + char(0xA4) + "ol";
    EXPECT_EQ(chars_at(r, 15, 20, int(spanish.size())), spanish);
}

TEST_F(MenuTest, EscEndsTheProgramOnAClearedScreen) {
    bool returned = false;
    auto r = run("Down,Esc", [&] {
        // Fills the screen first, so that the blank screen checked below must come from Esc.
        Hinter_Grund_Muster();
        menuwahl();
        returned = true;
    });
    // Esc ends the program from inside menuwahl(), so the statement after the call is never
    // reached.
    EXPECT_FALSE(returned);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.keys_exhausted);
    for (int y = 1; y <= 25; ++y) {
        EXPECT_EQ(chars_at(r, 1, y, 80), std::string(80, ' '));
        // 0x07 is light grey on black, the usual DOS text colour; column 40 stands for its whole
        // row.
        EXPECT_EQ(r.attr(40, y), 0x07);
    }
}

TEST_F(MenuTest, LanguageScreenFramesTheMenu) {
    // Without keys the program stops at the first key the menu waits for, with the finished screen
    // still in place.
    auto r = run("", [] { sprachauswahl(); });
    EXPECT_TRUE(r.keys_exhausted);
    EXPECT_EQ(r.ch(4, 1), 0xDA);  // header box
    EXPECT_EQ(r.attr(4, 1), 0x3B);
    EXPECT_EQ(r.ch(9, 7), 0xDA);  // menu box, columns 9-72, rows 7-21
    EXPECT_EQ(r.attr(9, 7), 0x19);
    EXPECT_EQ(r.ch(72, 21), 0xD9);
    EXPECT_EQ(r.ch(73, 8), 0xB0);  // its shadow
    EXPECT_EQ(r.attr(73, 8), 0x07);
    EXPECT_EQ(chars_at(r, 12, 8, 23), "CHOOSE YOUR  LANGUAGE !");
    EXPECT_EQ(chars_at(r, 2, 24, 12), " entry ENTER");
    EXPECT_EQ(r.attr(16, 10), 0x30) << "first line highlighted";
}

}  // namespace
}  // namespace tuitest
