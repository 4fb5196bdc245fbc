// The message catalogue: loading one language's block and looking texts up.
#include "tui/sprach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "pc/api.h"
#include "tui_fixture.h"

namespace tuitest {
namespace {

// Must stay above kMessages, which is built from it: objects at file level are initialised in the
// order of their definitions. Of the 99 characters a node keeps 79, and as 7 of them are the id,
// the blank and the quote, 72 x remain as the text.
const std::string kLong =
    "lng01 \"" + std::string(90, 'x') + "\"\n";  // 99 characters with the line end

// Each line is a trap for one rule of the loader or the lookup. abc01 occurs in several blocks
// with different texts, so the answer tells which block was loaded. The "eng&&anf " with a blank
// behind it must be passed over in favour of the marker in capitals, which shows that markers
// ignore case but must fill the whole line.
const std::string kMessages =
    "fra&&anf\n"
    "abc01 \"Premier\"\n"
    "fra&&end\n"
    "eng&&anf \n"  // trailing blank: not a marker
    "abc01 \"Wrong block\"\n"
    "eng&&end\n"
    "ENG&&ANF\n"
    "* a comment before the first message\n"
    "\n"
    "abc01 \"First\"\n"
    "\n"
    "* a comment between messages\n"
    "abc02  \"Two blanks before the quote\"\n"
    "xyz01 \"mentions abc03 before its own line\"\n"
    "abc03 \"Third\"\n"
    "abc04 \"No closing quote\n"
    "abc05noblank\n"
    "abc06 \"Six\" and what follows the quote\n"
    "abc07 'Any opening character is skipped'\n" +
    kLong +
    "abc08 \"Text with * and % and \\ inside\"\n"
    "abc09 \"\"\n"
    "eng&&end\n"
    "abc10 \"After the end marker\"\n"
    "deu&&anf\n"
    "abc01 \"Erste\"\n"
    "deu&&end\n";

struct LookupCase {
    const char* name;
    int language;
    const char* id;
    std::string text;
    friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class LookupTest : public TuiTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, TextOfTheFirstLineContainingTheId) {
    const LookupCase c = GetParam();
    write_file("language.tx$", kMessages);
    // Tells a lookup that gave an empty text from a body that never got as far as the lookup.
    std::string text = "unset";
    auto r = run("", [&] {
        // The lookup searches just the block loaded here, so the order of these two calls matters.
        text_an_verketten(c.language);
        text = printvor(c.id);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(text, c.text);
}

// The text starts two characters after the end of the id's word: the first blank and one more
// character are skipped, and the text runs to the next double quote or the line end. In abc02 the
// skipped character is the second blank, so the quote itself comes next and the text is empty. In
// abc07 the single quote is skipped at the front but kept at the end. abc03 is answered by the
// xyz01 line, because that line stands earlier and also contains "abc03".
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTest,
    ::testing::Values(
        LookupCase{"marker_in_capitals_starts_the_block", 1, "abc01", "First"},
        LookupCase{"two_blanks_give_the_empty_text", 1, "abc02", ""},
        LookupCase{"first_line_containing_the_id_answers", 1, "abc03",
                   "mentions abc03 before its own line"},
        LookupCase{"missing_closing_quote_runs_to_the_line_end", 1, "abc04", "No closing quote"},
        LookupCase{"line_without_a_blank_gives_the_empty_text", 1, "abc05", ""},
        LookupCase{"text_ends_at_the_closing_quote", 1, "abc06", "Six"},
        LookupCase{"opening_character_skipped_whatever_it_is", 1, "abc07",
                   "Any opening character is skipped'"},
        LookupCase{"over_long_line_is_cut_to_the_node", 1, "lng01", std::string(72, 'x')},
        LookupCase{"any_character_but_the_quote", 1, "abc08", "Text with * and % and \\ inside"},
        LookupCase{"empty_text", 1, "abc09", ""},
        LookupCase{"lines_after_the_end_marker_are_not_loaded", 1, "abc10", ""},
        LookupCase{"id_of_another_block_is_unknown", 2, "abc02", ""},
        LookupCase{"other_language", 2, "abc01", "Erste"},
        LookupCase{"block_at_the_start_of_the_file", 3, "abc01", "Premier"},
        LookupCase{"lookup_is_case_sensitive", 1, "ABC01", ""},
        LookupCase{"unknown_id", 1, "zzz99", ""}, LookupCase{"empty_id", 1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class CatalogueTest : public TuiTest {};

// A lookup without a catalogue is allowed and gives the empty text, both before the first load and
// after speicherfrei().
TEST_F(CatalogueTest, EmptyBeforeLoadingAndAfterFreeing) {
    write_file("language.tx$", kMessages);
    std::string before, loaded, after;
    run("", [&] {
        before = printvor("abc01");
        text_an_verketten(1);
        loaded = printvor("abc01");
        speicherfrei();
        after = printvor("abc01");
    });
    EXPECT_EQ(before, "");
    EXPECT_EQ(loaded, "First");
    EXPECT_EQ(after, "");
}

TEST_F(CatalogueTest, EmptyLinesInsideTheBlockAreStoredButNeverFound) {
    write_file("language.tx$", kMessages);
    int nodes = 0;
    std::string first;
    run("", [&] {
        text_an_verketten(1);
        // The stored text keeps its line feed but not the carriage return that write_file() put
        // before it.
        first = anfang->text;
        // The list is walked inside the body, while the catalogue of this run is loaded.
        for (Zeile* z = anfang; z != nullptr; z = z->next) ++nodes;
    });
    EXPECT_EQ(first, "abc01 \"First\"\n") << "comments and empty lines before it skipped";
    // The comment between abc01 and abc02 gets no node. The over-long line counts once, so its
    // cut-off rest does not become a node of its own.
    EXPECT_EQ(nodes, 12);  // 11 message lines and the empty line after the first
}

// Looks at the stored nodes themselves, since a lookup would show just the part between the
// quotes.
TEST_F(CatalogueTest, OverLongLinesStayInsideTheirNode) {
    write_file("language.tx$", kMessages);
    size_t longest = 0;
    run("", [&] {
        text_an_verketten(1);
        // strnlen() never reads beyond the text array, so a node without a terminator would give
        // the array's full size instead of running on into other memory.
        for (Zeile* z = anfang; z != nullptr; z = z->next)
            longest = std::max(longest, strnlen(z->text, sizeof z->text));
    });
    EXPECT_EQ(longest, 79u);
}

// printvor() returns a pointer into one shared buffer. A caller that needs two texts at once must
// copy the first before asking for the second.
TEST_F(CatalogueTest, TheLookupBufferIsReusedByTheNextLookup) {
    write_file("language.tx$", kMessages);
    std::string first_after_second;
    run("", [&] {
        text_an_verketten(1);
        const char* a = printvor("abc01");
        printvor("abc06");
        // The old pointer is read only now, after the second lookup, and shows the new text.
        first_after_second = a;
    });
    EXPECT_EQ(first_after_second, "Six");
}

struct FileErrorCase {
    const char* name;
    const char* file;  // nullptr: no message file at all
    int language;
    friend void PrintTo(const FileErrorCase& c, std::ostream* os) { *os << c.name; }
};

class MessageFileErrorTest : public TuiTest, public ::testing::WithParamInterface<FileErrorCase> {};

// The error line, a key, then the file-error exit with its (still empty) text and a second key.
TEST_P(MessageFileErrorTest, NeedsTwoKeysAndEndsWithStatus0) {
    const FileErrorCase c = GetParam();
    if (c.file != nullptr) write_file("language.tx$", c.file);
    bool returned = false;
    // One body serves three runs with 0, 1 and 2 keys. Each run stops one step later, so the
    // screen at every wait can be checked.
    auto body = [&] {
        text_an_verketten(c.language);
        returned = true;
    };
    auto none = run("", body);
    // The keys ran out, which shows that the program waits for a key with the error line on the
    // screen.
    EXPECT_TRUE(none.keys_exhausted);
    EXPECT_EQ(chars_at(none, 1, 1, 36), "language.tx$  ERROR  !!!!!!!!!!!!!!!");
    auto one = run("x", body);
    EXPECT_TRUE(one.keys_exhausted);
    // After the first key the error line is gone, and a second wait follows.
    EXPECT_EQ(chars_at(one, 1, 1, 36), std::string(36, ' ')) << "cleared for the empty message";
    auto two = run("x,y", body);
    EXPECT_FALSE(two.keys_exhausted);
    EXPECT_EQ(two.status, 0);
    // Checked after the last run, so it covers all three: a failed load never returns to its
    // caller.
    EXPECT_FALSE(returned);
}

// A block that exists but holds no message counts as an error just like a missing file or a
// missing block. Languages 4 and 5 look for the "ned" and "ita" markers; the second file has
// neither.
INSTANTIATE_TEST_SUITE_P(
    Files, MessageFileErrorTest,
    ::testing::Values(FileErrorCase{"missing_file", nullptr, 1},
                      FileErrorCase{"missing_block", "eng&&anf\nabc01 \"x\"\neng&&end\n", 4},
                      FileErrorCase{"block_without_messages",
                                    "ned&&anf\n* only a comment\n\nned&&end\n", 4},
                      FileErrorCase{"comments_up_to_the_end_of_the_file", "ita&&anf\n* c\n\n", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, BlockWithoutEndMarkerRunsToTheEndOfTheFile) {
    // The last line has neither a line end nor an end marker behind it, yet it must be stored and
    // found.
    write_file("language.tx$", "esp&&anf\nabc01 \"Uno\"\nabc02 \"Dos\"");
    std::string one, two;
    run("", [&] {
        text_an_verketten(6);
        one = printvor("abc01");
        two = printvor("abc02");
    });
    EXPECT_EQ(one, "Uno");
    EXPECT_EQ(two, "Dos");
}

}  // namespace
}  // namespace tuitest
