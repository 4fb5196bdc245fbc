#include "pc/dos/config.h"

#include <cctype>

#include "pc/dos/lookup.h"
#include "pc/machine/text.h"

namespace pc {

namespace {

struct Line {
    std::string block;  // upper-case name of the block it stands in ("" before any)
    std::string text;   // without leading blanks
};

using text::trim;

std::vector<Line> read_lines(const std::string& text) {
    std::vector<Line> lines;
    std::string block, current;
    auto finish = [&] {
        const std::string t = trim(current);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            block = upper(trim(t.substr(1, t.size() - 2)));
        } else if (!t.empty()) {
            const size_t start = current.find_first_not_of(" \t");
            lines.push_back({block, current.substr(start)});
        }
        current.clear();
    };
    for (char c : text) {
        if (c == 0x1A) break;  // Ctrl-Z ends a DOS text file
        if (c == '\n') {
            finish();
        } else if (c != '\r') {
            current += c;
        }
    }
    finish();
    return lines;
}

// "KEY=value" of a line: the key upper case, up to '=' or a blank.
std::string key_of(const std::string& text) {
    size_t e = 0;
    while (e < text.size() && text[e] != '=' && text[e] != ' ' && text[e] != '\t') ++e;
    std::string key = upper(text.substr(0, e));
    if (!key.empty() && key.back() == '?') key.pop_back();  // DEVICE?= asks, and we say yes
    return key;
}

std::string value_of(const std::string& text) {
    const size_t eq = text.find('=');
    return eq == std::string::npos ? "" : text.substr(eq + 1);
}

// The menu item names the default block: MENUDEFAULT=name[,timeout], else the
// first MENUITEM=name[,text].
std::string default_block(const std::vector<Line>& lines) {
    std::string first_item;
    for (const auto& l : lines) {
        if (l.block != "MENU") continue;
        const std::string key = key_of(l.text);
        const std::string value = trim(value_of(l.text));
        const std::string name = upper(trim(value.substr(0, value.find(','))));
        if (key == "MENUDEFAULT" && !name.empty()) return name;
        if (key == "MENUITEM" && first_item.empty()) first_item = name;
    }
    return first_item;
}

std::string driver_text(const std::string& key, const std::string& text) {
    std::string v;
    if (key == "DEVICEHIGH") {
        // DEVICEHIGH /L:1,12048 =C:\X.SYS: the switches may stand on either side of '='.
        v = value_of(text);
        while (true) {
            const size_t start = v.find_first_not_of(" \t");
            if (start == std::string::npos) return "";
            v = v.substr(start);
            if (v[0] != '/') return v;
            const size_t end = v.find_first_of(" \t");
            v = end == std::string::npos ? "" : v.substr(end);
        }
    }
    // DEVICE = C:\X.SYS /A: the text after '=' without the blanks before it.
    size_t i = key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '?')) ++i;
    if (i >= text.size() || text[i] != '=') return "";
    v = text.substr(i + 1);
    const size_t start = v.find_first_not_of(" \t");
    return start == std::string::npos ? "" : v.substr(start);
}

}  // namespace

std::vector<std::string> config_device_lines(const std::string& config_text) {
    const auto lines = read_lines(config_text);
    bool has_menu = false;
    for (const auto& l : lines) has_menu = has_menu || l.block == "MENU";
    const std::string chosen = has_menu ? default_block(lines) : "";

    std::vector<std::string> out;
    for (const auto& l : lines) {
        if (has_menu && !(l.block.empty() || l.block == "COMMON" || l.block == chosen)) continue;
        const std::string key = key_of(l.text);
        if (key != "DEVICE" && key != "DEVICEHIGH") continue;
        const std::string v = driver_text(key, l.text);
        if (!v.empty()) out.push_back(v);
    }
    return out;
}

}  // namespace pc
