// The component step and its mask, the list boxes, and the option words that
// the script appends to lines of files on drive C:.
#include "selection/features.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "instcore/objects.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "selection/liste.h"
#include "startup/lines.h"
#include "startup/uninstlog.h"
#include "tui/extio.h"
#include "tui/maskeh.h"
#include "tui/sprach.h"

namespace {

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
    kopfkasten(9);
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
    if (n == 0) return ohne_auswahl();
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
    if (antraege_leer_jn() == 0) return ohne_auswahl();
    return auswaehlen("fea0");
}

namespace {

constexpr const char* ARBEITSDATEI = "C:\\mirt.$$$";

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

// The step's failure exit: the work file only holds a copy, and the exit does
// not come back to remove it.
void fehler(dos::FILE* f, const char* id) {
    if (f) return;
    dos::fcloseall();
    dos::remove(ARBEITSDATEI);
    datei_fehler(nullptr, printvor(id));
}

void wort_anhaengen(const char* skriptzeile) {
    OptionsZeile o;
    if (!teilen(skriptzeile, o)) return;
    std::string pfad = "C:\\" + o.datei;
    std::string eintrag = ohne_zeilenende(skriptzeile) + "\n";
    const std::string key = gross(o.schluessel), wort = gross(o.wort);

    dos::FILE* ein = dos::fopen(pfad.c_str(), "r");
    fehler(ein, "feh06");
    dos::FILE* arbeit = dos::fopen(ARBEITSDATEI, "w");
    fehler(arbeit, "feh06");
    std::string zeile, eintraege;
    // Whole lines: a long line is not split, so the word never lands inside one.
    while (startup::read_line(ein, zeile)) {
        std::string g = gross(zeile);
        if (g.find(key) != std::string::npos && g.find(wort) == std::string::npos) {
            dos::fputs((ohne_zeilenende(zeile.c_str()) + " " + o.wort + "\n").c_str(), arbeit);
            eintraege += eintrag;
        } else {
            dos::fputs(zeile.c_str(), arbeit);
        }
    }
    dos::fclose(ein);
    // A work file that could not be written whole must not replace the file.
    if (dos::fclose(arbeit) != 0) fehler(nullptr, "feh06");
    // The entries are on disk before the file changes: a word the log does not
    // know would stay behind after the uninstallation.
    if (!eintraege.empty()) log_anhaengen(eintraege);

    // The work file is opened first: a failure then finds the file not yet
    // open for writing, which would replace it with nothing at the exit.
    arbeit = dos::fopen(ARBEITSDATEI, "r");
    fehler(arbeit, "feh08");
    dos::FILE* aus = dos::fopen(pfad.c_str(), "w");
    fehler(aus, "feh08");
    while (startup::read_line(arbeit, zeile)) dos::fputs(zeile.c_str(), aus);
    dos::fclose(arbeit);
    if (dos::fclose(aus) != 0) fehler(nullptr, "feh08");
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
    // The work file only holds a copy; it goes however the step ends.
    struct Arbeitsdatei {
        ~Arbeitsdatei() { dos::remove(ARBEITSDATEI); }
    } aufraeumen;
    log_anhaengen("[OPTION]\n");
    do {
        wort_anhaengen(zeile);
    } while (script_gets(zeile, skript) != nullptr && std::strstr(zeile, "[DISKFREE]") == nullptr);
    dos::fclose(skript);
    return 0;
}
