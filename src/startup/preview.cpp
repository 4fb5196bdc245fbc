#include "startup/preview.h"

#include <algorithm>
#include <cstdio>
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

constexpr uint16_t kEsc = 0x011B, kPgUp = 0x4900, kUp = 0x4800;

// One of the preview's two windows: where it stands and the rows it shows.
struct Fenster {
    int left, top, right, bottom;
    std::string titel;  // a copy: the catalogue's lookups share one buffer
    std::vector<std::string> zeilen;  // already cut to the window's width

    int breite() const { return right - left - 1; }
    int hoehe() const { return bottom - top - 1; }
    int seiten() const {
        return std::max(1, int((zeilen.size() + size_t(hoehe()) - 1) / size_t(hoehe())));
    }
};

// A line longer than the window goes on in the rows below it, so that nothing
// of what would be inserted is hidden behind the frame.
void umbrechen(const std::string& text, int breite, std::vector<std::string>& zeilen) {
    if (text.empty()) zeilen.push_back("");
    for (size_t i = 0; i < text.size(); i += size_t(breite))
        zeilen.push_back(text.substr(i, size_t(breite)));
}

// Comment and entry of every applying line; sco01 when there is none.
template <typename Text>
void sammeln(Fenster& f, int16_t* flags, const char* kopf, const char* ende, Text eintrag) {
    std::vector<std::string> zeilen;
    abschnitt(kopf, ende, zeilen);
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        for (size_t i = passende(z.praefix, flags).size(); i > 0; --i) {
            const std::string kommentar = z.meldung.empty() ? "" : printvor(z.meldung.c_str());
            umbrechen("REM " + kommentar, f.breite(), f.zeilen);
            umbrechen(eintrag(zeile), f.breite(), f.zeilen);
        }
    }
    if (f.zeilen.empty()) umbrechen(printvor("sco01"), f.breite(), f.zeilen);
}

// Page `seite` of the window (its last page once the other window has more),
// with "page/pages" on the top frame when the preview has more than one page.
void seite_zeigen(c_window& w, const Fenster& f, int seite, bool nummern) {
    const int s = std::min(seite, f.seiten() - 1);
    w.win_clear();
    const size_t von = size_t(s) * size_t(f.hoehe());
    for (size_t i = von; i < f.zeilen.size() && i < von + size_t(f.hoehe()); ++i)
        w.win_print(f.zeilen[i].c_str());
    if (!nummern) return;
    char nummer[32];
    std::snprintf(nummer, sizeof nummer, " %d/%d ", s + 1, f.seiten());
    zeige(nummer, f.right - 1 - int(std::string(nummer).size()), f.top, 14, CBLUE);
}

void fenster_machen(c_window& w, const Fenster& f) {
    w.win_make(f.left, f.top, f.right, f.bottom, f.titel.c_str());
}

}  // namespace

void show_new_config(int16_t* flags, char** env) {
    // The whole screen comes back afterwards, header included: the preview
    // leaves no trace on the step's screen.
    ScreenSave bild;
    install().header(printvor("sco03"));
    {
        Fenster oben{3, 5, 78, 12, printvor("cfg12"), {}};
        sammeln(oben, flags, "[CONFIG]", "[AUTOEXEC]", inidatlesen);
        Fenster unten{3, 14, 78, 21, printvor("sco02"), {}};
        sammeln(unten, flags, "[AUTOEXEC]", "[WINDOWS]",
                [env](const std::string& zeile) { return autoexec_text(zeile, env, false); });

        c_window w_oben, w_unten;
        fenster_machen(w_oben, oben);
        fenster_machen(w_unten, unten);
        // More lines than the windows hold are shown page by page: every key
        // but Esc and PgUp shows the next page, and after the last one ends the
        // preview, so that a user who just presses keys sees every line.
        const int seiten = std::max(oben.seiten(), unten.seiten());
        if (seiten > 1) {
            std::string hinweis = std::string(" ") + printvor("sco04") + " ";
            hinweis.resize(std::min(hinweis.size(), size_t(unten.breite())));
            zeige(hinweis.c_str(), unten.left + (unten.breite() + 2 - int(hinweis.size())) / 2,
                  unten.bottom, 14, CBLUE);
        }
        for (int seite = 0;;) {
            seite_zeigen(w_oben, oben, seite, seiten > 1);
            seite_zeigen(w_unten, unten, seite, seiten > 1);
            const uint16_t taste = con::bios_key_wait();
            if (taste == kEsc) break;
            if (taste == kPgUp || taste == kUp) {
                seite = std::max(0, seite - 1);
                continue;
            }
            if (++seite == seiten) break;
        }
    }
    bild.restore();
}
