/*
 * Runs the menu step that changes the start-up files, only records the changes, previews them or
 * ends the installer. The preview returns to the menu, while applying and recording leave the loop
 * and restore the screen. Applying first makes sure that both files exist, then looks for a [MENU]
 * line in CONFIG.SYS to choose between placing entries at their anchors and the variants for a
 * start-up menu. The selection flags and the environment are passed through to the editing passes.
 */
#include "startup/change.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "instcore/objects.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "startup/autoexec.h"
#include "startup/config.h"
#include "startup/editor.h"
#include "startup/fehler.h"
#include "startup/mscdex.h"
#include "startup/preview.h"
#include "startup/record.h"
#include "startup/skriptzeile.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/sprach.h"

using namespace startup;

namespace {

constexpr int BREITE = 30;  // item width of the step's menu

enum Wahl { ANWENDEN = 0, NUR_PROTOKOLL = 1, ABBRECHEN = 2, ZEIGEN = 3 };

// One entry with a selected component is enough, so the search stops at the first; lines that are
// not entries are passed over.
bool irgendeine(int16_t* flags, const char* kopf, const char* ende) {
    std::vector<std::string> zeilen;
    abschnitt(kopf, ende, zeilen);
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (z.eintrag && !passende(z.praefix, flags).empty()) return true;
    }
    return false;
}

void erzeugen(const char* name) {
    if (write_lines(boot(name), {"           "}) != Written::ok) startup_fehler("feh08");
}

void anwenden(int16_t* flags, char** env) {
    aenderungen_neu();
    // The drive must be set before the first call of boot, which builds each path from it. The
    // missing files are created next because menu_in_con_suchen ends the installer when it cannot
    // read CONFIG.SYS.
    get_bootdrive();
    if (!datei_vorhanden(boot(CONFIG_SYS.datei))) config_erzuger();
    if (!datei_vorhanden(boot(AUTOEXEC_BAT.datei))) autoexec_erzuger();
    if (menu_in_con_suchen() == 1) {
        chg_config(flags);
        chg_autoexec(flags, env);
    }
    if (menu_in_con_suchen() == 0) {
        chang_fp_erzeugen(flags, env, false);
        chg_config_menu(flags);
        chg_autoexec_menu(flags, env);
    }
}

}  // namespace

int get_bootdrive() {
    inst().set_bootdrive("C:");
    return 0;
}

void config_erzuger() { erzeugen(CONFIG_SYS.datei); }
void autoexec_erzuger() { erzeugen(AUTOEXEC_BAT.datei); }

int menu_in_con_suchen() {
    Text text;
    if (!read_text(boot(CONFIG_SYS.datei), text)) startup_fehler("feh03");
    constexpr std::string_view MENU = "[MENU]";
    LineCursor zeilen(text);
    for (std::string_view z; zeilen.next(z);) {
        // The last line may lack its line end, so it is removed only where present.
        if (!z.empty() && z.back() == '\n') z.remove_suffix(1);
        const size_t an = z.find_first_not_of(' ');
        // A line of blanks has no first other character; it is then emptied whole and fails the
        // length test.
        z.remove_prefix(an == std::string_view::npos ? z.size() : an);
        // Equal length makes this a whole-line comparison: "  [Menu]" matches after its blanks are
        // dropped, "[MENU], x" does not.
        if (z.size() != MENU.size()) continue;
        bool gleich = true;
        for (size_t i = 0; i < z.size() && gleich; ++i)
            gleich = std::toupper(static_cast<unsigned char>(z[i])) == MENU[i];
        if (gleich) return 0;
    }
    return 1;
}

int chg_startup(int16_t* flags) {
    return irgendeine(flags, "[CONFIG]", "[AUTOEXEC]") ||
                   irgendeine(flags, "[AUTOEXEC]", "[WINDOWS]")
               ? 1
               : 0;
}

int chg_cfg(int16_t* flags, int sprache, char** env, char modus) {
    // Forgets the newest date of an earlier run of this step, so that the directory search starts
    // afresh.
    mscdex_datum_neu();
    ScreenSave bild;
    install().header(printvor("cfg02"));
    {
        // The inner block ends the window's lifetime before the saved screen is restored.
        c_window fenster;
        fenster.win_make(4, 6, 76, 8, printvor("cfg01"));
        fenster.win_print(printvor("cfg03"));
        // The menu gets one address for all items, so they must lie one after another in rows of
        // BREITE bytes.
        char punkte[4][BREITE];
        const char* ids[4] = {"cfg04", "cfg05", "cfg06", "cfg07"};
        for (int i = 0; i < 4; ++i) {
            std::memset(punkte[i], ' ', BREITE - 1);
            punkte[i][BREITE - 1] = '\0';
            const char* t = printvor(ids[i]);
            // Copying over blanks pads a short text and cuts a long one: 10 characters keep 19
            // blanks behind them, 40 are cut to 29, and the final null stays in place.
            std::memcpy(punkte[i], t, std::min<size_t>(std::strlen(t), BREITE - 1));
        }
        for (;;) {
            // A result that matches none of the four choices shows the menu again.
            const int wahl = install().desk_pulldown(24, 10, BREITE, printvor("cfg08"),
                                                     &punkte[0][0], 4, 4, sprache, modus);
            if (wahl == ZEIGEN) {
                show_new_config(flags, env);
                continue;
            }
            if (wahl == NUR_PROTOKOLL) {
                chang_fp_erzeugen(flags, env);
                break;
            }
            if (wahl == ABBRECHEN) {
                speicherfrei();
                dos::exit(0);
            }
            if (wahl == ANWENDEN) {
                anwenden(flags, env);
                break;
            }
        }
    }
    bild.restore();
    return 0;
}
