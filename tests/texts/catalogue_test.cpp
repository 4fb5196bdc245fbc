// language.tx$: each language's block as the catalogue loads it, every ID the
// installer shows, and every text in the room its screen gives it.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "text_files.h"

namespace texts {
namespace {

// A stored line keeps 79 characters with its line end.
constexpr size_t kLineLimit = 78;

// One limit shared by a group of IDs. Place holds plain pointers, so the strings behind ids and
// why must outlive the entry; a text may have up to max characters, and why only completes the
// failure message.
struct Place {
    const char* ids;  // blank-separated
    size_t max;       // characters
    const char* why;
};

// The room of each text, from the position and window it is drawn in.
const Place kPlaces[] = {
    {"man01 man02 cdb01 cdb02 cdb03", 30, "entry of a selection list"},
    {"cfg04 cfg05 cfg06 cfg07", 29, "item of a menu 30 wide"},
    {"get02 cfg08", 32, "title of a menu 30 wide"},
    {"gwi02 gwi03 gwi04 gwi05", 39, "item of the Windows directory menu"},
    {"gwi06", 42, "title of a menu 40 wide"},
    {"gwi01", 20, "prompt before the input at column 32"},
    {"ins16 get01 mes03", 58, "title of a window from column 10 to 70"},
    {"ins17 ins18 ins19 ins20 mes04", 59, "line of a window from column 10 to 70"},
    {"ien02", 48, "title of the closing window"},
    {"ien03 ien04 ien05 ien06 ien07 ien08 ien09 ien10 ien11 ien12 ien13", 49,
     "line of the closing window"},
    {"hdp01 hdp04 hdp05", 63, "line of the free-space box"},
    {"hdp02 hdp03", 48, "label before a byte count in the free-space box"},
    {"sof01 sof02", 65, "line of the refusal box"},
    {"mai02 mai08", 68, "title line of the masks from column 9"},
    {"win03", 67, "line of the Windows warning from column 10"},
    {"mac01", 17, "label before the counter at column 38"},
    {"mac02", 19, "label before the percentage at column 40"},
    {"mac03 mac04", 16, "line of the small box of the copy mask"},
    {"mac05", 36, "line left of the small box of the copy mask"},
    {"mac06", 18, "label before the file name at column 27"},
    {"fco04", 13, "line printed over the copy mask, before its counter label"},
    {"fco05", 54, "blinking hint of the help screen"},
    {"fco08 wco04", 66, "words after a file name in a menu title"},
    {"hil07", 42, "title in the bar of the help screen"},
    {"mak01", 45, "top bar of the help screen from column 35"},
    {"mak02 mak03 mak04 hil01 hil02 hil03", 15, "button label"},
};

// Where typing starts after the directory prompt, per language.
const int kInputColumn[] = {30, 30, 38, 33, 35, 38};
// A prompt drawn from here may fill the columns up to two before the input, which leaves one blank
// in between.
constexpr int kPromptColumn = 11;

// Splits on runs of blanks, so the trailing blank of a list built in a loop yields no empty word.
std::vector<std::string> words(const char* list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The parameter is an index into kLanguages, from 0 to 5. SetUp parses that language's block anew
// for each test, while the file behind it is read once and shared.
class Catalogue : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { block_ = message_block(file(), code()); }
    const std::string& code() const { return kLanguages[size_t(GetParam())]; }
    static const DosText& file() {
        static const DosText f = read_dos_text(source_file("dist/language.tx$"));
        return f;
    }
    // A missing ID comes back as an empty text, which passes a check on the longest length. The
    // gap itself is reported by EveryIdTheInstallerShowsHasAText.
    std::string text(const std::string& id) const {
        const Message* m = block_.find(id);
        return m != nullptr ? m->text : std::string();
    }
    Block block_;
};

// A missing start marker leaves the block empty and without faults, so found has to be checked on
// its own. Each fault already carries its line number.
TEST_P(Catalogue, BlockHasItsMarkersAndOnlyMessageLines) {
    EXPECT_TRUE(block_.found) << "no line " << code() << "&&anf";
    EXPECT_TRUE(block_.ended) << "no line " << code() << "&&end after " << code() << "&&anf";
    for (const std::string& f : block_.faults) ADD_FAILURE() << code() << ", " << f;
}

// Tells a missing message from an empty one, because text() would give the same empty string for
// both.
TEST_P(Catalogue, EveryIdTheInstallerShowsHasAText) {
    for (const std::string& id : required_ids()) {
        const Message* m = block_.find(id);
        if (m == nullptr)
            ADD_FAILURE() << code() << ": no message " << id;
        else if (m->text.empty())
            ADD_FAILURE() << code() << ", line " << m->line << ": " << id << " is empty";
    }
}

// Compares in both directions: no ID that English lacks, and none missing that English has. For
// English itself only the check for duplicates can fail.
TEST_P(Catalogue, HoldsTheSameIdsAsEnglishOnce) {
    const Block english = message_block(file(), "eng");
    std::set<std::string> ids;
    for (const Message& m : block_.messages) {
        // insert() reports false in second when the ID was there before, so the failure names the
        // line of the repeated entry and not the first one.
        EXPECT_TRUE(ids.insert(m.id).second)
            << code() << ", line " << m.line << ": " << m.id << " twice; the first one answers";
        EXPECT_NE(english.find(m.id), nullptr) << code() << ": " << m.id << " only here";
    }
    for (const Message& m : english.messages)
        EXPECT_EQ(ids.count(m.id), 1u) << code() << ": " << m.id << " missing";
}

// With an ID of five characters the text may have 70: 5 + 3 + 70 = 78.
TEST_P(Catalogue, EveryLineFitsTheCatalogueNode) {
    for (const Message& m : block_.messages) {
        const size_t length = m.id.size() + 3 + m.text.size();  // ID, blank, two quotes
        EXPECT_LE(length, kLineLimit) << code() << ", line " << m.line << ": " << m.id;
    }
}

// The lookup answers with the first stored line that contains the ID anywhere.
TEST_P(Catalogue, NoTextContainsAMessageId) {
    // The IDs of every language are gathered, not just this one's, together with those the
    // installer asks for, so an ID known to a single block is looked for too.
    std::set<std::string> ids = required_ids();
    for (const std::string& c : kLanguages)
        for (const Message& m : message_block(file(), c).messages) ids.insert(m.id);
    for (const Message& m : block_.messages) {
        for (const std::string& id : ids) {
            EXPECT_EQ(m.text.find(id), std::string::npos)
                << code() << ", line " << m.line << ": the text of " << m.id << " contains " << id;
        }
    }
}

// The component list depends on the demo script, so its entry is added at run time to a copy of
// the fixed table.
TEST_P(Catalogue, EveryTextFitsItsPlaceOnTheScreen) {
    std::vector<Place> places(std::begin(kPlaces), std::end(kPlaces));
    std::string components;
    for (int k = 1; k <= demo_components(); ++k) components += "fea0" + std::to_string(k) + " ";
    // The entry keeps a bare pointer into components. The string must be complete before c_str()
    // is taken and stay unchanged until the loop below is done, as another append could move its
    // buffer.
    places.push_back({components.c_str(), 30, "component in the selection list"});
    for (const Place& p : places) {
        for (const std::string& id : words(p.ids)) {
            EXPECT_LE(text(id).size(), p.max)
                << code() << ": " << id << " \"" << text(id) << "\" is too long for the " << p.why;
        }
    }
}

// For the first language the input starts at column 30, so the room is 30 - 11 - 1 = 18
// characters, columns 11 to 28, and column 29 stays blank.
TEST_P(Catalogue, DirectoryPromptEndsBeforeTheInput) {
    const size_t room = size_t(kInputColumn[GetParam()] - kPromptColumn - 1);
    EXPECT_LE(text("get03").size(), room) << code() << ": \"" << text("get03") << "\"";
}

// The prompt is put together from two messages with a number between them; the 9 takes the room of
// one digit. The limit of 59 is that of the other lines in a window from column 10 to 70.
TEST_P(Catalogue, DiskPromptFitsItsWindow) {
    const std::string line = text("mes01") + "9" + text("mes02");
    EXPECT_LE(line.size(), 59u) << code() << ": \"" << line << "\"";
}

// The free-space box writes the two byte counts right after their labels.
TEST_P(Catalogue, ByteCountsOfTheFreeSpaceBoxLineUp) {
    // Labels of different length would start the two numbers in different columns.
    EXPECT_EQ(text("hdp02").size(), text("hdp03").size())
        << code() << ": \"" << text("hdp02") << "\" and \"" << text("hdp03") << "\"";
}

// A button shows its label with the letter after three blanks in red, and the
// help viewer takes the first character of hil04, hil05, hil06 as its keys.
TEST_P(Catalogue, ButtonsShowTheLetterThatPressesThem) {
    // The members are message IDs, not texts; each is looked up in the language under test.
    struct Button {
        const char* focused;
        const char* unfocused;
        const char* hot;
    };
    // Which family holds the focused label changes from row to row: mak02 for close, but hil01 and
    // hil03 for the line buttons.
    const Button buttons[] = {{"mak02", "hil02", "hil04"},   // close
                              {"hil01", "mak04", "hil05"},   // line down
                              {"hil03", "mak03", "hil06"}};  // line up
    std::set<char> keys;
    for (const Button& b : buttons) {
        const std::string label = text(b.focused);
        EXPECT_EQ(text(b.unfocused), label) << code() << ": " << b.unfocused << " differs from "
                                            << b.focused << ", the label changes with the focus";
        // This assertion guards label[3] below. A label that is too short ends the test for this
        // language, so the buttons after it are not looked at.
        ASSERT_GE(label.size(), 4u) << code() << ": " << b.focused;
        EXPECT_EQ(label.substr(0, 3), "   ") << code() << ": " << b.focused;
        // Goes through unsigned char because a CP437 letter above 0x7F can be negative as a char,
        // which isalpha and tolower do not accept.
        const unsigned char letter = static_cast<unsigned char>(label[3]);
        EXPECT_TRUE(std::isalpha(letter)) << code() << ": " << b.focused;
        ASSERT_FALSE(text(b.hot).empty()) << code() << ": " << b.hot;
        // The hot key is stored in lower case: a label of three blanks and "Close" needs a hil04
        // that starts with "c".
        EXPECT_EQ(text(b.hot)[0], char(std::tolower(letter)))
            << code() << ": " << b.hot << " does not press \"" << label << "\"";
        keys.insert(text(b.hot)[0]);
    }
    // The set drops repeated letters, so fewer than three entries mean that one key stands for two
    // buttons.
    EXPECT_EQ(keys.size(), 3u) << code() << ": two buttons share a hot key";
}

// The anchor of a placement is looked for in the lower-cased lines of the
// start-up file, comment lines included: a comment holding an anchor would
// take the place of the line it belongs to.
TEST_P(Catalogue, CommentsOfTheStartupLinesHoldNoAnchor) {
    // Each comment is held against the anchors of all start-up lines, its own included, since the
    // search does not know which line a comment belongs to.
    const auto lines = demo_startup_lines();
    for (const StartupLine& line : lines) {
        std::string comment = text(line.comment);
        for (char& c : comment) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const StartupLine& other : lines) {
            // A place without "=" names no anchor and is passed over. Otherwise the anchor is all
            // that follows the first "=": "a=b" gives "b".
            const size_t eq = other.place.find('=');
            if (eq == std::string::npos) continue;
            const std::string anchor = other.place.substr(eq + 1);
            EXPECT_EQ(comment.find(anchor), std::string::npos)
                << code() << ": " << line.comment << " contains the anchor " << anchor;
        }
    }
}

// Range leaves out its upper end, so the indexes are 0 to 5. They also select from kInputColumn,
// which needs an entry for each language in the same order.
INSTANTIATE_TEST_SUITE_P(Languages, Catalogue, ::testing::Range(0, 6),
                         [](const auto& info) { return kLanguages[size_t(info.param)]; });

}  // namespace
}  // namespace texts
