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
    get_bootdrive();
    if (!datei_vorhanden(boot(CONFIG_SYS.datei))) config_erzuger();
    if (!datei_vorhanden(boot(AUTOEXEC_BAT.datei))) autoexec_erzuger();
    if (menu_in_con_suchen() == 1) {
        chg_config(flags);
        chg_autoexec(flags, env);
    }
    if (menu_in_con_suchen() == 0) {
        chang_fp_erzeugen(flags);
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
    dos::FILE* f = dos::fopen(boot(CONFIG_SYS.datei).c_str(), "r");
    if (!f) startup_fehler("feh03");
    std::string zeile;
    int ergebnis = 1;
    while (ergebnis == 1 && read_line(f, zeile)) {
        const std::string rest = without_end(zeile);
        const size_t an = rest.find_first_not_of(' ');
        std::string gross;
        for (char c : rest.substr(an == std::string::npos ? rest.size() : an))
            gross += char(std::toupper(static_cast<unsigned char>(c)));
        if (gross == "[MENU]") ergebnis = 0;
    }
    dos::fclose(f);
    return ergebnis;
}

int chg_startup(int16_t* flags) {
    return irgendeine(flags, "[CONFIG]", "[AUTOEXEC]") ||
                   irgendeine(flags, "[AUTOEXEC]", "[WINDOWS]")
               ? 1
               : 0;
}

int chg_cfg(int16_t* flags, int sprache, char** env, char modus) {
    mscdex_datum_neu();
    ScreenSave bild;
    install().header(printvor("cfg02"));
    {
        c_window fenster;
        fenster.win_make(4, 6, 76, 8, printvor("cfg01"));
        fenster.win_print(printvor("cfg03"));
        char punkte[4][BREITE];
        const char* ids[4] = {"cfg04", "cfg05", "cfg06", "cfg07"};
        for (int i = 0; i < 4; ++i) {
            std::memset(punkte[i], ' ', BREITE - 1);
            punkte[i][BREITE - 1] = '\0';
            const char* t = printvor(ids[i]);
            std::memcpy(punkte[i], t, std::min<size_t>(std::strlen(t), BREITE - 1));
        }
        for (;;) {
            const int wahl = install().desk_pulldown(24, 10, BREITE, printvor("cfg08"),
                                                     &punkte[0][0], 4, 4, sprache, modus);
            if (wahl == ZEIGEN) {
                show_new_config(flags, env);
                continue;
            }
            if (wahl == NUR_PROTOKOLL) {
                chang_fp_erzeugen(flags);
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
