#include "startup/record.h"

#include <vector>

#include "instcore/objects.h"
#include "instcore/state.h"
#include "startup/autoexec.h"
#include "startup/fehler.h"
#include "startup/lines.h"
#include "startup/mscdex.h"
#include "startup/skriptzeile.h"
#include "tui/sprach.h"

using namespace startup;

namespace {

// Returns a copy because the catalogue's lookups share one buffer; two lookups joined in one
// expression would otherwise overwrite each other.
std::string text(const char* id) { return printvor(id); }

std::string platz_text(const std::string& zeile, const Skriptzeile& z) {
    std::string aus = text("cco08") + " " + schl_wort(zeile, 0);
    const Platz p = platz_wort(z.platz);
    const std::string a = schl_wort(zeile, 1);
    if ((p == Platz::after || p == Platz::before) && !a.empty()) aus += " [" + a + "]";
    return aus;
}

std::string eintraege(int16_t* flags, const char* kopf, const char* ende) {
    std::vector<std::string> zeilen;
    abschnitt(kopf, ende, zeilen);
    std::string aus;
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        for (size_t i = passende(z.praefix, flags).size(); i > 0; --i)
            aus += platz_text(zeile, z) + "\n   " + inidatlesen(zeile) + "\n";
    }
    return aus.empty() ? text("cco02") : aus;
}

// AUTOEXEC.BAT's entries as its editing would make them: "#" of an MSCDEX line
// is the MSCDEX found, and an entry for MSCDEX goes into an active call as its
// switch. The editing is followed on a copy of the file's lines, so that an
// entry merged into a call that an earlier entry inserts is told as such.
std::string autoexec_eintraege(int16_t* flags, char** env, bool mischen) {
    std::vector<std::string> zeilen;
    abschnitt("[AUTOEXEC]", "[WINDOWS]", zeilen);
    Text datei;
    Lines bild;
    if (mischen && read_text("C:\\AUTOEXEC.BAT", datei)) bild = split_lines(datei);
    std::string aus;
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        for (size_t i = passende(z.praefix, flags).size(); i > 0; --i) {
            const std::string eintrag = autoexec_text(zeile, env, false);
            // An entry with no known placement is never written, nor merged.
            const bool folgen = mischen && platz_wort(z.platz) != Platz::other;
            if (folgen && !z.schluessel.empty()) {
                std::erase_if(bild, [&](const std::string& l) {
                    return l.find(z.schluessel) != std::string::npos;
                });
            }
            if (folgen && nennt_mscdex(z.schluessel)) {
                const std::string sw = mscdex_schalter(eintrag);
                const Lines vorher = bild;
                const Mischung m = mscdex_mischen(bild, z.schluessel, sw);
                for (size_t n : m.gemischt)
                    aus += text("cco09") + " " + sw + "\n   " + without_end(vorher[n]) + "\n";
                for (size_t n : m.vorhanden)
                    aus += text("cco10") + "\n   " + without_end(vorher[n]) + "\n";
                if (m.geliefert()) continue;
            }
            aus += platz_text(zeile, z) + "\n   " + eintrag + "\n";
            if (folgen) bild.push_back(eintrag + "\n");
        }
    }
    return aus.empty() ? text("cco02") : aus;
}

std::string leerer_teil(const char* kopf) {
    return "\n" + text(kopf) + "\n\n" + text("cco02") + "\n";
}

}  // namespace

int inidatei_con_auto(int welche) {
    std::vector<std::string> zeilen;
    if (welche == 1) return abschnitt("[CONFIG]", "[AUTOEXEC]", zeilen) ? 1 : 0;
    if (welche == 2) return abschnitt("[AUTOEXEC]", "[WINDOWS]", zeilen) ? 2 : 0;
    return 0;
}

std::string inidatlesen(const std::string& zeile) {
    return raute_ersetzen(zerlegen(zeile).text, inst().show_installpath());
}

// The anchor is returned whatever the placement keyword is; eintraege decides whether it is used.
std::string schl_wort(const std::string& zeile, int was) {
    const Skriptzeile z = zerlegen(zeile);
    if (was == 1) return anker(z.platz);
    switch (platz_wort(z.platz)) {
        case Platz::last:
            return text("cco04");
        case Platz::first:
            return text("cco05");
        case Platz::after:
            return text("cco06");
        case Platz::before:
            return text("cco07");
        default:
            return "";
    }
}

// The empty AUTOEXEC part goes in front of the CONFIG part, and chang_auto does the reverse, so a
// record with one filled section ends with that section.
std::string chang_con(int16_t* flags, bool andere_leer) {
    std::string aus = andere_leer ? leerer_teil("cco01") : "";
    return aus + "\n" + text("cco03") + "\n\n" + eintraege(flags, "[CONFIG]", "[AUTOEXEC]");
}

std::string chang_auto(int16_t* flags, bool andere_leer, char** env, bool mischen) {
    std::string aus = andere_leer ? leerer_teil("cco03") : "";
    return aus + "\n" + text("cco01") + "\n\n" + autoexec_eintraege(flags, env, mischen);
}

void chang_fp_erzeugen(int16_t* flags, char** env, bool mischen) {
    const bool con = inidatei_con_auto(1) == 1;
    const bool autoexec = inidatei_con_auto(2) == 2;
    if (!con && !autoexec) return;
    std::string inhalt;
    if (con) inhalt += chang_con(flags, !autoexec);
    if (autoexec) inhalt += chang_auto(flags, !con, env, mischen);
    // One write of the whole record: it is either there complete or not changed.
    const std::string pfad = std::string(inst().show_installpath()) + "\\changes.vx";
    if (write_lines(pfad, {inhalt}) != Written::ok) startup_fehler("feh02");
}
