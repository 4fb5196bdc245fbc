// The product's texts through the installer's own catalogue and help viewer
// on the virtual PC: what the user gets to read in each language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <tuple>

#include "pc/dos/program.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"
#include "text_files.h"
#include "tui/extio.h"
#include "tui/hilfe1.h"
#include "tui/sprach.h"

namespace texts {
namespace {

// Runs the installer's message lookup and help viewer inside a program on the virtual PC and
// compares the results with both text files as parsed from the source tree. The fixture gives each
// test a fresh folder as drive C:, with copies of the files and a small program image. A test
// hands run() a lambda, which reaches the registered program through one process-wide variable, so
// runs must not overlap. Results come back through locals the lambda captures by reference and
// through the final screen in the RunResult.
constexpr int kTextColumn = 11;  // help lines start here, one per row from row 5
constexpr int kFirstRow = 5;
constexpr int kPageRows = 15;
// Row 6 is the second of the help rows 5 to 19, so a page is drawn across the hint's place.
constexpr int kHintColumn = 14, kHintRow = 6;  // the blinking hint under the first page

// The program is registered once per process but each run needs other code, so the registered
// lambda calls whatever stands here; run() must fill it first.
std::function<void()> current_body;

class OnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::once_flag once;
        std::call_once(once, [] {
            pc::register_program("TEXTTEST", [](pc::Program&) {
                reset_colours();
                speicherfrei();
                set_error_desktop(nullptr);
                current_body();
                return 0;
            });
        });
        std::random_device rd;
        // Two random numbers keep apart the folders of test processes running at the same time.
        dir_ = std::filesystem::temp_directory_path() /
               ("vx_texts_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        for (const char* name : {"language.tx$", "delo.tx$"})
            std::filesystem::copy_file(source_file(std::string("dist/") + name), dir_ / name);
        const auto image = pc::make_exe("TEXTTEST", {});
        std::ofstream(dir_ / "TEXTTEST.EXE", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    pc::RunResult run(const std::string& keys, const std::function<void()>& body) {
        current_body = body;
        const pc::Ini ini = pc::Ini::parse("[drives]\nC = " + dir_.string() + "\n");
        pc::RunOptions opt;
        opt.keys = keys;
        opt.cd = "C:\\";
        pc::RunResult r = pc::run_headless(ini, "C:\\TEXTTEST.EXE", opt);
        // The bodies capture locals of the calling test by reference, so the stored copy must not
        // outlive them.
        current_body = nullptr;
        return r;
    }
    static const DosText& messages() {
        static const DosText f = read_dos_text(source_file("dist/language.tx$"));
        return f;
    }
    static const DosText& help() {
        static const DosText f = read_dos_text(source_file("dist/delo.tx$"));
        return f;
    }
    static std::string row_text(const pc::RunResult& r, int row, size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += char(r.ch(kTextColumn + int(i), row));
        return s;
    }
    std::filesystem::path dir_;
};

// The parameter is a 0-based index into kLanguages; the installer's number is one higher, so 1
// means "deu", language 2.
class Lookup : public OnScreen, public ::testing::WithParamInterface<int> {};

// Loaded by the installer itself, every ID answers with the text of its own line.
TEST_P(Lookup, EveryIdAnswersWithItsOwnText) {
    const int language = GetParam() + 1;
    const Block block = message_block(messages(), kLanguages[size_t(GetParam())]);
    ASSERT_FALSE(block.messages.empty());
    // Filled inside the program, compared after it ends. An ID standing twice in the block with
    // different texts would fail, as it has one answer here.
    std::map<std::string, std::string> answers;
    auto r = run("", [&] {
        text_an_verketten(language);
        for (const Message& m : block.messages) answers[m.id] = printvor(m.id.c_str());
    });
    ASSERT_EQ(r.status, 0) << r.out;
    for (const Message& m : block.messages)
        EXPECT_EQ(answers[m.id], m.text) << kLanguages[size_t(GetParam())] << ": " << m.id;
}

INSTANTIATE_TEST_SUITE_P(Languages, Lookup, ::testing::Range(0, 6),
                         [](const auto& info) { return kLanguages[size_t(info.param)]; });

class FirstPage : public OnScreen, public ::testing::WithParamInterface<std::tuple<int, size_t>> {};

// The first page is the topic's beginning, and it hides the blinking hint.
TEST_P(FirstPage, ShowsTheTopicOverTheHint) {
    const auto [index, topic_index] = GetParam();
    const std::string& code = kLanguages[size_t(index)];
    const auto& [start, end] = kTopics[topic_index];
    // Copied, not bound by reference, because the map belongs to a temporary that dies with this
    // statement. An unknown marker gives an empty vector, caught below.
    const auto lines = help_language(help(), code).topics[start];
    ASSERT_FALSE(lines.empty()) << code << ": no topic " << start;
    auto r = run("Esc", [&, index = index, start = start, end = end] {
        text_an_verketten(index + 1);
        hilfe(index + 1, start.c_str(), end.c_str());
    });
    ASSERT_FALSE(r.keys_exhausted);
    // A topic of 3 lines is checked in rows 5 to 7, one of 40 lines in rows 5 to 19. Cells to the
    // right of a line's text are not compared.
    for (size_t k = 0; k < lines.size() && k < size_t(kPageRows); ++k) {
        EXPECT_EQ(row_text(r, kFirstRow + int(k), lines[k].size()), lines[k])
            << code << ", " << start << ", row " << kFirstRow + int(k);
    }
    // Bit 7 of a text attribute makes the cell blink: 0x9E would fail, 0x1E passes.
    for (int x = kHintColumn; x < 80; ++x)
        EXPECT_EQ(r.attr(x, kHintRow) & 0x80, 0) << code << ", " << start << ": the hint still "
                                                 << "blinks at column " << x;
}

// Same order and count as kTopics, since one index serves both. The markers cannot name tests
// themselves, as gtest does not accept "$" there.
const char* const kTopicNames[] = {"menu3", "menu4", "closing", "rights"};

INSTANTIATE_TEST_SUITE_P(Topics, FirstPage,
                         ::testing::Combine(::testing::Range(0, 6),
                                            ::testing::Range(size_t(0), kTopics.size())),
                         [](const auto& info) {
                             return kLanguages[size_t(std::get<0>(info.param))] + "_" +
                                    kTopicNames[std::get<1>(info.param)];
                         });

class HotKeys : public OnScreen, public ::testing::WithParamInterface<int> {};

// The letters of the buttons page the rights topic and close the viewer.
TEST_P(HotKeys, PageTheRightsTopicAndClose) {
    const int index = GetParam();
    const std::string& code = kLanguages[size_t(index)];
    const Block block = message_block(messages(), code);
    const auto lines = help_language(help(), code).topics[kRightsTopic];
    ASSERT_GT(lines.size(), size_t(kPageRows) + 1) << code;
    // A button's key is the first letter of its text in this language; "?" stands in when the
    // message is missing or empty.
    const auto hot = [&](const char* id) {
        const Message* m = block.find(id);
        return m != nullptr && !m->text.empty() ? std::string(1, m->text[0]) : std::string("?");
    };
    const std::string close = hot("hil04"), down = hot("hil05"), up = hot("hil06");
    struct Case {
        std::string keys;
        size_t first_line;  // 0-based line of the topic in row 5 afterwards
    };
    // Down, down, up takes the top line from 0 to 1, 2 and back to 1; PgDn takes it from 0 to 15.
    const Case cases[] = {{close, 0},
                          {down + "," + close, 1},
                          {down + "," + down + "," + up + "," + close, 1},
                          {"PgDn," + close, size_t(kPageRows)}};
    for (const Case& c : cases) {
        bool closed = false;
        auto r = run(c.keys, [&] {
            text_an_verketten(index + 1);
            hilfe(index + 1, kRightsTopic.c_str(), kRightsTopic.c_str());
            // Reached only when hilfe() returns, which tells a closed viewer from a run that ended
            // while it still waited for a key.
            closed = true;
        });
        EXPECT_TRUE(closed && !r.keys_exhausted) << code << ": keys " << c.keys << " do not close";
        const std::string& want = lines[c.first_line];
        EXPECT_EQ(row_text(r, kFirstRow, want.size()), want) << code << ": keys " << c.keys;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HotKeys, ::testing::Range(0, 6),
                         [](const auto& info) { return kLanguages[size_t(info.param)]; });

}  // namespace
}  // namespace texts
