#include "startup/preview.h"

#include <string>
#include <vector>

#include "instcore/objects.h"
#include "pc/api.h"
#include "startup/autoexec.h"
#include "startup/record.h"
#include "startup/skriptzeile.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/input.h"
#include "tui/sprach.h"

using namespace startup;

namespace {

// Comment and entry of every applying line; sco01 when there is none.
template <typename Text>
void zeigen(c_window& w, int16_t* flags, const char* kopf, const char* ende, Text eintrag) {
    std::vector<std::string> zeilen;
    abschnitt(kopf, ende, zeilen);
    bool gezeigt = false;
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        for (size_t i = passende(z.praefix, flags).size(); i > 0; --i) {
            const std::string kommentar = z.meldung.empty() ? "" : printvor(z.meldung.c_str());
            w.win_print(("REM " + kommentar).c_str());
            w.win_print(eintrag(zeile).c_str());
            gezeigt = true;
        }
    }
    if (!gezeigt) w.win_print(printvor("sco01"));
}

}  // namespace

void show_new_config(int16_t* flags, char** env) {
    // The whole screen comes back afterwards, header included: the preview
    // leaves no trace on the step's screen.
    ScreenSave bild;
    install().header(printvor("sco03"));
    {
        c_window oben, unten;
        oben.win_make(3, 5, 78, 12, printvor("cfg12"));
        unten.win_make(3, 14, 78, 21, printvor("sco02"));
        zeigen(oben, flags, "[CONFIG]", "[AUTOEXEC]", inidatlesen);
        zeigen(unten, flags, "[AUTOEXEC]", "[WINDOWS]",
               [env](const std::string& zeile) { return autoexec_text(zeile, env, false); });
        taste_ganz();
    }
    bild.restore();
}
