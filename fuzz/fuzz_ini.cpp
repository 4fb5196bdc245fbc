// The machine file: the INI reader, then a machine built from what it read
// (with the sandbox's drives in place of the file's own, so that no folder of
// the host is created). A bad file must end in a message that names what is
// wrong; anything else escaping is a fault.
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "pc/machine/ini.h"
#include "pc/machine/machine.h"
#include "sandbox.h"

namespace {

bool same(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// A message a user can act on, not the name of a library function ("stoi").
void check_message(const std::string& what) {
    if (what.size() < 12 || what.find(' ') == std::string::npos)
        fuzz::fault("a bad machine file got the message '" + what + "'");
}

void check_lookup(const pc::Ini& ini) {
    for (const auto& s : ini.sections()) {
        if (ini.section(s.name) != &s) fuzz::fault("section [" + s.name + "] is not found");
        for (const auto& e : s.entries) {
            const pc::Ini::Entry* held = ini.entry(s.name, e.key);
            if (held == nullptr || held->line < e.line)
                fuzz::fault("key '" + e.key + "' of [" + s.name + "] is not the last one written");
        }
    }
}

// The same file with the sandbox's drives: every value in quotes, which the
// reader takes off again, so that blanks and quotes inside survive.
std::string without_drives(const pc::Ini& ini) {
    std::string text;
    for (const auto& s : ini.sections()) {
        if (same(s.name, "drives")) continue;
        text += "[" + s.name + "]\n";
        for (const auto& e : s.entries) text += e.key + " = \"" + e.value + "\"\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text_of(data, size);
    pc::Ini ini;
    try {
        ini = pc::Ini::parse(text);
    } catch (const pc::IniError& e) {
        check_message(e.what());
        if (e.line() < 1) fuzz::fault(std::string("an error without its line: ") + e.what());
        return 0;
    }
    check_lookup(ini);

    fuzz::Sandbox& box = fuzz::Sandbox::get();
    box.reset();
    const std::string rest = without_drives(ini);
    pc::Ini again;
    try {
        again = box.ini(rest);
    } catch (const pc::IniError& e) {
        fuzz::fault(std::string("the file written back does not read: ") + e.what() + "\n" + rest);
    }
    try {
        pc::Machine m(again);
    } catch (const std::runtime_error& e) {
        check_message(e.what());
    } catch (const std::invalid_argument& e) {
        check_message(e.what());
    }
    box.check_confined();
    return 0;
}
