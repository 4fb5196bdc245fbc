// The product's message file and help file as the installer reads them, and
// the message IDs that the installer asks for.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace texts {

// Block codes in the order of the language numbers 1 to 6.
inline const std::vector<std::string> kLanguages = {"eng", "deu", "fra", "ned", "ita", "esp"};

std::filesystem::path source_file(const std::string& relative);  // below VX_SOURCE_DIR
std::string read_bytes(const std::filesystem::path& path);

// A DOS text file split at its CR LF line ends; `faults` names every line
// that ends otherwise or holds a control character.
struct DosText {
    std::vector<std::string> lines;
    std::vector<std::string> faults;
};
DosText read_dos_text(const std::filesystem::path& path);

// One language's block of language.tx$, from "xxx&&anf" to "xxx&&end".
struct Message {
    int line = 0;  // 1-based line of the file
    std::string id;
    std::string text;
};
struct Block {
    bool found = false;
    bool ended = false;
    std::vector<Message> messages;
    std::vector<std::string> faults;  // lines that are neither message, comment nor empty
    const Message* find(const std::string& id) const;
};
Block message_block(const DosText& file, const std::string& code);

// One language's part of delo.tx$: the lines from its marker to the next
// language marker, as topics (start marker -> help lines).
struct HelpLanguage {
    bool found = false;
    std::map<std::string, std::vector<std::string>> topics;
    std::vector<std::string> faults;
};
HelpLanguage help_language(const DosText& file, const std::string& code);

// The four topics: start marker and end marker.
inline const std::vector<std::pair<std::string, std::string>> kTopics = {
    {"$$$11", "$$$22"}, {"$$$111", "$$$222"}, {"$$$1111", "$$$2222"}, {"$$$1", "$$$1"}};
inline const std::string kRightsTopic = "$$$1";

// Every ID the installer shows: the fixed families, the component texts of
// the demo script, the comment IDs its start-up lines name, and every ID that
// the installer's sources pass as a literal.
std::set<std::string> required_ids();
std::set<std::string> ids_in_sources();
int demo_components();

// A line of the demo script's [CONFIG] or [AUTOEXEC] section, cut into its
// fields after the selection prefix.
struct StartupLine {
    std::string key, text, place, comment;
};
std::vector<StartupLine> demo_startup_lines();

}  // namespace texts
