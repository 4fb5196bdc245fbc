// The component step and its mask, the list boxes, and the option words that
// the script appends to lines of files on drive C:.
#include "selection/features.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "installer/globals.h"
#include "installer/install.h"
#include "installer/script.h"
#include "pc/api.h"
#include "selection/liste.h"
#include "tui/extio.h"
#include "tui/maskeh.h"
#include "tui/sprach.h"

namespace {

Marks keine_auswahl() {
    Marks m;
    for (auto& v : m.v) v = -1;
    return m;
}

std::string ohne_zeilenende(const char* s) {
    std::string t(s);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

bool gleich_ohne_fall(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Lines up to [LOAD] (or the end of the script), at most a full list.
int komponenten_zaehlen(dos::FILE* f) {
    int n = 0;
    char buf[SCRIPT_LINE];
    while (n < LISTE_MAX && script_gets(buf, f) != nullptr) {
        if (gleich_ohne_fall(ohne_zeilenende(buf), "[LOAD]")) break;
        ++n;
    }
    return n;
}

}  // namespace

void hinter_maske() {
    Hinter_Grund_Muster();
    platzresvieren(74, 4, 4, 1, 3);
    rahmen1(74, 4, 4, 1, 11, 0);
    schatten1(74, 4, 4, 1, 9);
    headermenuf(9, 1);
    endheaderf(1, 25);
}

void fenstzeige(int anzahl) {
    int h = anzahl + 2 > 10 ? 12 : anzahl + 2;
    platzresvieren(74, h, 4, 6, CBLUE);
    rahmen1(74, h, 4, 6, CLIGHTBLUE, 0);
    schatten1(74, h, 4, 6, 9);
    platzresvieren(74, 4, 4, 18, CBLUE);
    rahmen1(74, 4, 4, 18, CLIGHTBLUE, 0);
    schatten1(74, 4, 4, 18, 9);
}

int antraege_leer_jn() {
    dos::FILE* f = script_open();
    char buf[SCRIPT_LINE] = "";
    bool da = script_find(f, "[FEATURES]", true) && script_line(f, buf);
    dos::fclose(f);
    return da && !ohne_zeilenende(buf).empty() ? 1 : 0;
}

Marks auswaehlen(const char* praefix) {
    dos::FILE* f = script_open();
    int n = script_find(f, "[FEATURES]", true) ? komponenten_zaehlen(f) : 0;
    dos::fclose(f);
    // "[FEATURES]" right before "[LOAD]" offers nothing: no list to wait on.
    if (n == 0) return keine_auswahl();
    hinter_maske();
    char eintraege[LISTE_MAX][80];
    for (int k = 1; k <= n; ++k) {
        char id[32];
        std::snprintf(id, sizeof id, "%.20s%d", praefix, k);
        std::snprintf(eintraege[k - 1], 80, "%s", printvor(id));
    }
    fenstzeige(n);
    con::text_background(CBLUE);
    con::text_colour(14);
    return inhalt_fenster(eintraege, n, 1, "fea");
}

Marks features() {
    if (antraege_leer_jn() == 0) return keine_auswahl();
    return auswaehlen("fea0");
}

namespace {

constexpr const char* ARBEITSDATEI = "C:\\mirt.$$$";

std::string gross(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A whole line of a target file, its line end kept; long lines are not split,
// so the word never lands in the middle of one.
bool ganze_zeile(dos::FILE* f, std::string& zeile) {
    zeile.clear();
    char buf[SCRIPT_LINE];
    while (dos::fgets(buf, SCRIPT_LINE, f) != nullptr) {
        zeile += buf;
        if (!zeile.empty() && zeile.back() == '\n') return true;
    }
    return !zeile.empty();
}

struct OptionsZeile {
    std::string datei, schluessel, wort;
};

// file|key|word; a line that lacks a field, or whose word holds a blank, is
// not one the uninstaller could undo, so it is left alone.
bool teilen(const char* zeile, OptionsZeile& o) {
    std::string z = ohne_zeilenende(zeile);
    size_t a = z.find('|');
    if (a == std::string::npos) return false;
    size_t b = z.find('|', a + 1);
    if (b == std::string::npos) return false;
    o.datei = z.substr(0, a);
    o.schluessel = z.substr(a + 1, b - a - 1);
    o.wort = z.substr(b + 1);
    while (!o.wort.empty() && o.wort.back() == ' ') o.wort.pop_back();
    return !o.datei.empty() && !o.schluessel.empty() && !o.wort.empty() &&
           o.wort.find(' ') == std::string::npos;
}

void wort_anhaengen(const char* skriptzeile, dos::FILE* log) {
    OptionsZeile o;
    if (!teilen(skriptzeile, o)) return;
    std::string pfad = "C:\\" + o.datei;
    std::string eintrag = ohne_zeilenende(skriptzeile) + "\n";
    const std::string key = gross(o.schluessel), wort = gross(o.wort);

    dos::FILE* ein = dos::fopen(pfad.c_str(), "r");
    datei_fehler(ein, printvor("feh06"));
    dos::FILE* arbeit = dos::fopen(ARBEITSDATEI, "w");
    datei_fehler(arbeit, printvor("feh06"));
    std::string zeile;
    while (ganze_zeile(ein, zeile)) {
        std::string g = gross(zeile);
        if (g.find(key) != std::string::npos && g.find(wort) == std::string::npos) {
            dos::fputs((ohne_zeilenende(zeile.c_str()) + " " + o.wort + "\n").c_str(), arbeit);
            dos::fputs(eintrag.c_str(), log);
        } else {
            dos::fputs(zeile.c_str(), arbeit);
        }
    }
    dos::fclose(ein);
    // A work file that could not be written whole must not replace the file.
    if (dos::fclose(arbeit) != 0) datei_fehler(nullptr, printvor("feh06"));

    dos::FILE* aus = dos::fopen(pfad.c_str(), "w");
    datei_fehler(aus, printvor("feh08"));
    arbeit = dos::fopen(ARBEITSDATEI, "r");
    datei_fehler(arbeit, printvor("feh08"));
    while (ganze_zeile(arbeit, zeile)) dos::fputs(zeile.c_str(), aus);
    dos::fclose(arbeit);
    if (dos::fclose(aus) != 0) datei_fehler(nullptr, printvor("feh08"));
}

}  // namespace

int option() {
    dos::FILE* skript = script_open();
    char zeile[SCRIPT_LINE] = "";
    // [DISKFREE] right after the header is no option line either.
    if (!script_find(skript, "[OPTION]") || !script_line(skript, zeile) ||
        ohne_zeilenende(zeile).empty() || std::strstr(zeile, "[DISKFREE]") != nullptr) {
        dos::fclose(skript);
        return 0;
    }
    std::string logname = std::string(inst().show_installpath()) + "\\uninst.txt";
    dos::FILE* log = dos::fopen(logname.c_str(), "a");
    datei_fehler(log, printvor("feh01"));
    dos::fputs("[OPTION]\n", log);
    do {
        wort_anhaengen(zeile, log);
    } while (script_gets(zeile, skript) != nullptr && std::strstr(zeile, "[DISKFREE]") == nullptr);
    dos::fclose(log);
    dos::remove(ARBEITSDATEI);
    dos::fclose(skript);
    return 0;
}
