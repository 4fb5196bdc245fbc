/*
 * Handles DOS names purely as text: checking and cutting them to 8.3 form, matching wildcards and
 * recognising devices. One character table and one ASCII upper-casing step serve these rules, so
 * names and patterns agree on what is valid and how it compares. Patterns become 11 fixed
 * characters first, and names are then compared with them either in the same form or directly in
 * their dotted form. Functions that refuse a name say so by false or nullopt.
 */
#include "pc/dos/paths.h"

#include <cctype>
#include <cstring>

namespace pc::dospath {

namespace {

constexpr size_t kNameLen = 8, kExtLen = 3;

// Every name part of every lookup passes here: a table, built once.
struct NameChars {
    bool ok[256] = {};
    constexpr NameChars() {
        for (int c = 0x80; c < 256; ++c) ok[c] = true;  // code page letters
        for (int c = 'A'; c <= 'Z'; ++c) ok[c] = ok[c - 'A' + 'a'] = true;
        for (int c = '0'; c <= '9'; ++c) ok[c] = true;
        for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p) ok[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr NameChars kNameChars;

// The parameter must be unsigned: a plain char from 80h up may be negative and would index before
// the table.
bool name_char(unsigned char c) { return kNameChars.ok[c]; }

// Independent of the locale; code page letters from 80h up pass unchanged.
char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// One field of a pattern (name or extension) into its fixed width at `out`.
bool pattern_field(std::string_view src, size_t width, char* out) {
    size_t n = 0;
    for (char c : src) {
        // The cut comes before the character check, so what lies beyond the width is not examined,
        // unlike in name83_into.
        if (n == width) break;  // longer fields are cut, as for names
        if (c == '*') {
            while (n < width) out[n++] = '?';
            // What follows a star in the same field is ignored: "A*B" becomes "A" and seven '?'.
            break;
        }
        if (c != '?' && !name_char(static_cast<unsigned char>(c))) return false;
        out[n++] = up(c);
    }
    while (n < width) out[n++] = ' ';
    return true;
}

}  // namespace

std::string upper(std::string s) {
    for (char& c : s) c = up(c);
    return s;
}

std::optional<Split> split(const std::string& path) {
    Split r;
    // Parts are collected while the path is still being checked; on a refusal r is dropped with
    // whatever it gathered.
    if (!each_part(path, &r.drive, &r.absolute,
                   [&](std::string_view part) { r.parts.emplace_back(part); })) {
        return std::nullopt;
    }
    return r;
}

bool name83_into(std::string_view name, std::string* out) {
    // Every path part passes here: checked and cut in place.
    const size_t dot = name.find('.');
    const size_t base_len = dot == std::string_view::npos ? name.size() : dot;
    // Refuses "." and ".." as well as ".TXT", so callers have to treat the two directory names
    // themselves.
    if (base_len == 0) return false;
    if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos) {
        return false;
    }
    // The whole name is checked, including characters that are cut off below. "longfilename.text"
    // passes and becomes "LONGFILE.TEX", while a blank in ninth place still refuses the name.
    for (size_t i = 0; i < name.size(); ++i) {
        if (i != dot && !name_char(static_cast<unsigned char>(name[i]))) return false;
    }
    char r[kNameLen + 1 + kExtLen];
    size_t n = 0;
    for (size_t i = 0; i < base_len && i < kNameLen; ++i) r[n++] = up(name[i]);
    // The dot is written only when an extension follows, so "A." is stored as "A".
    if (dot != std::string_view::npos && dot + 1 < name.size()) {
        r[n++] = '.';
        for (size_t i = dot + 1; i < name.size() && i < dot + 1 + kExtLen; ++i) r[n++] = up(name[i]);
    }
    out->assign(r, n);
    return true;
}

std::optional<std::string> name83(const std::string& name) {
    std::string r;
    r.reserve(kNameLen + 1 + kExtLen);
    if (!name83_into(name, &r)) return std::nullopt;
    return r;
}

bool visible(const std::string& host_name) {
    auto n = name83(host_name);
    // Equality means that nothing was cut or dropped. "readme.txt" is visible; "readme.text" would
    // become "README.TEX" and "A." would become "A", so both stay hidden.
    return n && *n == upper(host_name);
}

std::optional<std::string> pattern11(const std::string& pattern) {
    // Must come first, since the empty part before the dot would be refused below.
    if (pattern == "." || pattern == "..") return name11(pattern);
    const std::string_view p(pattern);
    const size_t dot = p.find('.');
    const std::string_view base = p.substr(0, dot);
    // Without a dot the extension is three blanks, so "*" matches just names without one, while
    // "*.*" gives eleven '?' and matches them all.
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : p.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
    char r[kNameLen + kExtLen];
    if (!pattern_field(base, kNameLen, r) || !pattern_field(ext, kExtLen, r + kNameLen)) {
        return std::nullopt;
    }
    return std::string(r, sizeof r);
}

std::string name11(const std::string& dos_name) {
    if (dos_name == "." || dos_name == "..")
        return dos_name + std::string(11 - dos_name.size(), ' ');
    size_t dot = dos_name.find('.');
    std::string base = dos_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : dos_name.substr(dot + 1);
    // Pads or cuts to the field width: "FILE.C" becomes "FILE", four blanks, "C" and two blanks.
    base.resize(kNameLen, ' ');
    ext.resize(kExtLen, ' ');
    return upper(base + ext);
}

bool matches(const std::string& pat11, const std::string& nam11) {
    if (pat11.size() != nam11.size()) return false;
    for (size_t i = 0; i < pat11.size(); ++i) {
        if (pat11[i] != '?' && pat11[i] != nam11[i]) return false;
    }
    return true;
}

bool has_wildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

Device device(std::string_view name) {
    static const struct {
        const char* name;
        Device device;
    } table[] = {
        {"NUL", Device::nul},   {"CON", Device::con},   {"AUX", Device::aux},
        {"PRN", Device::prn},   {"COM1", Device::com1}, {"COM2", Device::com2},
        {"COM3", Device::com3}, {"COM4", Device::com4}, {"LPT1", Device::lpt1},
        {"LPT2", Device::lpt2}, {"LPT3", Device::lpt3}, {"CLOCK$", Device::clock},
    };
    // Looked at for every path: compared in place, no copies made.
    size_t len = name.size();
    if (len > 0 && name[len - 1] == ':') --len;
    const size_t dot = name.find('.');
    // Without a dot the position is npos, which is never below len. "NUL.TXT" is cut to "NUL"
    // here.
    if (dot < len) len = dot;
    // These bounds and the first letters below are taken from the table ("NUL" to "CLOCK$"). A new
    // device outside them would not be found until they are widened too.
    if (len < 3 || len > 6) return Device::none;
    const char first = up(name[0]);
    if (first != 'N' && first != 'C' && first != 'A' && first != 'P' && first != 'L') {
        return Device::none;
    }
    for (const auto& t : table) {
        if (std::char_traits<char>::length(t.name) != len) continue;
        size_t i = 0;
        while (i < len && up(name[i]) == t.name[i]) ++i;
        if (i == len) return t.device;
    }
    return Device::none;
}

int printer_port(Device d) {
    switch (d) {
        case Device::prn:
        case Device::lpt1:
            return 0;
        case Device::lpt2:
            return 1;
        case Device::lpt3:
            return 2;
        default:
            return -1;
    }
}

}  // namespace pc::dospath

namespace pc::dospath {

// Applies the rule of visible() in one pass, counting both fields instead of building the cut name
// and comparing. Too long a field or a trailing dot is refused, and `dos` is left untouched in
// that case.
bool dos_name_of(const char* host_name, std::string* dos) {
    size_t base = 0, ext = 0;
    bool dot = false;
    const char* p = host_name;
    for (; *p; ++p) {
        if (*p == '.') {
            if (dot || base == 0) return false;
            dot = true;
        } else if (!name_char(static_cast<unsigned char>(*p))) {
            return false;
        } else if (++(dot ? ext : base) > (dot ? kExtLen : kNameLen)) {
            return false;
        }
    }
    if (base == 0 || (dot && ext == 0)) return false;
    dos->assign(host_name, size_t(p - host_name));
    for (char& c : *dos) c = up(c);
    return true;
}

// Gives the answer of matches() on name11(dos_name) by working out each padded character when it
// is needed. A pattern that is not 11 characters long matches nothing.
bool matches_name(const std::string& pat11, const std::string& dos_name) {
    if (pat11.size() != kNameLen + kExtLen) return false;
    if (dos_name == "." || dos_name == "..") return matches(pat11, name11(dos_name));
    size_t dot = dos_name.find('.');
    size_t base = dot == std::string::npos ? dos_name.size() : dot;
    for (size_t i = 0; i < kNameLen; ++i) {
        char c = i < base ? up(dos_name[i]) : ' ';
        if (pat11[i] != '?' && pat11[i] != c) return false;
    }
    for (size_t i = 0; i < kExtLen; ++i) {
        // Skips the dot: in "FILE.C" base is 4, so the extension starts at 5, and positions 6 and
        // 7 lie past the end and count as blanks.
        size_t at = base + 1 + i;
        char c = dot != std::string::npos && at < dos_name.size() ? up(dos_name[at]) : ' ';
        if (pat11[kNameLen + i] != '?' && pat11[kNameLen + i] != c) return false;
    }
    return true;
}

}  // namespace pc::dospath
