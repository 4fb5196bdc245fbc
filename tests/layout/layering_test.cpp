// The source tree keeps its layers: every include between module folders
// points down, and every parameterised test names its cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/case_name.h"

namespace fs = std::filesystem;

namespace {

// The build hands in the root of the source tree; the tests join "src" and "tests" to it and
// report paths relative to it.
const fs::path kSource = VX_SOURCE_DIR;

// A file that cannot be opened yields an empty string, not an error, so a scan of it finds
// nothing.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Walks subfolders as well. A missing folder makes the iterator throw, so a layer that is renamed
// on disk but not in the table fails its test instead of passing with no files scanned.
std::vector<fs::path> sources_below(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
    }
    return files;
}

// The folder of src/ that a quoted include names ("" for a header next to the file).
std::vector<std::pair<std::string, int>> folder_includes(const fs::path& file) {
    // Captures the first path part, and only when a slash follows it: "pc/machine/ini.h" gives pc,
    // while "demo_pc.h", "../support/case_name.h" and includes in angle brackets give no entry.
    static const std::regex include(R"re(^\s*#\s*include\s+"([A-Za-z0-9_]+)/)re");
    std::vector<std::pair<std::string, int>> found;
    std::istringstream in(read_file(file));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (std::regex_search(line, m, include)) found.emplace_back(m[1], n);
    }
    return found;
}

// The installer's layers, lowest first: a folder includes only its own layer or
// lower ones. The steps share the state of instcore and never reach up to the
// installer's main sequence.
const std::map<std::string, int> kInstallerLayers = {
    {"pc", 0},        {"tui", 1},      {"instcore", 2},  {"startup", 3},
    {"selection", 4}, {"hardware", 5}, {"installer", 6},
};

TEST(Layering, InstallerIncludesPointDown) {
    std::vector<std::string> faults;
    for (const auto& [folder, layer] : kInstallerLayers) {
        if (folder == "pc") continue;
        for (const fs::path& file : sources_below(kSource / "src" / folder)) {
            for (const auto& [target, line] : folder_includes(file)) {
                auto t = kInstallerLayers.find(target);
                // Folders outside the table are not judged here, and equal layers may include each
                // other. From startup (3), an include of instcore (2) passes and one of selection
                // (4) is recorded.
                if (t == kInstallerLayers.end() || t->second <= layer) continue;
                faults.push_back(fs::relative(file, kSource).string() + ":" + std::to_string(line) +
                                 " includes " + target + "/");
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// No two module folders of src/ depend on each other, directly or through others.
TEST(Layering, ModuleFoldersFormNoCircle) {
    std::map<std::string, std::set<std::string>> uses;
    for (const auto& e : fs::directory_iterator(kSource / "src")) {
        if (!e.is_directory()) continue;
        const std::string folder = e.path().filename().string();
        // Creates the entry even for a folder that includes no other, so the search below starts
        // from it too.
        uses[folder];
        for (const fs::path& file : sources_below(e.path()))
            for (const auto& [target, line] : folder_includes(file))
                if (target != folder) uses[folder].insert(target);
    }
    // Depth-first search; a folder met again while still open closes a circle.
    std::map<std::string, int> state;  // 1 open, 2 done
    // The folders now open, in the order they were entered; it must grow and shrink together with
    // state 1, because the circle is read from it.
    std::vector<std::string> path;
    std::string circle;
    std::function<void(const std::string&)> visit = [&](const std::string& f) {
        // Once a circle is found, every further visit returns at once, so just the first one is
        // reported.
        if (!circle.empty() || state[f] == 2) return;
        if (state[f] == 1) {
            // Folders before f merely lead to the circle and are left out: with path a, b, c and b
            // met again, the text becomes "b -> c -> b".
            for (auto it = std::find(path.begin(), path.end(), f); it != path.end(); ++it)
                circle += *it + " -> ";
            circle += f;
            return;
        }
        state[f] = 1;
        path.push_back(f);
        // Looking up a target that has no entry adds an empty one. Insertion into a std::map
        // leaves references and iterators valid, so neither this loop nor the one that starts the
        // visits is disturbed.
        for (const std::string& t : uses[f]) visit(t);
        path.pop_back();
        state[f] = 2;
    };
    for (const auto& [folder, targets] : uses) visit(folder);
    EXPECT_EQ(circle, "");
}

// The top-level arguments of a macro call that starts at `open` (just after "(").
std::vector<std::string> macro_arguments(const std::string& text, size_t open) {
    std::vector<std::string> args;
    std::string current;
    // Counts open brackets of all three kinds. In "P, Suite, Values(1, 2), [](auto i) { ... }" the
    // comma inside Values is met at depth 1, so the call has four arguments, not five.
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            current += c;
            // Takes the escaped character along with its backslash, so an escaped quote does not
            // end the literal.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            // A closing bracket at depth 0 belongs to the macro itself and ends the last argument.
            if (depth == 0) {
                args.push_back(current);
                return args;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The text ended before the call was closed; the argument still being collected is dropped.
    return args;
}

TEST(Layering, ParameterisedCasesHaveNames) {
    const std::string macro = "INSTANTIATE_TEST_SUITE_P(";
    std::vector<std::string> unnamed;
    for (const fs::path& file : sources_below(kSource / "tests")) {
        const std::string text = read_file(file);
        for (size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at + 1)) {
            if (at > 0 && text[at - 1] == '"') continue;  // this test's own text
            const auto args = macro_arguments(text, at + macro.size());
            // GoogleTest takes the name generator as the fourth argument; with three, it numbers
            // the cases instead.
            if (args.size() >= 4) continue;
            // Lines count from 1, so the newlines before the match are one short of its line
            // number.
            const int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
            unnamed.push_back(fs::relative(file, kSource).string() + ":" + std::to_string(line));
        }
    }
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
}

struct NameCase {
    const char* text;
    const char* name;
};

class CaseNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CaseNames, AreValidAndTellCasesApart) {
    EXPECT_EQ(vxsupport::case_name(GetParam().text), GetParam().name);
}

// The function under test also names these cases. GoogleTest wants parameter names that are
// unique, not empty and made of letters, digits and underscores, which is why "" and " " need
// different names.
INSTANTIATE_TEST_SUITE_P(Layering, CaseNames,
                         ::testing::Values(NameCase{"", "Empty"}, NameCase{"55", "N55"},
                                           NameCase{" /? more", "Sl_Q_more"},
                                           NameCase{"D:\\A\\B\\", "D_A_B"},
                                           NameCase{"ver>c:\\ver.$$$", "ver_To_c_ver_D_D_D"},
                                           NameCase{"a,,b", "a_b"}, NameCase{" ", "Blank"},
                                           NameCase{"[X] \nY", "X_Blank_Y"}),
                         [](const auto& i) { return vxsupport::case_name(i.param.text); });

}  // namespace
