/*
 * Reads the shipped text files, the demo script and the installer's sources, and turns them into
 * data the tests can compare. A text file is first split into lines, with its format errors
 * collected as faults; the message and help parsers then pick one language's part out of those
 * lines and add faults of their own. Nothing is thrown for malformed content, so one run can
 * report many errors at once. The list of required IDs joins fixed tables with what the script and
 * the sources name.
 */
#include "text_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace texts {
namespace {

// Works on its own copy and keeps the length. The cast keeps bytes above 0x7F from reaching
// tolower as negative values.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string where(int line) { return "line " + std::to_string(line) + ": "; }

struct Family {
    const char* prefix;
    // Both ends belong to the range: {"ins", 16, 20} gives ins16 to ins20.
    int first, last;
};

// The IDs of the fixed families, each a prefix and a range of two digits.
const Family kFamilies[] = {
    {"mai", 1, 4},  {"mai", 8, 9}, {"man", 1, 2}, {"sof", 1, 2},   {"ins", 1, 14}, {"ins", 16, 20},
    {"get", 1, 8},  {"hdp", 1, 5}, {"cfg", 1, 9}, {"cfg", 12, 12}, {"fco", 1, 8},  {"mac", 1, 6},
    {"mes", 1, 4},  {"gwi", 1, 7}, {"wco", 1, 4}, {"win", 1, 3},   {"enh", 1, 1},  {"cep", 1, 1},
    {"ien", 1, 13}, {"sco", 1, 3}, {"cco", 1, 8}, {"des", 1, 2},   {"hil", 1, 7},  {"mak", 1, 4},
    {"fea", 0, 0},  {"cdb", 1, 6}, {"feh", 1, 8},
};

// Single IDs that follow no range: the second script-missing line, the
// missing-choice box and the help lines of the two fixed lists.
const char* const kSingles[] = {"maia1", "feal1", "feal2", "man11", "man12", "man21", "man22",
                                "cdb11", "cdb12", "cdb21", "cdb22", "cdb31", "cdb32"};

// The file is read in binary, so the CR before each line feed is still there and has to be taken
// off. A missing file gives no lines.
std::vector<std::string> script_lines() {
    std::vector<std::string> lines;
    std::istringstream in(read_bytes(source_file("dist/disk1/vxinst.ini")));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The body of a script section up to the line containing `next`; empty when
// its first line is empty.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& head,
                                 const std::string& next) {
    std::vector<std::string> body;
    // The head must be the whole line, while the closing text may stand anywhere in its line; both
    // ignore case.
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return lower(l) == lower(head); });
    // The order matters: the iterator is moved only when the head was found, and looked at only
    // when a line follows it.
    if (it == lines.end() || ++it == lines.end() || it->empty()) return body;
    // Blank lines after the first one stay in the body. If the closing text never comes, the body
    // runs to the end of the script.
    for (; it != lines.end() && lower(*it).find(lower(next)) == std::string::npos; ++it)
        body.push_back(*it);
    return body;
}

void startup_lines(const std::vector<std::string>& body, std::vector<StartupLine>& out) {
    for (const std::string& line : body) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '|');) f.push_back(field);
        // The first field is dropped: "a|b|c|d|e" gives b, c, d, e. Lines with fewer than five
        // fields are skipped, and an empty field after a final "|" is not counted, so "a|b|c|d|"
        // is one of them.
        if (f.size() >= 5) out.push_back({f[1], f[2], f[3], f[4]});
    }
}

}  // namespace

// Starts from the source directory set by the build, so the tests do not depend on the directory
// they are started in.
std::filesystem::path source_file(const std::string& relative) {
    return std::filesystem::path(VX_SOURCE_DIR) / relative;
}

// Binary mode keeps CR LF as it is stored. A file that cannot be opened gives an empty string, not
// an error.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// For "ab\r\n" the line feed is at 3 and the text ends at 2, so the line is "ab" and the next one
// starts at 4.
DosText read_dos_text(const std::filesystem::path& path) {
    DosText t;
    const std::string bytes = read_bytes(path);
    if (bytes.empty()) t.faults.push_back("the file is missing or empty");
    size_t start = 0;
    while (start < bytes.size()) {
        const int number = int(t.lines.size()) + 1;
        size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            t.faults.push_back(where(number) + "no line end after the last line");
            // Acts as if a line feed stood behind the last byte, which also ends the loop, as
            // start then passes the size.
            lf = bytes.size();
        } else if (lf == start || bytes[lf - 1] != '\r') {
            t.faults.push_back(where(number) + "line end without CR");
        }
        // The CR is cut off only if it belongs to this line. One that stands elsewhere stays in
        // the text and is reported below as control character 13.
        size_t end = (lf > start && lf <= bytes.size() && bytes[lf - 1] == '\r') ? lf - 1 : lf;
        std::string line = bytes.substr(start, end - start);
        for (unsigned char c : line) {
            if (c < 0x20 || c == 0x7F) {
                t.faults.push_back(where(number) + "control character " + std::to_string(c));
                // One report per line is enough.
                break;
            }
        }
        // Faulty lines are kept as well, so index + 1 remains the line number for the parsers.
        t.lines.push_back(line);
        start = lf + 1;
    }
    return t;
}

// With a repeated ID the first message answers. The pointer leads into messages and holds only as
// long as the block lives and its list is unchanged.
const Message* Block::find(const std::string& id) const {
    for (const Message& m : messages)
        if (m.id == id) return &m;
    return nullptr;
}

// Only the file's line is lower-cased before the comparison, so code must be given in lower case.
Block message_block(const DosText& file, const std::string& code) {
    // Exactly one blank between ID and text, no quote inside the text, nothing after it. An empty
    // text matches and is left for the tests to judge.
    static const std::regex message(R"re(^([a-z0-9]+) "([^"]*)"$)re");
    static const std::regex marker(R"(^[a-z]{3}&&(anf|end)$)");
    Block b;
    size_t i = 0;
    while (i < file.lines.size() && lower(file.lines[i]) != code + "&&anf") ++i;
    if (i == file.lines.size()) return b;
    b.found = true;
    for (++i; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        const int number = int(i) + 1;
        // Checked before the general marker pattern, which would match this line too and report it
        // as a fault.
        if (lower(line) == code + "&&end") {
            b.ended = true;
            break;
        }
        std::smatch m;
        // Blank lines and lines starting with "*" are passed over without a fault.
        if (line.empty() || line[0] == '*') continue;
        if (std::regex_match(line, m, message)) {
            b.messages.push_back({number, m[1], m[2]});
        } else if (std::regex_match(lower(line), marker)) {
            // Reading goes on after a foreign marker, so a lost end marker shows up both here and
            // in ended.
            b.faults.push_back(where(number) + "another block's marker inside this block");
        } else {
            b.faults.push_back(where(number) + "not of the form ID \"text\": " + line);
        }
    }
    return b;
}

HelpLanguage help_language(const DosText& file, const std::string& code) {
    static const std::regex language_marker(R"(^[a-z]{3}&&anf$)");
    HelpLanguage h;
    size_t i = 0;
    while (i < file.lines.size() && lower(file.lines[i]) != code + "&&anf") ++i;
    if (i == file.lines.size()) return h;
    h.found = true;
    // Set while a topic is being read, null between topics. body is set together with it and is
    // used only while open is not null.
    const std::pair<std::string, std::string>* open = nullptr;
    std::vector<std::string>* body = nullptr;
    // The next language's start marker ends the search even inside a topic, so a topic without its
    // end marker cannot swallow the following language.
    for (++i; i < file.lines.size() && !std::regex_match(lower(file.lines[i]), language_marker);
         ++i) {
        const std::string& line = file.lines[i];
        const int number = int(i) + 1;
        if (open != nullptr) {
            // The end marker is compared first, so one that itself begins with "$$$" closes the
            // topic and is not taken for a stray marker.
            if (line == open->second) {
                open = nullptr;
            } else if (line.rfind("$$$", 0) == 0) {
                h.faults.push_back(where(number) + "marker line inside topic " + open->first);
            } else {
                body->push_back(line);
            }
            continue;
        }
        auto topic = std::find_if(kTopics.begin(), kTopics.end(),
                                  [&](const auto& t) { return t.first == line; });
        if (topic == kTopics.end()) {
            h.faults.push_back(where(number) + "line outside a topic is never shown: " + line);
        } else if (h.topics.count(line) != 0) {
            h.faults.push_back(where(number) + "topic " + line + " a second time");
            open = &*topic;
            // The repeated topic is stored under a name of its own. Its lines are still checked
            // and its end marker is still consumed, but the first topic keeps its content.
            body = &h.topics[line + " (again)"];
        } else {
            open = &*topic;
            body = &h.topics[line];
        }
    }
    if (open != nullptr) h.faults.push_back("topic " + open->first + " has no end marker");
    return h;
}

// Each line between the two heads counts as one component.
int demo_components() { return int(section(script_lines(), "[FEATURES]", "[LOAD]").size()); }

std::vector<StartupLine> demo_startup_lines() {
    const auto lines = script_lines();
    std::vector<StartupLine> out;
    startup_lines(section(lines, "[CONFIG]", "[AUTOEXEC]"), out);
    startup_lines(section(lines, "[AUTOEXEC]", "[WINDOWS]"), out);
    return out;
}

// Searches the sources as plain text. The first pattern takes the literal passed to printvor; the
// second takes literals shaped like an ID wherever they stand, such as "mai01" or "maia1", for IDs
// that reach the lookup through a table or variable.
std::set<std::string> ids_in_sources() {
    static const std::regex lookup(R"re(printvor\s*\(\s*"([^"]*)")re");
    static const std::regex literal(R"re("([a-z]{3}[a-z0-9][0-9])")re");
    std::set<std::string> ids;
    for (const char* dir : {"installer", "tui", "selection", "startup", "hardware"}) {
        const auto root = source_file(std::string("src/") + dir);
        // A directory that does not exist adds nothing and is no error.
        if (!std::filesystem::exists(root)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string code = read_bytes(entry.path());
            for (const std::regex* r : {&lookup, &literal}) {
                // The iterators point into code, which therefore has to stay alive and unchanged
                // during the loop.
                for (std::sregex_iterator m(code.begin(), code.end(), *r), end; m != end; ++m)
                    ids.insert((*m)[1]);
            }
        }
    }
    return ids;
}

std::set<std::string> required_ids() {
    std::set<std::string> ids(std::begin(kSingles), std::end(kSingles));
    char id[8];
    for (const Family& f : kFamilies) {
        for (int n = f.first; n <= f.last; ++n) {
            // Pads to two digits, so {"mai", 1, 4} gives mai01 to mai04. With three letters and
            // two digits the ID takes six bytes of the buffer, its closing zero included.
            std::snprintf(id, sizeof id, "%s%02d", f.prefix, n);
            ids.insert(id);
        }
    }
    // A component's name is "fea0" + k, its help lines "fea" + k + 1 and 2.
    for (int k = 1; k <= demo_components(); ++k) {
        // Component 2 adds fea02, fea21 and fea22.
        ids.insert("fea0" + std::to_string(k));
        ids.insert("fea" + std::to_string(k) + "1");
        ids.insert("fea" + std::to_string(k) + "2");
    }
    for (const StartupLine& line : demo_startup_lines())
        if (!line.comment.empty()) ids.insert(line.comment);
    // The sources may name IDs that the tables hold already; the set keeps each one once.
    const auto named = ids_in_sources();
    ids.insert(named.begin(), named.end());
    return ids;
}

}  // namespace texts
