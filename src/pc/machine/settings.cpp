#include "pc/machine/settings.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "pc/machine/text.h"

namespace pc {

namespace {

using text::lower;

// Does not return, so a reader can end with it without a return value, and code after a call may
// rely on the check having passed.
[[noreturn]] void bad(const Ini::Entry& e, const std::string& section,
                      const std::string& expected) {
    throw IniError(e.line, "[" + section + "] " + e.key + ": expected " + expected + ", not '" +
                               e.value + "'");
}

Adapter read_adapter(const Ini& ini) {
    const Ini::Entry* e = ini.entry("video", "adapter");
    if (!e) return Adapter::vga;
    std::string v = lower(e->value);
    if (v == "vga" || v == "colour" || v == "color") return Adapter::vga;
    if (v == "ega") return Adapter::ega;
    if (v == "mono" || v == "monochrome") return Adapter::mono;
    bad(*e, "video", "colour, vga, ega or mono");
}

// A [cpu] key in whole nanoseconds, 1 to `max_text` ("999999999").
uint64_t read_ns(const Ini& ini, const char* key, const std::string& max_text, uint64_t fallback) {
    const Ini::Entry* e = ini.entry("cpu", key);
    if (!e) return fallback;
    const std::string& v = e->value;
    // The order matters: with "999999999" as the limit, stoull sees one to nine digits only, so it
    // can neither throw nor overflow. The length test is also the upper limit, which holds only
    // while max_text is all nines. "0" and "000" are refused.
    if (v.empty() || v.size() > max_text.size() || !std::all_of(v.begin(), v.end(), ::isdigit) ||
        std::stoull(v) == 0)
        bad(*e, "cpu", "a whole number of nanoseconds from 1 to " + max_text);
    return std::stoull(v);
}

// "1600", "1600h", "0x1600": four hexadecimal digits at most.
std::optional<uint16_t> read_hex(const Ini& ini, const char* key) {
    const Ini::Entry* e = ini.entry("windows", key);
    if (!e) return std::nullopt;
    const std::optional<uint16_t> w = text::parse_hex_word(e->value);
    if (!w) bad(*e, "windows", "a hexadecimal word such as 0000 or FFFF");
    return w;
}

// "enhanced 3.10" (version as Windows writes it: 3.1 is 3.10), or "enhanced" for 3.10.
bool read_enhanced(const std::string& v, WindowsSetting& w) {
    if (!v.starts_with("enhanced")) return false;
    std::string ver = v.substr(8);
    // With nothing but blanks left, find_first_not_of gives npos and erase clears the string,
    // which then means 3.10.
    ver.erase(0, ver.find_first_not_of(' '));
    // w is filled before the version is checked; on false the caller throws, so a half-read
    // setting does not get out.
    w.running = WindowsSetting::Running::enhanced;
    w.major = 3;
    w.minor = 10;
    if (ver.empty()) return true;
    size_t dot = ver.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 2) return false;
    std::string maj = ver.substr(0, dot), min = ver.substr(dot + 1);
    auto digits = [](const std::string& s) {
        return !s.empty() && s.size() <= 2 && std::all_of(s.begin(), s.end(), ::isdigit);
    };
    if (!digits(maj) || !digits(min)) return false;
    w.major = uint8_t(std::stoi(maj));
    // A single minor digit counts tens: "3.1" gives 10 like "3.10", while "3.01" gives 1 and
    // "3.11" gives 11.
    w.minor = uint8_t(std::stoi(min) * (min.size() == 1 ? 10 : 1));
    return true;
}

WindowsSetting read_windows(const Ini& ini) {
    WindowsSetting w;
    if (const Ini::Entry* e = ini.entry("windows", "running")) {
        std::string v = lower(e->value);
        using R = WindowsSetting::Running;
        if (v == "none")
            w.running = R::none;
        else if (v == "real")
            w.running = R::real;
        else if (v == "standard")
            w.running = R::standard;
        else if (v == "win386")
            w.running = R::win386;
        else if (!read_enhanced(v, w))
            bad(*e, "windows", "none, real, standard, enhanced X.Y or win386");
    }
    w.ax1600 = read_hex(ini, "ax1600");
    w.ax4680 = read_hex(ini, "ax4680");
    w.cx1605 = read_hex(ini, "cx1605");
    return w;
}

// A misspelt key would silently do nothing: refuse it.
void check_keys(const Ini& ini, const char* section, std::initializer_list<const char*> known) {
    const Ini::Section* sec = ini.section(section);
    if (!sec) return;
    for (const auto& e : sec->entries) {
        bool found = false;
        // Only the file's key is lowered, so the names in known must be written in lower case.
        for (const char* k : known) found = found || lower(e.key) == k;
        if (!found) throw IniError(e.line, "unknown key \"" + e.key + "\" in [" + section + "]");
    }
}

// The sections the machine knows; a misspelt one would be ignored quietly.
void check_sections(const Ini& ini) {
    static const char* const known[] = {"drives",   "free",     "environment", "dos",
                                        "video",    "cpu",      "windows",     "pcic",
                                        "socket a", "socket b", "lpt",         "seed"};
    for (const auto& sec : ini.sections()) {
        bool found = false;
        for (const char* k : known) found = found || lower(sec.name) == k;
        if (!found) throw IniError(sec.line, "unknown section [" + sec.name + "]");
    }
}

}  // namespace

Settings read_settings(const Ini& ini) {
    check_sections(ini);
    // Sections without a call here, such as [drives] or [environment], pass this step with any
    // keys.
    check_keys(ini, "video", {"adapter"});
    check_keys(ini, "cpu", {"loop_ns", "block_ns"});
    check_keys(ini, "dos", {"version"});
    check_keys(ini, "windows", {"running", "ax1600", "ax4680", "cx1605"});
    Settings s;
    s.adapter = read_adapter(ini);
    s.mono = s.adapter == Adapter::mono;
    s.loop_ns = read_ns(ini, "loop_ns", "999999999", 100);
    // Virtual nanoseconds per block of x86 code run.
    s.block_ns = read_ns(ini, "block_ns", "999999", Settings{}.block_ns);
    s.windows = read_windows(ini);
    return s;
}

}  // namespace pc
