#include "startup/editor.h"

#include <cctype>

#include "instcore/objects.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "startup/fehler.h"
#include "startup/uninstlog.h"

namespace startup {

const Startdatei CONFIG_SYS = {"\\config.sys", "\\config.vx", "\\config.$$$", "feh03",
                               "feh08",        "fehs1",       "fehs5",        "fehs6"};
const Startdatei AUTOEXEC_BAT = {"\\autoexec.bat", "\\autoexec.vx", "\\autoexec.$$$", "feh06",
                                 "feh07",          "fehs2",         "fehs7",          "fehs8"};

namespace {

// How far this run has changed each start-up file: the full-drive message
// tells the user which of these states the file was left in.
enum class Stand { wie_vorher, enden, eintraege };
Stand config_stand = Stand::wie_vorher, autoexec_stand = Stand::wie_vorher;

Stand& stand(const Startdatei& s) { return &s == &CONFIG_SYS ? config_stand : autoexec_stand; }

const char* voll_meldung(const Startdatei& s) {
    switch (stand(s)) {
        case Stand::enden:
            return s.enden_voll;
        case Stand::eintraege:
            return s.teils_voll;
        default:
            return s.schreibfehler;
    }
}

constexpr const char* ZWISCHEN = "\\zwischen.$$$";

// Writes a whole file; `oeffnen` names the message when it cannot be created,
// `voll` the one when the drive takes no more. The old contents stay then.
void schreiben(const std::string& pfad, const Text& text, const char* oeffnen,
               const char* voll = "fehs3") {
    switch (write_text(pfad, text)) {
        case Written::ok:
            return;
        case Written::not_opened:
            startup_fehler(oeffnen);
        case Written::failed:
            startup_fehler(voll);
    }
}

// Each pass reads its file whole before it writes anything: a read that
// fails ends the installer before a file is open for writing.
Text lesen(const std::string& pfad, const char* fehler) {
    Text text;
    if (!read_text(pfad, text)) startup_fehler(fehler);
    return text;
}

}  // namespace

std::string boot(const char* name) { return std::string(inst().show_bootdrive()) + name; }

void ende_sichern(const Startdatei& s, bool immer_eine) {
    const std::string pfad = boot(s.datei);
    dos::FILE* f = dos::fopen(pfad.c_str(), "a+");  // creates a missing file
    if (!f) startup_fehler(s.lesefehler);
    dos::fclose(f);
    Text text = lesen(pfad, s.lesefehler);
    // The file is written anew rather than appended to: text behind a Ctrl-Z
    // end mark is invisible to every later read, so an append there would
    // leave the file without the line end that the insertions rely on.
    const bool leer_am_ende = text == "\n" || (text.size() >= 2 && text.ends_with("\n\n"));
    const bool eine = immer_eine || leer_am_ende;
    text += eine ? "\n" : "\n\n";
    schreiben(pfad, text, s.lesefehler, voll_meldung(s));
    if (stand(s) == Stand::wie_vorher) stand(s) = Stand::enden;
}

void aenderungen_neu() { config_stand = autoexec_stand = Stand::wie_vorher; }

void sicherung_schreiben(const Startdatei& s) {
    schreiben(boot(s.sicherung), lesen(boot(s.datei), s.lesefehler), s.sicherungsfehler);
}

void arbeitskopie(const Startdatei& s) {
    schreiben(boot(s.arbeit), lesen(boot(s.datei), s.lesefehler), "feh08");
}

void alte_loeschen_in(const Startdatei& s, const std::string& schluessel) {
    if (schluessel.empty()) return;
    const Text arbeit = arbeit_lesen(s);
    Text behalten;
    behalten.reserve(arbeit.size());
    LineCursor c(arbeit);
    for (std::string_view z; c.next(z);) {
        if (z.find(schluessel) == std::string_view::npos) behalten += z;
    }
    schreiben(boot(ZWISCHEN), behalten, "feh08");
    schreiben(boot(s.arbeit), lesen(boot(ZWISCHEN), "feh08"), "feh08");
}

int anker_in(const Startdatei& s, const std::string& anker) {
    int nr = 0;
    const Text arbeit = arbeit_lesen(s);
    LineCursor c(arbeit);
    for (std::string_view z; c.next(z);) {
        ++nr;
        if (contains_lower(z, anker)) return nr;
    }
    return 0;
}

Text einfuegen(const Text& arbeit, int pos, const Lines& neu) {
    // The byte where line `pos` starts; the end for ENDE or a line past the last.
    size_t an = arbeit.size();
    if (pos != ENDE) {
        LineCursor c(arbeit);
        std::string_view z;
        size_t vor = pos <= 1 ? 0 : size_t(pos - 1), gelesen = 0;
        an = 0;
        while (gelesen < vor && c.next(z)) {
            an += z.size();
            ++gelesen;
        }
    }
    Text aus;
    size_t dazu = 1;
    for (const auto& z : neu) dazu += z.size();
    aus.reserve(arbeit.size() + dazu);
    aus.append(arbeit, 0, an);
    // Only a last line can lack its line end; it is ended before anything follows.
    if (!aus.empty() && aus.back() != '\n') aus += '\n';
    for (const auto& z : neu) aus += z;
    aus.append(arbeit, an, std::string::npos);
    return aus;
}

Text arbeit_lesen(const Startdatei& s) { return lesen(boot(s.arbeit), "feh08"); }

void neu_schreiben(const Startdatei& s, const Text& neu, const char* schluessel) {
    dos::remove(boot(ZWISCHEN).c_str());
    // Recorded before the file changes, so an uninstall finds every line that
    // may have been written. It comes before the open: a failure exit must
    // never find the start-up file open for writing.
    if (schluessel) log_eintrag(schluessel);
    schreiben(boot(s.datei), neu, "feh08", voll_meldung(s));
    stand(s) = Stand::eintraege;
    dos::remove(boot(s.arbeit).c_str());
}

int einfuege_stelle(Platz platz, int nr) {
    switch (platz) {
        case Platz::before:
            return nr ? nr : OBEN;
        case Platz::after:
            return nr ? nr + 1 : ENDE;
        case Platz::first:
            return OBEN;
        default:
            return ENDE;
    }
}

void platzieren(const Bearbeitung& b, const std::vector<std::string>& zeilen,
                const int16_t* flags) {
    for (const auto& zeile : zeilen) {
        const Skriptzeile z = zerlegen(zeile);
        if (!z.eintrag) continue;
        for (int n : komponenten(z.praefix)) {
            if (!gewaehlt(n, flags)) continue;
            arbeitskopie(b.datei);
            const Platz platz = platz_wort(b.lesen(zeile));
            if (platz == Platz::other) {
                dos::remove(boot(b.datei.arbeit).c_str());
                continue;
            }
            b.alte_loeschen();
            int nr = 0;
            if (platz == Platz::before || platz == Platz::after) nr = b.suchen(anker(z.platz));
            b.einfuegen(einfuege_stelle(platz, nr));
        }
    }
}

}  // namespace startup
