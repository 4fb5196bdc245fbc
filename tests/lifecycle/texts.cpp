/*
 * Loads the message texts from the disk folder and checks screens against them. The constructor
 * reads the file once, follows the markers that open and close each language block, and stores the
 * quoted texts by language number and id. text() looks them up for missing_texts(), which searches
 * the screen rows for them. A missing file, block or message ends as an empty text, and
 * missing_texts() reports that instead of passing it.
 */
#include "texts.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "pc/front/headless.h"

namespace fs = std::filesystem;

namespace life {

namespace {

std::string lower(std::string s) {
    // The cast matters for CP437 letters above 7Fh: a negative char passed to tolower is
    // undefined.
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

fs::path message_file(const fs::path& disk1) {
    // directory_iterator would throw on a missing folder; the empty path returned instead makes
    // the stream fail to open, so no line is read.
    if (fs::is_directory(disk1))
        for (const auto& e : fs::directory_iterator(disk1))
            if (lower(e.path().filename().string()) == "language.tx$") return e.path();
    return {};
}

}  // namespace

const std::vector<Language>& languages() {
    static const std::vector<Language> all = {{1, "eng", 'e'}, {2, "deu", 'd'}, {3, "fra", 'f'},
                                              {4, "ned", 'n'}, {5, "ita", 'i'}, {6, "esp", 's'}};
    return all;
}

void PrintTo(const Language& l, std::ostream* os) { *os << l.code; }

Texts::Texts(const fs::path& disk1) {
    std::ifstream in(message_file(disk1), std::ios::binary);
    std::string line;
    int block = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string marker = lower(line);
        for (const auto& l : languages()) {
            // "eng&&anf" opens block 1 and "eng&&end" closes it; lines outside a block are skipped
            // below.
            if (marker == std::string(l.code) + "&&anf") block = l.number;
            if (marker == std::string(l.code) + "&&end") block = 0;
        }
        const size_t blank = line.find(' ');
        if (block == 0 || line.empty() || line[0] == '*' || blank == std::string::npos) continue;
        // Exactly one blank may stand before the opening quote. In mai02 "Text" the blank is at 5,
        // the quotes are at 6 and 11, and the four characters between them are kept.
        const size_t open = blank + 1, close = line.find('"', blank + 2);
        if (open >= line.size() || line[open] != '"' || close == std::string::npos) continue;
        auto& texts = blocks_[block];
        const std::string id = line.substr(0, blank);
        // The first line with an id wins; later duplicates in the same block are ignored.
        if (!texts.count(id))
            texts[id] = pc::cp437_to_utf8(line.substr(open + 1, close - open - 1));
    }
}

std::string Texts::text(int sprache, const std::string& id) const {
    auto b = blocks_.find(sprache);
    if (b == blocks_.end()) return "";
    auto t = b->second.find(id);
    return t == b->second.end() ? "" : t->second;
}

std::string missing_texts(const Texts& t, int sprache, const std::vector<std::string>& ids,
                          const std::vector<std::string>& screen) {
    std::string missing;
    for (const auto& id : ids) {
        std::string text = t.text(sprache, id);
        // Blanks around a text are layout; the words must be there.
        text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
        // For an empty text the search gives npos, and npos + 1 wraps to 0, so the erase is
        // harmless.
        text.erase(text.find_last_not_of(' ') + 1);
        bool shown = false;
        for (const auto& row : screen) shown = shown || row.find(text) != std::string::npos;
        // Tested before shown, because an empty text is found in any row.
        if (text.empty())
            missing += "  " + id + ": no text in the message file\n";
        else if (!shown)
            missing += "  " + id + ": \"" + text + "\" is not (whole) on the screen\n";
    }
    return missing;
}

}  // namespace life
