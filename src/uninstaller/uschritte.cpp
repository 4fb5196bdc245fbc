#include "uninstaller/uschritte.h"

#include <cctype>
#include <cstring>

#include "pc/api.h"
#include "tui/extio.h"
#include "uninstaller/ulog.h"

namespace uninst {

namespace {

constexpr const char* MIRT = "C:\\MIRT.$$$";
constexpr const char* DERB = "C:\\derb.$$$";
constexpr size_t FELD = 48;  // cells of the progress field

// Work already done stays done; the program ends with status 0 like every run.
[[noreturn]] void fehler(const char* text) {
    show_string(text);
    dos::fcloseall();
    dos::exit(0);
}

std::string gross(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Each pass reads its file whole before it writes: a failed read ends the
// run before anything is open for writing.
std::string lesen(const std::string& pfad, const char* text) {
    std::string t;
    if (!text_lesen(pfad, t)) fehler(text);
    return t;
}

void schreiben(const std::string& pfad, const std::string& t, const char* text) {
    if (!text_schreiben(pfad, t)) fehler(text);
}

// Whether the upper-case form of `zeile` contains `gross_wort` (upper case).
bool enthaelt_gross(std::string_view zeile, std::string_view gross_wort) {
    if (gross_wort.empty()) return true;
    for (size_t i = 0; i + gross_wort.size() <= zeile.size(); ++i) {
        size_t k = 0;
        while (k < gross_wort.size() &&
               char(std::toupper(static_cast<unsigned char>(zeile[i + k]))) == gross_wort[k]) {
            ++k;
        }
        if (k == gross_wort.size()) return true;
    }
    return false;
}

Zeilen eintraege(const char* kopf) {
    Zeilen e;
    if (!abschnitt_lesen(kopf, e)) fehler("ERROR");
    return e;
}

void antraege(const char* kopf, const char* datei) {
    const Zeilen schluessel = eintraege(kopf);
    if (schluessel.empty()) return;
    schreiben(MIRT, lesen(datei, "ERROR"), "ERROR");
    for (const auto& s : schluessel) {
        // "MSCDEX|/D:VXCD001": a switch the installer merged into a call of the
        // user's own; a key never holds "|".
        const size_t bar = s.find('|');
        if (bar == std::string::npos) {
            zei_loeschen(s);
        } else {
            schalter_loeschen(s.substr(0, bar), s.substr(bar + 1));
        }
    }
    schreiben(datei, lesen(MIRT, "ERROR"), "ERROR");
    dos::remove(MIRT);
    dos::remove("C:\\DERB.$$$");
}

bool ist_laufwerk(const std::string& t) {
    return t.size() == 2 && std::isalpha(static_cast<unsigned char>(t[0])) && t[1] == ':';
}

// Takes out of `rumpf` (a line without its end) every word after the first
// whose upper-case form `trifft` matches, each with the one blank before it;
// blanks at the end stay. False, and `rumpf` unchanged, when no word went.
template <class Trifft>
bool woerter_weg(std::string& rumpf, Trifft trifft) {
    size_t i = rumpf.find(' ');
    if (i == std::string::npos) return false;  // only a first word: the program's own
    std::string neu = rumpf.substr(0, i);
    bool weg = false;
    while (i < rumpf.size()) {
        const size_t wort_an = rumpf.find_first_not_of(' ', i);
        if (wort_an == std::string::npos) {
            neu += rumpf.substr(i);
            break;
        }
        size_t wort_ende = rumpf.find(' ', wort_an);
        if (wort_ende == std::string::npos) wort_ende = rumpf.size();
        if (trifft(gross(rumpf.substr(wort_an, wort_ende - wort_an)))) {
            neu += rumpf.substr(i, wort_an - 1 - i);
            weg = true;
        } else {
            neu += rumpf.substr(i, wort_ende - i);
        }
        i = wort_ende;
    }
    if (weg) rumpf = std::move(neu);
    return weg;
}

}  // namespace

// The field gets the name and blanks to its end in one write (the same cells
// as blanking the field first); the cursor ends behind the name as before.
void zeige_name(const std::string& name) {
    con::text_colour(15);
    const size_t n = name.size() < FELD ? name.size() : FELD;
    char feld[FELD + 1];
    std::memcpy(feld, name.data(), n);
    std::memset(feld + n, ' ', FELD - n);
    feld[FELD] = '\0';
    con::go_to(20, 17);
    show_string(feld);
    con::go_to(20 + int(n), 17);
}

void datei_loeschen() {
    std::string datei;  // one buffer for every name
    const bool gelesen = abschnitt_je("[FILE]", [&](std::string_view name) {
        datei.assign(name);
        zeige_name(datei);
        dos::remove(datei.c_str());  // a file that is not there is passed over
    });
    if (!gelesen) fehler("ERROR");
}

void zei_loeschen(const std::string& schluessel) {
    const std::string alt = lesen(MIRT, "ERROR");
    std::string behalten;
    behalten.reserve(alt.size());
    Zeiger zeiger(alt);
    for (std::string_view z; zeiger.naechste(z);) {
        if (z.find(schluessel) == std::string_view::npos) behalten += z;
    }
    schreiben(DERB, behalten, "ERROR");
    schreiben(MIRT, lesen(DERB, "ERROR"), "ERROR");
}

// A comment line, as the installer tells one from an active call: it never
// merged a switch into such a line.
static bool kommentar(const std::string& gross_zeile) {
    const size_t a = gross_zeile.find_first_not_of(' ');
    if (a == std::string::npos) return false;
    const std::string rest = gross_zeile.substr(a);
    const std::string erstes = rest.substr(0, rest.find_first_of(" \n"));
    return rest[0] == ';' || erstes == "@REM" || rest.rfind("REM", 0) == 0;
}

std::string schalter_weg(const std::string& zeile, const std::string& schluessel,
                         const std::string& schalter) {
    const std::string g = gross(zeile), w = gross(schalter);
    if (w.empty() || g.find(gross(schluessel)) == std::string::npos || kommentar(g)) return zeile;
    std::string rumpf = zeile;
    const bool ende = !rumpf.empty() && rumpf.back() == '\n';
    if (ende) rumpf.pop_back();
    if (!woerter_weg(rumpf, [&](const std::string& wort) { return wort == w; })) return zeile;
    return ende ? rumpf + "\n" : rumpf;
}

void schalter_loeschen(const std::string& schluessel, const std::string& schalter) {
    const std::string alt = lesen(MIRT, "ERROR");
    std::string neu;
    neu.reserve(alt.size());
    Zeiger zeiger(alt);
    for (std::string_view z; zeiger.naechste(z);)
        neu += schalter_weg(std::string(z), schluessel, schalter);
    schreiben(DERB, neu, "ERROR");
    schreiben(MIRT, lesen(DERB, "ERROR"), "ERROR");
}

void antraege_autoexec() { antraege("[AUTOEXEC]", "C:\\AUTOEXEC.BAT"); }
void antraege_config() { antraege("[CONFIG]", "C:\\CONFIG.SYS"); }

std::string wort_weg(const std::string& zeile, const std::string& schluessel,
                     const std::string& wort) {
    const std::string g = gross(zeile), w = gross(wort);
    if (g.find(gross(schluessel)) == std::string::npos || g.find(w) == std::string::npos) {
        return zeile;
    }
    std::string rumpf = zeile;
    if (!rumpf.empty() && rumpf.back() == '\n') rumpf.pop_back();
    const auto enthaelt = [&](const std::string& x) { return x.find(w) != std::string::npos; };
    return woerter_weg(rumpf, enthaelt) ? rumpf + "\n" : zeile;
}

void option_weg() {
    const Zeilen optionen = eintraege("[OPTION]");
    for (const auto& o : optionen) {
        const size_t a = o.find('|');
        const size_t b = a == std::string::npos ? a : o.find('|', a + 1);
        if (b == std::string::npos) continue;  // not file|key|word
        const std::string datei = "C:\\" + o.substr(0, a);
        const std::string schluessel = o.substr(a + 1, b - a - 1);
        const std::string wort = o.substr(b + 1, o.find('|', b + 1) - b - 1);
        // An empty word is contained in every word: it would strip whole lines.
        if (wort.empty()) continue;
        const std::string alt = lesen(datei, "ERORR\n");
        const std::string gross_schluessel = gross(schluessel), gross_wort = gross(wort);
        std::string neu;
        neu.reserve(alt.size());
        Zeiger zeiger(alt);
        for (std::string_view z; zeiger.naechste(z);) {
            // Only a line with both key and word is taken apart.
            if (enthaelt_gross(z, gross_schluessel) && enthaelt_gross(z, gross_wort)) {
                neu += wort_weg(std::string(z), schluessel, wort);
            } else {
                neu += z;
            }
        }
        schreiben("C:\\mirt.$$$", neu, "ERORR\n");
        schreiben(datei, lesen("C:\\mirt.$$$", "ERORR\n"), "ERORR\n");
    }
    if (!optionen.empty()) dos::remove("c:\\mirt.$$$");
}

std::vector<std::string> ver_zerlegen(const std::string& verzeichnis) {
    std::vector<std::string> teile;
    size_t start = 0;
    while (start <= verzeichnis.size()) {
        size_t bs = verzeichnis.find('\\', start);
        if (bs == std::string::npos) bs = verzeichnis.size();
        const std::string teil = verzeichnis.substr(start, bs - start);
        // The drive first; an empty level (a trailing or doubled backslash)
        // names no directory.
        if (teile.empty() || !teil.empty()) teile.push_back(teil);
        start = bs + 1;
    }
    if (teile.empty() || !ist_laufwerk(teile[0])) return {};
    for (size_t k = 1; k < teile.size(); ++k) {
        // A level that climbs or stays would name a directory the installer never made.
        if (teile[k] == "." || teile[k] == ".." || teile[k].find(':') != std::string::npos) {
            return {teile[0]};
        }
    }
    return teile;
}

void ver_weg(const std::vector<std::string>& teile) {
    if (teile.size() < 2) return;
    dos::chdir((teile[0] + "\\").c_str());
    for (size_t k = teile.size() - 1; k >= 1; --k) {
        std::string pfad = teile[0];
        for (size_t i = 1; i <= k; ++i) pfad += "\\" + teile[i];
        dos::rmdir(pfad.c_str());  // not empty or not there: left alone
    }
}

void ver_loeschen() {
    const Zeilen d = eintraege("[DIRECTORY]");
    zeige_name("uninst.txt");
    dos::remove("uninst.txt");
    zeige_name("uninst.exe");
    dos::remove("uninst.exe");
    dos::remove("changes.vx");
    if (!d.empty()) ver_weg(ver_zerlegen(d[0]));
}

void sicherungen_weg() {
    zeige_name("C:\\CONFIG.VX");
    dos::remove("C:\\CONFIG.VX");
    zeige_name("C:\\AUTOEXEC.VX");
    dos::remove("C:\\AUTOEXEC.VX");
}

void arbeitsdateien_weg() {
    // An installation that was stopped halfway may have left them; they only
    // ever hold copies.
    for (const char* name : {"C:\\CONFIG.$$$", "C:\\AUTOEXEC.$$$", "C:\\ZWISCHEN.$$$",
                             "C:\\MIRT.$$$", "C:\\VER.$$$", "C:\\D001.$$$"})
        dos::remove(name);
    const char* temp = dos::getenv("TEMP");
    if (temp && *temp) {
        std::string pfad = temp;
        if (pfad.back() != '\\') pfad += '\\';
        dos::remove((pfad + "D001.$$$").c_str());
    }
}

}  // namespace uninst
