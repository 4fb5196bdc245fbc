// The machine file: INI text with [sections] and "key = value" lines; ';' and
// '#' start a comment line. Section and key names are matched without regard
// to case. Errors carry the line number.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc {

class IniError : public std::runtime_error {
  public:
    IniError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

class Ini {
  public:
    struct Entry {
        std::string key;
        std::string value;
        int line = 0;
    };
    struct Section {
        std::string name;  // as written
        int line = 0;
        std::vector<Entry> entries;
    };

    static Ini parse(const std::string& text);      // throws IniError
    static Ini load(const std::string& host_path);  // throws IniError / runtime_error

    const Section* section(const std::string& name) const;
    // The entry that holds for a key (the last one written), for its line number.
    const Entry* entry(const std::string& section, const std::string& key) const;
    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    std::string get_or(const std::string& section, const std::string& key,
                       const std::string& fallback) const;
    const std::vector<Section>& sections() const { return sections_; }
    // Sets or replaces a value (the built-in demo PC and --set use it).
    void set(const std::string& section, const std::string& key, const std::string& value);
    // Rewrites every value of a section in place; the entries keep their lines,
    // so that a message about a value still names the line it came from.
    void map_values(const std::string& section,
                    const std::function<std::string(const std::string&)>& f);

  private:
    std::vector<Section> sections_;
};

}  // namespace pc
