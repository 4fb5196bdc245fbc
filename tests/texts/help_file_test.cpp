// delo.tx$: each language's topics as the help viewer finds them.
#include <gtest/gtest.h>

#include <string>

#include "text_files.h"

namespace texts {
namespace {

// Counted in bytes, which equals screen cells because each CP437 character is one byte.
constexpr size_t kBoxWidth = 58;  // the text box of the help screen
constexpr size_t kPageRows = 15;  // help lines on one page
constexpr size_t kFewestLines = 8;

// help_ is built anew for each test, so a test may change it without touching the others.
class HelpFile : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        static const DosText file = read_dos_text(source_file("dist/delo.tx$"));
        help_ = help_language(file, code());
    }
    const std::string& code() const { return kLanguages[size_t(GetParam())]; }
    HelpLanguage help_;
};

// The missing marker is fatal here because without it each topic would be reported as missing too.
// Missing end markers arrive through the faults.
TEST_P(HelpFile, HasItsMarkerAndEveryTopicWithItsEndMarker) {
    ASSERT_TRUE(help_.found) << "no line " << code() << "&&anf";
    for (const auto& [start, end] : kTopics)
        EXPECT_EQ(help_.topics.count(start), 1u) << code() << ": no topic " << start;
    for (const std::string& f : help_.faults) ADD_FAILURE() << code() << ", " << f;
}

TEST_P(HelpFile, EveryLineFitsTheTextBox) {
    for (const auto& [topic, lines] : help_.topics) {
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), kBoxWidth) << code() << ", " << topic << ": " << line;
    }
}

// At least 16 lines are needed for a second page. If the rights topic is missing, the [] access
// adds an empty one, and the check fails on size 0.
TEST_P(HelpFile, TopicsSayEnoughAndTheRightsTopicPages) {
    for (const auto& [topic, lines] : help_.topics)
        EXPECT_GE(lines.size(), kFewestLines) << code() << ", " << topic;
    EXPECT_GT(help_.topics[kRightsTopic].size(), kPageRows)
        << code() << ": the rights topic fits one page, so paging never shows";
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpFile, ::testing::Range(0, 6),
                         [](const auto& info) { return kLanguages[size_t(info.param)]; });

}  // namespace
}  // namespace texts
