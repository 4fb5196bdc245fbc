// The lines of the script sections [CONFIG] and [AUTOEXEC]:
// "prefix|key|text|placement|message ID", and the reading of such a section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The line being inserted: entry key, entry text ("#" expanded) and comment
// text, shared by CONFIG.SYS and AUTOEXEC.BAT editing.
constexpr int CFG_BEF = 131;
extern char cfg_bef1[CFG_BEF];
extern char cfg_bef2[CFG_BEF];
extern char cfg_bef3[CFG_BEF];

namespace startup {

struct Skriptzeile {
    bool eintrag = false;  // false for a line without "|"
    std::string praefix, schluessel, text, platz, meldung;
};

// Splits a line as read (line end allowed) into its five fields; missing
// fields are empty.
Skriptzeile zerlegen(const std::string& zeile);

// One component number per character of the selection prefix; a character
// that is not a digit counts as 0.
std::vector<int> komponenten(const std::string& praefix);

// True when the number is 0 (always) or names a selected component.
bool gewaehlt(int n, const int16_t* flags);

// The numbers of the prefix that apply to the selection, in order.
std::vector<int> passende(const std::string& praefix, const int16_t* flags);

// Every "#" replaced by `durch`.
std::string raute_ersetzen(const std::string& text, const std::string& durch);

enum class Platz { first, last, after, before, other };
// The placement keyword of the fourth field (compared case-sensitively).
Platz platz_wort(const std::string& feld);
// The anchor after the "=" of the placement field ("" when there is none).
std::string anker(const std::string& feld);

// Reads the script section that follows the line `kopf` up to the line that
// contains `ende`. False when the header is missing or the first line of the
// section is empty or missing (the section counts as empty).
bool abschnitt(const char* kopf, const char* ende, std::vector<std::string>& zeilen);

// Copies text into one of the 131-character buffers, cut to `max` characters.
void puffer(char* ziel, const std::string& text, size_t max = CFG_BEF - 1);

}  // namespace startup
