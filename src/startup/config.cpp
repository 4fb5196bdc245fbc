#include "startup/config.h"

#include "instcore/objects.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "startup/editor.h"
#include "startup/skriptzeile.h"
#include "startup/uninstlog.h"
#include "tui/desktop.h"
#include "tui/sprach.h"

using namespace startup;

namespace {

constexpr size_t KOMMENTAR_MAX = 123;  // "REM  " + text stays a whole line of 128

// What the editing of one start-up file does once per run before its entries:
// the window, the line end at the end of the file, the backup, the section.
bool vorbereiten(int unten, std::vector<std::string>& zeilen) {
    w2().win_make(5, 8, 75, unten, printvor("cfg12"));
    ende_sichern(CONFIG_SYS, false);
    sicherung_schreiben(CONFIG_SYS);
    if (!abschnitt("[CONFIG]", "[AUTOEXEC]", zeilen)) return false;
    log_kopf("[CONFIG]");
    return true;
}

Lines eintrag_zeilen() {
    return {std::string("REM  ") + cfg_bef3 + "\n", std::string(cfg_bef2) + "\n"};
}

}  // namespace

std::vector<int> auswahl_trennen1(const std::string& praefix) { return komponenten(praefix); }

std::string inidateilesen2(int was, const std::string& zeile) {
    const Skriptzeile z = zerlegen(zeile);
    puffer(cfg_bef1, z.schluessel);
    puffer(cfg_bef2, raute_ersetzen(z.text, inst().show_installpath()), CFG_BEF - 2);
    // An empty ID would match the first message of the catalogue.
    puffer(cfg_bef3, z.meldung.empty() ? "" : printvor(z.meldung.c_str()), KOMMENTAR_MAX);
    w2().win_print(cfg_bef2);
    if (was == 1) return anker(z.platz);
    return z.platz.substr(0, z.platz.find('='));
}

std::string inidateilesen2_menu(const std::string& zeile) { return inidateilesen2(0, zeile); }

void alte_loeschen() { alte_loeschen_in(CONFIG_SYS, cfg_bef1); }

int suche_in_config(const std::string& anker) {
    // A placement without anchor finds nothing and takes its fallback place.
    return anker.empty() ? 0 : anker_in(CONFIG_SYS, anker);
}

void zeile_einfuegen(int pos) {
    neu_schreiben(CONFIG_SYS, einfuegen(arbeit_lesen(CONFIG_SYS), pos, eintrag_zeilen()), cfg_bef1);
}

void zeile_einfuegen_menu(bool erster) {
    Text neu = arbeit_lesen(CONFIG_SYS);
    if (!neu.empty() && neu.back() != '\n') neu += '\n';
    if (erster) neu += "[COMMON]\n";
    for (auto& z : eintrag_zeilen()) neu += z;
    neu_schreiben(CONFIG_SYS, neu, cfg_bef1);
}

int chg_config(int16_t* flags) {
    std::vector<std::string> zeilen;
    if (!vorbereiten(20, zeilen)) return 0;
    const Bearbeitung b{CONFIG_SYS, [](const std::string& z) { return inidateilesen2(0, z); },
                        alte_loeschen, suche_in_config, zeile_einfuegen};
    platzieren(b, zeilen, flags);
    return 0;
}

int chg_config_menu(int16_t* flags) {
    std::vector<std::string> zeilen;
    if (!vorbereiten(22, zeilen)) return 0;
    bool erster = true;
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        for (int n : auswahl_trennen1(z.praefix)) {
            if (!gewaehlt(n, flags)) continue;
            arbeitskopie(CONFIG_SYS);
            inidateilesen2_menu(zeile);
            alte_loeschen();
            zeile_einfuegen_menu(erster);
            erster = false;
        }
    }
    return 0;
}
