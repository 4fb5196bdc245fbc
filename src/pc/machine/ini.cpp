/*
 * Turns INI text into sections and entries kept in file order, and finds them again by a linear
 * search that ignores case. Parsing keeps duplicate keys, and lookups let the last one hold by
 * searching backwards, while setting a value removes the earlier ones. Loading a file only reads
 * its text and hands it to the parser; value lookups all go through the same entry search.
 */
#include "pc/machine/ini.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pc {

namespace {

// Dropping "\r" lets files with CR LF line ends parse like the others. A line of blanks gives an
// empty string.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool same(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts keep bytes above 7Fh from reaching tolower as negative numbers.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// A value in double quotes keeps its blanks; the quotes go.
std::string unquote(const std::string& v) {
    // At least two characters, so that a single quote mark is not taken for both ends. Quotes
    // inside the value stay.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

// A control character (a NUL most of all) would cut the message that names
// the line short, and never belongs in a text file.
void refuse_control_characters(const std::string& line, int line_no) {
    // Unsigned, so that UTF-8 bytes from 80h up count as large values and pass; as signed ones
    // they would fall below 20h.
    for (unsigned char c : line) {
        if (c >= 0x20 || c == '\t') continue;
        char code[8];
        std::snprintf(code, sizeof code, "%02Xh", unsigned(c));
        throw IniError(
            line_no, std::string("unexpected control character ") + code + " (is it a text file?)");
    }
}

}  // namespace

Ini Ini::parse(const std::string& text) {
    Ini ini;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    // Points into ini.sections_, which may move its elements when it grows; the section branch
    // therefore sets it anew after each push_back.
    Section* current = nullptr;
    while (std::getline(in, raw)) {
        ++line_no;
        std::string line = trim(raw);
        // Comments are known only by the first character: "key = a ; b" has the value "a ; b".
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        refuse_control_characters(line, line_no);
        if (line[0] == '[') {
            // This also catches a lone "[", so the name below is cut from at least two characters.
            if (line.back() != ']')
                throw IniError(line_no, "expected ']' at the end of the section name");
            std::string name = trim(line.substr(1, line.size() - 2));
            if (name.empty()) throw IniError(line_no, "empty section name");
            // A section written twice continues the first one.
            auto it = std::find_if(ini.sections_.begin(), ini.sections_.end(),
                                   [&](const Section& s) { return same(s.name, name); });
            if (it == ini.sections_.end()) {
                ini.sections_.push_back(Section{name, line_no, {}});
                current = &ini.sections_.back();
            } else {
                current = &*it;
            }
            continue;
        }
        // The first '=' splits the line, so "key = a=b" gives the value "a=b".
        size_t eq = line.find('=');
        if (eq == std::string::npos) throw IniError(line_no, "expected 'key = value' or [section]");
        std::string key = trim(line.substr(0, eq));
        if (key.empty()) throw IniError(line_no, "expected a key before '='");
        if (!current) throw IniError(line_no, "'" + key + " = ...' comes before any [section]");
        current->entries.push_back(Entry{key, unquote(trim(line.substr(eq + 1))), line_no});
    }
    return ini;
}

Ini Ini::load(const std::string& host_path) {
    std::error_code ec;
    std::ifstream f;
    // Opening a directory can succeed on Linux and then read as nothing, which would pass for an
    // empty machine file.
    if (std::filesystem::is_regular_file(host_path, ec)) f.open(host_path, std::ios::binary);
    if (!f.is_open()) throw std::runtime_error("cannot read the machine file '" + host_path + "'");
    std::ostringstream text;
    text << f.rdbuf();
    return parse(text.str());
}

// The pointer leads into the stored list: a later set() that adds a section can make it invalid.
const Ini::Section* Ini::section(const std::string& name) const {
    for (const auto& s : sections_)
        if (same(s.name, name)) return &s;
    return nullptr;
}

const Ini::Entry* Ini::entry(const std::string& section_name, const std::string& key) const {
    const Section* s = section(section_name);
    if (!s) return nullptr;
    // A key written twice: the later line holds.
    for (auto it = s->entries.rbegin(); it != s->entries.rend(); ++it)
        if (same(it->key, key)) return &*it;
    return nullptr;
}

std::optional<std::string> Ini::get(const std::string& section_name, const std::string& key) const {
    const Entry* e = entry(section_name, key);
    if (!e) return std::nullopt;
    return e->value;
}

std::string Ini::get_or(const std::string& section_name, const std::string& key,
                        const std::string& fallback) const {
    // The fallback is for a missing key only; a key written with an empty value gives the empty
    // string.
    return get(section_name, key).value_or(fallback);
}

void Ini::set(const std::string& section_name, const std::string& key, const std::string& value) {
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const Section& s) { return same(s.name, section_name); });
    if (it == sections_.end()) {
        sections_.push_back(Section{section_name, 0, {}});
        // push_back may have moved the sections, so the iterator is taken afresh.
        it = sections_.end() - 1;
    }
    auto& entries = it->entries;
    // Removes every duplicate, then the new value goes to the end of the section.
    std::erase_if(entries, [&](const Entry& e) { return same(e.key, key); });
    entries.push_back(Entry{key, value, 0});
}

void Ini::map_values(const std::string& section_name,
                     const std::function<std::string(const std::string&)>& f) {
    for (auto& s : sections_) {
        if (!same(s.name, section_name)) continue;
        // Includes earlier duplicates that a lookup would pass over. An unknown section changes
        // nothing.
        for (auto& e : s.entries) e.value = f(e.value);
    }
}

}  // namespace pc
