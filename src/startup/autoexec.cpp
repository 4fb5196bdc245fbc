/*
 * Turns the script's [AUTOEXEC] lines into lines of AUTOEXEC.BAT. Parsing an entry fills the
 * shared buffers cfg_bef1 (key), cfg_bef2 (command) and cfg_bef3 (comment text); removal and
 * insertion take their input from there, so each entry must be parsed before either runs. Both
 * passes start with the same preparation, then one leaves the placement to platzieren while the
 * other numbers its entries and stacks them from the top of the file. An entry whose key names
 * MSCDEX is first offered to the calls already in the file and gets lines of its own only when
 * none takes it.
 */
#include "startup/autoexec.h"

#include <cctype>
#include <cstdlib>

#include "instcore/objects.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "startup/editor.h"
#include "startup/mscdex.h"
#include "startup/skriptzeile.h"
#include "startup/uninstlog.h"
#include "tui/desktop.h"
#include "tui/sprach.h"

using namespace startup;

namespace {

constexpr size_t KOMMENTAR_MAX = 123;
// One less than KOMMENTAR_MAX because the prefix is one character longer: 6 + 122 and 5 + 123 both
// make 128.
constexpr size_t KOMMENTAR_AT_MAX = 122;  // "@REM  " + text

bool vorbereiten(int unten, bool immer_eine, std::vector<std::string>& zeilen) {
    installa().header(printvor("cfg09"));
    w2().win_make(5, 8, 75, unten, printvor("sco02"));
    // The order matters: the backup is taken after the line end was added, and both happen before
    // the section is looked up, so they are done even when the pass then ends for lack of a
    // section.
    ende_sichern(AUTOEXEC_BAT, immer_eine);
    sicherung_schreiben(AUTOEXEC_BAT);
    if (!abschnitt("[AUTOEXEC]", "[WINDOWS]\n", zeilen)) return false;
    log_kopf("[AUTOEXEC]");
    return true;
}

std::string kommentar(size_t max) { return std::string(cfg_bef3).substr(0, max); }

void passen(int16_t* flags, char** env, const std::vector<std::string>& zeilen) {
    // The reader is called with 0 because platzieren wants the placement word here; it takes the
    // anchor from the script line itself.
    const Bearbeitung b{AUTOEXEC_BAT,
                        [env](const std::string& z) { return inidateilesen1(0, z, env); },
                        alte_loeschen1, suche_in_autoexec, zeile_einfuegen1};
    platzieren(b, zeilen, flags);
}

}  // namespace

std::vector<int> auswahl_trennen(const std::string& praefix) { return komponenten(praefix); }

std::string autoexec_text(const std::string& zeile, char** env, bool zeigen) {
    const Skriptzeile z = zerlegen(zeile);
    // Without a bar, find gives npos and npos + 1 wraps to 0, so the whole line is searched.
    const std::string nach_praefix = zeile.substr(zeile.find('|') + 1);
    const bool mscdex = nach_praefix.find("mscdex.exe") != std::string::npos ||
                        nach_praefix.find("MSCDEX.EXE") != std::string::npos;
    std::string aus;
    for (char c : z.text) {
        if (c != '#') {
            aus += c;
        } else {
            // The directory is looked up again for each "#", which works because such_fp accepts
            // the same newest file repeatedly.
            aus += mscdex ? mscdex_verzeichnis(env, zeigen) : inst().show_installpath();
        }
    }
    return aus;
}

namespace {
std::string parsen(int was, const std::string& zeile, char** env, bool zeigen) {
    const Skriptzeile z = zerlegen(zeile);
    puffer(cfg_bef1, z.schluessel);
    puffer(cfg_bef2, autoexec_text(zeile, env, zeigen), CFG_BEF - 2);
    puffer(cfg_bef3, z.meldung.empty() ? "" : printvor(z.meldung.c_str()), KOMMENTAR_MAX);
    w2().win_print(cfg_bef2);
    if (was == 1) return anker(z.platz);
    // A field without "=" is returned whole, since substr then runs to the end.
    return z.platz.substr(0, z.platz.find('='));
}
}  // namespace

std::string inidateilesen1(int was, const std::string& zeile, char** env) {
    return parsen(was, zeile, env, false);
}

std::string inidateilesen1_menu(const std::string& zeile, char** env) {
    return parsen(0, zeile, env, true);
}

void alte_loeschen1() { alte_loeschen_in(AUTOEXEC_BAT, cfg_bef1); }

int suche_in_autoexec(const std::string& anker) {
    // With 0 the entry still gets a place: einfuege_stelle turns it into OBEN for "before" and
    // ENDE for "after".
    return anker.empty() ? 0 : anker_in(AUTOEXEC_BAT, anker);
}

void zeile_einfuegen1(int pos) {
    Text arbeit = arbeit_lesen(AUTOEXEC_BAT);
    if (nennt_mscdex(cfg_bef1)) {
        Lines gemischt = split_lines(arbeit);
        const std::string sw = mscdex_schalter(cfg_bef2);
        const Mischung m = mscdex_mischen(gemischt, cfg_bef1, sw);
        if (m.geliefert()) {
            // The key alone names no word of the user's own call: the switch is
            // logged as well, so that the uninstaller takes out just that word.
            log_eintrag(cfg_bef1);
            if (m.schalter_als_wort) log_eintrag(mischung_eintrag(sw).c_str());
            // No key is passed because it was logged above; passing it would record it twice. The
            // log entries come before the write, so a failed write cannot leave an unrecorded
            // change.
            neu_schreiben(AUTOEXEC_BAT, join_lines(gemischt), nullptr);
            return;
        }
    }
    // In front of the first line (usually "@ECHO OFF") the lines must not echo.
    const bool oben = pos == OBEN || pos == 1;
    Lines neu;
    if (oben) {
        neu = {"@REM  " + kommentar(KOMMENTAR_AT_MAX) + "\n", std::string("@") + cfg_bef2 + "\n"};
    } else {
        neu = {"REM  " + kommentar(KOMMENTAR_MAX) + "\n", std::string(cfg_bef2) + "\n"};
    }
    neu_schreiben(AUTOEXEC_BAT, einfuegen(arbeit, pos, neu), cfg_bef1);
}

void zeile_einfuegen1_menu(int n) {
    const Lines neu = {"@REM " + kommentar(KOMMENTAR_MAX) + "\n",
                       std::string("@") + cfg_bef2 + "\n"};
    // A work copy shorter than 2n - 1 lines (earlier entries taken out by this
    // entry's key) gets the entry at its end rather than losing it.
    neu_schreiben(AUTOEXEC_BAT, einfuegen(arbeit_lesen(AUTOEXEC_BAT), 2 * n - 1, neu), cfg_bef1);
}

int chg_autoexec(int16_t* flags, char** env) {
    std::vector<std::string> zeilen;
    if (!vorbereiten(20, true, zeilen)) return 0;
    passen(flags, env, zeilen);
    return 0;
}

int chg_autoexec_menu(int16_t* flags, char** env) {
    std::vector<std::string> zeilen;
    if (!vorbereiten(22, false, zeilen)) return 0;
    int n = 0;
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        for (int k : auswahl_trennen(z.praefix)) {
            if (!gewaehlt(k, flags)) continue;
            // A fresh copy is needed for each entry: neu_schreiben deletes the work copy, and the
            // next entry must build on the file as the last one left it.
            arbeitskopie(AUTOEXEC_BAT);
            inidateilesen1_menu(zeile, env);
            alte_loeschen1();
            // The counter rises only for entries that are inserted, so unselected ones leave no
            // gap in the numbering.
            zeile_einfuegen1_menu(++n);
        }
    }
    return 0;
}
