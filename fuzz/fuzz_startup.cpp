// The pure pieces of the CONFIG.SYS and AUTOEXEC.BAT editing. The input's first
// line is a script entry ("prefix|key|text|placement|message ID"), the rest a
// start-up file as the editor reads it. The entry is taken apart, its prefix
// read by both editors' rules, its text expanded, and its line inserted at
// every position the editor can ask for.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sandbox.h"
#include "startup/autoexec.h"
#include "startup/config.h"
#include "startup/editor.h"
#include "startup/lines.h"
#include "startup/mscdex.h"
#include "startup/skriptzeile.h"

namespace {

using startup::Lines;

std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Lines as the editor reads them from a text-mode stream: CR LF read as "\n",
// Ctrl-Z ends the file, each line with its "\n", the last one maybe without.
Lines lines_of(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size() && raw[i] != 0x1A; ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];
    Lines out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

void check_entry(const std::string& line) {
    const startup::Skriptzeile z = startup::zerlegen(line);
    const std::string* fields[] = {&z.praefix, &z.schluessel, &z.text, &z.platz, &z.meldung};
    size_t total = 0;
    for (const std::string* f : fields) {
        if (f->find('|') != std::string::npos) fuzz::fault("a field keeps a '|': " + *f);
        if (!z.eintrag && !f->empty()) fuzz::fault("a line without '|' gave a field");
        total += f->size();
    }
    if (total > line.size()) fuzz::fault("the fields are longer than the line");
    if (z.eintrag && line.rfind(z.praefix + "|", 0) != 0) fuzz::fault("the prefix is not first");

    // Both editors read a selection prefix the same way.
    const std::vector<int> k = startup::komponenten(z.praefix);
    if (k != auswahl_trennen(z.praefix) || k != auswahl_trennen1(z.praefix))
        fuzz::fault("the editors read the prefix '" + z.praefix + "' differently");
    for (int n : k)
        if (n < 0 || n > 9) fuzz::fault("a component number out of range");
    int16_t flags[23] = {};
    for (int i = 1; i <= 22; ++i) flags[i] = (i % 2) ? 1 : -1;
    const std::vector<int> p = startup::passende(z.praefix, flags);
    if (p.size() > k.size()) fuzz::fault("more matching components than the prefix names");

    const std::string dir = "C:\\VX";
    const std::string t = startup::raute_ersetzen(z.text, dir);
    size_t hashes = 0;
    for (char c : z.text) hashes += c == '#';
    if (t.size() != z.text.size() + hashes * (dir.size() - 1) || t.find('#') != std::string::npos)
        fuzz::fault("'#' was not replaced once each");

    const std::string a = startup::anker(z.platz);
    const size_t eq = z.platz.find('=');
    if (a != (eq == std::string::npos ? "" : z.platz.substr(eq + 1)))
        fuzz::fault("the anchor is not what follows '='");
    startup::platz_wort(z.platz);

    const int aktiv = mscdexaktiv(upper(line), upper(z.schluessel), "/D:VXCD001");
    if (aktiv < 0 || aktiv > 2) fuzz::fault("mscdexaktiv gave " + std::to_string(aktiv));

    startup::puffer(cfg_bef1, z.schluessel);
    startup::puffer(cfg_bef2, t, 20);
    if (std::strlen(cfg_bef1) > CFG_BEF - 1 || std::strlen(cfg_bef2) > 20)
        fuzz::fault("a line buffer was filled past its limit");
}

// Without the new block at `at` the old file is left, where one line may have
// gained the line end it lacked.
bool old_file_left(const Lines& out, size_t at, const Lines& arbeit, const Lines& neu) {
    if (!std::equal(neu.begin(), neu.end(), out.begin() + long(at))) return false;
    Lines rest(out.begin(), out.begin() + long(at));
    rest.insert(rest.end(), out.begin() + long(at + neu.size()), out.end());
    int gained = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == arbeit[i]) continue;
        if (rest[i] != arbeit[i] + "\n" || ++gained > 1) return false;
    }
    return true;
}

void check_insert(const Lines& arbeit, const Lines& neu) {
    const int n = int(arbeit.size());
    std::vector<int> positions = {startup::OBEN, startup::ENDE, n + 1, n + 7};
    for (int pos = 1; pos <= n && pos <= 40; ++pos) positions.push_back(pos);
    for (int pos : positions) {
        const Lines out =
            startup::split_lines(startup::einfuegen(startup::join_lines(arbeit), pos, neu));
        if (out.size() != arbeit.size() + neu.size()) fuzz::fault("lines were lost or doubled");
        for (size_t i = 0; i + 1 < out.size(); ++i)
            if (out[i].empty() || out[i].back() != '\n')
                fuzz::fault("an inserted file has a line without its end");
        bool found = false;
        for (size_t at = 0; !found && at + neu.size() <= out.size(); ++at)
            found = old_file_left(out, at, arbeit, neu);
        if (!found) fuzz::fault("the old lines were changed or the new ones split");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text_of(data, size);
    const size_t nl = text.find('\n');
    const std::string entry = text.substr(0, nl == std::string::npos ? nl : nl + 1);
    check_entry(entry);
    const Lines arbeit = lines_of(nl == std::string::npos ? "" : text.substr(nl + 1));
    for (const auto& line : arbeit) {
        if ((line == "\n") != startup::without_end(line).empty())
            fuzz::fault("a line with nothing but its line end and without_end disagree");
    }
    check_insert(arbeit, {"REM one\n", "REM two\n"});
    check_insert(arbeit, {});
    return 0;
}
