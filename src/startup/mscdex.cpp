/*
 * Decides which directory's MSCDEX.EXE the entries should name and merges a driver switch into
 * calls that a start-up file already has. For the directory, the PATH pieces compete by file date,
 * and the winner must then beat the copy in the installation directory; "NICHT" stands for no
 * result between these steps. For the merge, each line naming MSCDEX is classed as comment,
 * complete or lacking the switch, and only the last kind is changed. The newest date outlives a
 * single search, so mscdex_datum_neu has to be called where a new run begins.
 */
#include "startup/mscdex.h"

#include <cctype>

#include "instcore/objects.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "startup/lines.h"

namespace {

// A DOS date holds the year in its top bits, then month and day, so a later day is a larger number
// and 0 lies below them all.
uint16_t neuestes = 0;  // DOS date of the newest MSCDEX.EXE found in this run

// A normal file (hidden and system files are not found); date 0 when missing.
bool datum(const std::string& verzeichnis, uint16_t& d) {
    dos::ffblk blk;
    const std::string pfad = verzeichnis + "\\mscdex.exe";
    if (dos::findfirst(pfad.c_str(), &blk, 0) != 0) {
        // suche_fp ignores the result and compares the dates, so a missing file must still leave a
        // defined value.
        d = 0;
        return false;
    }
    d = blk.date;
    return true;
}

}  // namespace

void mscdex_datum_neu() { neuestes = 0; }

bool such_fp(const std::string& verzeichnis) {
    uint16_t d;
    // Equal dates pass. Among equally new files the last directory searched wins, and a repeated
    // search finds its winner again although neuestes already holds that date; with <= the second
    // search would end in "NICHT".
    if (!datum(verzeichnis, d) || d < neuestes) return false;
    neuestes = d;
    return true;
}

std::string suche_nach_mscdex(char** env) {
    std::string kandidat = "NICHT";
    for (char** e = env; e && *e; ++e) {
        const std::string wert = gross(*e);
        if (wert.find("PATH") == std::string::npos) continue;
        size_t gleich = wert.find('=');
        if (gleich == std::string::npos) continue;
        const std::string liste = wert.substr(gleich + 1);
        size_t start = 0;
        // For "C:\DOS;D:\CD" the pieces start at 0 and 7; the next start, 13, exceeds the length
        // 12 and ends the loop. A closing semicolon only yields an empty piece, which is skipped
        // below.
        while (start <= liste.size()) {
            size_t semi = liste.find(';', start);
            if (semi == std::string::npos) semi = liste.size();
            std::string stueck;
            for (char c : liste.substr(start, semi - start)) {
                if (c != ' ') stueck += c;
            }
            // An empty piece names no directory (not the current drive's root),
            // and "C:\DOS\" is the same directory as "C:\DOS".
            if (stueck.size() > 1 && stueck.back() == '\\') stueck.pop_back();
            if (!stueck.empty() && such_fp(stueck)) kandidat = stueck;
            start = semi + 1;
        }
    }
    return kandidat;
}

std::string suche_fp(const std::string& verzeichnis) {
    uint16_t eigen, fremd;
    datum(inst().show_installpath(), eigen);
    datum(verzeichnis, fremd);
    // A missing file counts as date 0, and on equal dates the installation directory's copy is
    // preferred.
    return int16_t(fremd) > int16_t(eigen) ? verzeichnis : "NICHT";
}

std::string mscdex_verzeichnis(char** env, bool zeigen) {
    const std::string kandidat = suche_nach_mscdex(env);
    if (zeigen) con::print("gfunden =  %s", kandidat.c_str());
    if (kandidat == "NICHT") return inst().show_installpath();
    const std::string wahl = suche_fp(kandidat);
    return wahl == "NICHT" ? std::string(inst().show_installpath()) : wahl;
}

// Returns 0 for a comment line, 1 when the line already holds the key or the switch, 2 for a call
// that lacks both. The line must come in upper case, since REM is compared that way.
int mscdexaktiv(const std::string& gross_zeile, const std::string& schluessel,
                const std::string& schalter) {
    std::string z = gross_zeile;
    while (!z.empty() && (z.back() == '\n')) z.pop_back();
    size_t a = z.find_first_not_of(' ');
    const std::string rest = a == std::string::npos ? std::string() : z.substr(a);
    const std::string erstes = rest.substr(0, rest.find(' '));
    if (rest.rfind(";", 0) == 0 || erstes == "REM" || erstes == "@REM" ||
        rest.rfind("REM", 0) == 0) {
        return 0;
    }
    // An empty switch is found in every string, so an entry without one gives 1 and nothing is
    // appended to the user's call.
    if (z.find(schluessel) != std::string::npos || z.find(schalter) != std::string::npos) {
        return 1;
    }
    return 2;
}

// Takes the first switch only: "MSCDEX.EXE /D:CD1 /M:10" gives "/D:CD1". When no blank follows,
// the length runs past the end and substr takes the rest.
std::string mscdex_schalter(const std::string& text) {
    const size_t a = text.find('/');
    if (a == std::string::npos) return "";
    return text.substr(a, text.find(' ', a) - a);
}

bool nennt_mscdex(const std::string& schluessel) {
    return schluessel.find("mscdex") != std::string::npos ||
           schluessel.find("MSCDEX") != std::string::npos;
}

bool hat_wort(const std::string& zeile, const std::string& wort) {
    if (wort.empty()) return false;
    const std::string g = gross(zeile), w = gross(wort);
    // Starting at the first blank leaves out the command itself. In "MSCDEX /D:CD1 /L:E" the first
    // word compared spans 7 to 12; it equals "/d:cd1" in upper case, whereas "/D:CD10" would not,
    // as whole words are compared.
    size_t i = g.find(' ');
    while (i != std::string::npos && i < g.size()) {
        const size_t an = g.find_first_not_of(" \r\n", i);
        if (an == std::string::npos) break;
        size_t ende = g.find_first_of(" \r\n", an);
        if (ende == std::string::npos) ende = g.size();
        if (g.compare(an, ende - an, w) == 0) return true;
        i = ende;
    }
    return false;
}

Mischung mscdex_mischen(std::vector<std::string>& zeilen, const std::string& schluessel,
                        const std::string& schalter) {
    Mischung m;
    for (size_t i = 0; i < zeilen.size(); ++i) {
        std::string& z = zeilen[i];
        const std::string g = gross(z);
        if (g.find("MSCDEX") == std::string::npos) continue;
        const int art = mscdexaktiv(g, schluessel, schalter);
        // Calls that are commented out stay as they are and do not count as a place for the
        // switch.
        if (art == 0) continue;
        if (art == 1) {
            m.vorhanden.push_back(i);
        } else {
            // The line end is taken off first and put back last, or the switch would land on a
            // line of its own.
            z = startup::without_end(z) + " " + schalter + "\n";
            m.gemischt.push_back(i);
        }
        // Tested after the append, so a switch just added counts too. A line classed as complete
        // may hold the switch only inside a longer word, and then it does not count.
        if (hat_wort(z, schalter)) m.schalter_als_wort = true;
    }
    return m;
}

std::string mischung_eintrag(const std::string& schalter) { return "MSCDEX|" + schalter; }
