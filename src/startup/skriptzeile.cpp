/*
 * Reads a script section and takes its lines apart for the start-up steps. abschnitt delivers raw
 * lines with their line ends, zerlegen splits one into fields, and the small helpers then
 * interpret the prefix, the placement and the "#" in the text. The helpers keep no state; the
 * three global buffers are separate from them and hold fixed-size C strings.
 */
#include "startup/skriptzeile.h"

#include <cstring>

#include "instcore/script.h"
#include "pc/api.h"

char cfg_bef1[CFG_BEF];
char cfg_bef2[CFG_BEF];
char cfg_bef3[CFG_BEF];

namespace startup {

Skriptzeile zerlegen(const std::string& zeile) {
    Skriptzeile z;
    std::string rest = zeile;
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
    if (rest.find('|') == std::string::npos) return z;
    z.eintrag = true;
    std::string* felder[] = {&z.praefix, &z.schluessel, &z.text, &z.platz, &z.meldung};
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        size_t bar = rest.find('|', start);
        // The message ID is the last field; anything after a sixth "|" belongs to nobody.
        if (bar == std::string::npos) {
            *felder[i] = rest.substr(start);
            break;
        }
        *felder[i] = rest.substr(start, bar - start);
        start = bar + 1;
    }
    return z;
}

std::vector<int> komponenten(const std::string& praefix) {
    std::vector<int> zahlen;
    for (char c : praefix) zahlen.push_back(c >= '0' && c <= '9' ? c - '0' : 0);
    return zahlen;
}

// Numbers from a prefix run from 0 to 9, so a non-null flags array needs at least ten elements.
// Without flags only 0 applies.
bool gewaehlt(int n, const int16_t* flags) { return n == 0 || (flags && flags[n] == 1); }

// An empty prefix yields no numbers, so such a line never applies, whereas a prefix of "0" always
// does. Repeated digits are kept, and callers act once per number.
std::vector<int> passende(const std::string& praefix, const int16_t* flags) {
    std::vector<int> zahlen;
    for (int n : komponenten(praefix)) {
        if (gewaehlt(n, flags)) zahlen.push_back(n);
    }
    return zahlen;
}

// One pass over the source text, so a "#" inside the replacement is not expanded again.
std::string raute_ersetzen(const std::string& text, const std::string& durch) {
    std::string aus;
    for (char c : text) {
        if (c == '#') {
            aus += durch;
        } else {
            aus += c;
        }
    }
    return aus;
}

Platz platz_wort(const std::string& feld) {
    const std::string wort = feld.substr(0, feld.find('='));
    if (wort == "first") return Platz::first;
    if (wort == "last") return Platz::last;
    if (wort == "after") return Platz::after;
    if (wort == "before") return Platz::before;
    return Platz::other;
}

// Splits at the first "=" only: "after=A=B" gives "A=B".
std::string anker(const std::string& feld) {
    size_t gleich = feld.find('=');
    return gleich == std::string::npos ? std::string() : feld.substr(gleich + 1);
}

bool abschnitt(const char* kopf, const char* ende, std::vector<std::string>& zeilen) {
    zeilen.clear();
    dos::FILE* f = script_open();
    char buf[SCRIPT_LINE];
    // The order matters: script_line reads the first line after the header that script_find has
    // located. Only this first line is tested for being empty; later blank lines are kept as
    // entries of the list.
    bool voll = script_find(f, kopf) && script_line(f, buf) && std::strcmp(buf, "\n") != 0;
    if (voll) {
        do {
            if (std::strstr(buf, ende)) break;
            zeilen.push_back(buf);
        } while (script_gets(buf, f));
    }
    dos::fclose(f);
    return voll;
}

// The target must hold CFG_BEF characters unless a smaller max is passed. The clamp leaves room
// for the terminator: a 200-character text is cut to 130 and the zero goes to index 130, the last
// one.
void puffer(char* ziel, const std::string& text, size_t max) {
    if (max > CFG_BEF - 1) max = CFG_BEF - 1;
    size_t n = text.size() < max ? text.size() : max;
    std::memcpy(ziel, text.data(), n);
    ziel[n] = '\0';
}

}  // namespace startup
