/*
 * Builds the text of changes.vx from the script's two start-up sections and writes it in one go.
 * Each section is read line by line, split into fields, filtered by the selected components and
 * turned into a placement phrase followed by the entry text. Whether a section has content is
 * decided from the script alone, so a section whose lines all fail the selection still gets its
 * heading, with the "cco02" text below it.
 */
#include "startup/record.h"

#include <vector>

#include "instcore/objects.h"
#include "instcore/state.h"
#include "startup/fehler.h"
#include "startup/lines.h"
#include "startup/skriptzeile.h"
#include "tui/sprach.h"

using namespace startup;

namespace {

// Returns a copy because the catalogue's lookups share one buffer; two lookups joined in one
// expression would otherwise overwrite each other.
std::string text(const char* id) { return printvor(id); }

std::string eintraege(int16_t* flags, const char* kopf, const char* ende) {
    std::vector<std::string> zeilen;
    abschnitt(kopf, ende, zeilen);
    std::string aus;
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        // The entry is repeated for every matching digit, not once per line: prefix "102" with
        // only component 1 selected matches 1 and 0 and is listed twice.
        for (size_t i = passende(z.praefix, flags).size(); i > 0; --i) {
            aus += text("cco08") + " " + schl_wort(zeile, 0);
            const Platz p = platz_wort(z.platz);
            const std::string a = schl_wort(zeile, 1);
            // Only "after" and "before" refer to another entry, so an anchor given with other
            // placements is not shown.
            if ((p == Platz::after || p == Platz::before) && !a.empty()) aus += " [" + a + "]";
            aus += "\n   " + inidatlesen(zeile) + "\n";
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

std::string chang_auto(int16_t* flags, bool andere_leer) {
    std::string aus = andere_leer ? leerer_teil("cco03") : "";
    return aus + "\n" + text("cco01") + "\n\n" + eintraege(flags, "[AUTOEXEC]", "[WINDOWS]");
}

void chang_fp_erzeugen(int16_t* flags) {
    const bool con = inidatei_con_auto(1) == 1;
    const bool autoexec = inidatei_con_auto(2) == 2;
    if (!con && !autoexec) return;
    std::string inhalt;
    // Each part is told whether the other section is empty. If both have lines, neither adds an
    // empty part and CONFIG.SYS simply comes first.
    if (con) inhalt += chang_con(flags, !autoexec);
    if (autoexec) inhalt += chang_auto(flags, !con);
    // One write of the whole record: it is either there complete or not changed.
    const std::string pfad = std::string(inst().show_installpath()) + "\\changes.vx";
    if (write_lines(pfad, {inhalt}) != Written::ok) startup_fehler("feh02");
}
