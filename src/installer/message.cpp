// Copying the component files from the distribution disks into the
// installation directory, with the progress mask and the disk prompt.
#include "installer/message.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/install.h"
#include "instcore/objects.h"
#include "instcore/pfad.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "startup/uninstlog.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/input.h"
#include "tui/sprach.h"

namespace {

constexpr int BEFEHL = 132;     // command buffer, terminator included
constexpr int NAMENSFELD = 16;  // the file-name field of the mask

bool nur_ziffern(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Component digit c of a [FILES] prefix: 0 always, else the selection flag.
bool gewaehlt(const int16_t* flags, char c) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    int k = c - '0';
    return k == 0 || (flags != nullptr && flags[k] == 1);
}

// The copy command puts a file named with folders ("SUB\S.TXT") into the target
// directory under its last name part, so that is the file to check and to log.
std::string letzter_namensteil(const std::string& name) {
    size_t k = name.find_last_of("\\:");
    return k == std::string::npos ? name : name.substr(k + 1);
}

bool gleicher_inhalt(const std::string& a, const std::string& b) {
    dos::FILE* fa = dos::fopen(a.c_str(), "rb");
    if (fa == nullptr) return false;
    dos::FILE* fb = dos::fopen(b.c_str(), "rb");
    if (fb == nullptr) {
        dos::fclose(fa);
        return false;
    }
    bool gleich = true;
    // Large blocks: each file is read once, in a few calls.
    static char pa[1 << 15], pb[1 << 15];
    for (;;) {
        size_t na = dos::fread(pa, 1, sizeof pa, fa);
        size_t nb = dos::fread(pb, 1, sizeof pb, fb);
        if (na != nb || std::memcmp(pa, pb, na) != 0) {
            gleich = false;
            break;
        }
        if (na == 0) break;
    }
    dos::fclose(fa);
    dos::fclose(fb);
    return gleich;
}

// The file did not arrive: the user must know, and the installation must not
// go on to report success. The box leaves the bar and the counter in sight. A
// copy that fails is a file error (mostly a full drive) and ends as the other
// file errors and the full-drive box do, with status 0.
[[noreturn]] void kopierfehler(const char* name, const char* grund_id) {
    c_window w;
    w.win_make(2, 14, 79, 19, printvor("get04"));
    con::cursor(con::Cursor::off);
    w.win_print(printvor("fco09"));
    w.win_print(name);
    w.win_print("");
    w.win_print(printvor(grund_id));
    taste_ganz();
    dos::exit(0);
}

struct Fortschritt {
    int gesamt = 0;
    int fertig = 0;
};

// Each file's lines start at the window's first row: printed below the
// previous file's, they landed on the lower box's frame and over the
// "current file" label, so the mask no longer read right.
void datei_anfang(c_window& w) { w.win_gotoxy(1, 1); }

void fortschritt_zeigen(const Fortschritt& p, const std::string& name) {
    // 32-bit and clamped: the script on a later disk may list more than counted.
    long fertig = p.fertig < p.gesamt ? p.fertig : p.gesamt;
    long prozent = p.gesamt > 0 ? fertig * 100L / p.gesamt : 100;
    long balken = p.gesamt > 0 ? fertig * 50L / p.gesamt : 50;
    con::text_background(0);
    con::text_colour(CRED);
    con::go_to(14, 10);
    for (long i = 0; i < balken; ++i) con::put_char(0xDB);
    con::text_colour(15);
    con::text_background(CBLUE);
    con::go_to(40, 12);
    con::print("%ld %% ", prozent);
    zeige(std::string(NAMENSFELD, ' ').c_str(), 27, 18, CBLUE, CBLUE);
    zeige(name.substr(0, NAMENSFELD).c_str(), 27, 18, 15, CBLUE);
    con::go_to(38, 8);
    con::print("%d   /   %d  ", p.fertig, p.gesamt);
}

// `laufwerk_text`: the "copying to" line, looked up once for the whole run
// (the catalogue is searched line by line for every lookup).
void eine_kopie(const KopierEintrag& e, c_window& w, Fortschritt& p, int sprache, char modus,
                const std::string& laufwerk_text) {
    // The log may not be openable on this disk's drive; find out before copying.
    // It stays open for this file's entry.
    dos::FILE* log = dos::fopen(log_pfad().c_str(), "a");
    if (log == nullptr) datei_fehler(log, printvor("feh01"));  // looked up only when shown
    fexists(e.name.c_str());

    con::text_background(CBLUE);
    datei_anfang(w);
    w.win_print("");
    w.win_print(laufwerk_text.c_str());
    w.win_print(inst().show_drivename());
    w.win_print("");
    w.win_print("");
    ++p.fertig;
    fortschritt_zeigen(p, e.name);

    const std::string ziel =
        pfad_verbinden(inst().show_installpath(), letzter_namensteil(e.name).c_str());
    log_anhaengen(log, ziel + "\n");
    datei_kopieren(e.name.c_str(), inst().show_installpath(), "fco08", modus != '1', sprache,
                   modus);
}

bool files_anfang(dos::FILE* f, char* zeile) {
    return script_find(f, "[FILES]") && script_line(f, zeile) && !ohne_zeilenende(zeile).empty();
}

}  // namespace

bool eintrag_teilen(const char* zeile, KopierEintrag& e) {
    std::string z = ohne_zeilenende(zeile);
    size_t a = z.find('|');
    if (a == std::string::npos) return false;
    size_t b = z.find('|', a + 1);
    if (b == std::string::npos) return false;
    std::string disk = z.substr(a + 1, b - a - 1);
    std::string name = z.substr(b + 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!nur_ziffern(disk) || disk.size() > 4 || std::atoi(disk.c_str()) < 1) return false;
    if (name.empty() || name.find_first_of(" <>|\t") != std::string::npos) return false;
    e.auswahl = z.substr(0, a);
    e.diskette = std::atoi(disk.c_str());
    e.name = name;
    return true;
}

dos::FILE* diskette_holen(dos::FILE* skript, int diskette) {
    long pos = dos::ftell(skript);
    dos::fcloseall();
    diskettenwechsel(diskette);
    dos::fcloseall();
    skript = script_open();
    dos::fseek(skript, pos, dos::SEEK_FROM_START);
    return skript;
}

void datei_kopieren(const char* name, const char* ziel, const char* frage_id, bool fragen,
                    int sprache, char modus) {
    const std::string zielname = letzter_namensteil(name);
    const std::string zieldatei = pfad_verbinden(ziel, zielname.c_str());
    // Asked first: without a question to ask, the target is not looked up.
    if (fragen && datei_vorhanden(zieldatei)) {
        char titel[136];
        std::snprintf(titel, sizeof titel, "%s", zielname.c_str());
        std::strncat(titel, printvor(frage_id), sizeof titel - std::strlen(titel) - 1);
        char punkte[2][76];
        std::snprintf(punkte[0], sizeof punkte[0], "%-75.75s", printvor("fco06"));
        std::snprintf(punkte[1], sizeof punkte[1], "%-75.75s", printvor("fco07"));
        int wahl = install().desk_pulldown(1, 10, 76, titel, punkte[0], 2, 2, sprache, modus);
        if (wahl != 0) return;
    }
    char befehl[BEFEHL];
    int n = std::snprintf(befehl, sizeof befehl, "copy %s %s /v >NUL", name, ziel);
    if (n < 0 || n >= BEFEHL) kopierfehler(name, "fco11");
    dos::system(befehl);
    if (gleicher_inhalt(name, zieldatei)) return;
    // A command interpreter whose COPY refuses the /V switch (DOSBox's says
    // "Illegal switch", into NUL with the rest) copies nothing: the same copy
    // once more without it; only when that fails too is it the copy error.
    std::snprintf(befehl, sizeof befehl, "copy %s %s >NUL", name, ziel);
    dos::system(befehl);
    if (!gleicher_inhalt(name, zieldatei)) kopierfehler(name, "fco10");
}

int anzahl_file(int16_t* flags) {
    dos::FILE* f = script_open();
    char zeile[SCRIPT_LINE] = "";
    int summe = 0;
    if (files_anfang(f, zeile)) {
        do {
            if (std::strstr(zeile, "[CONFIG]") != nullptr) break;
            KopierEintrag e;
            if (!eintrag_teilen(zeile, e)) continue;
            for (char c : e.auswahl)
                if (gewaehlt(flags, c)) ++summe;
        } while (script_gets(zeile, f) != nullptr);
    }
    dos::fclose(f);
    return summe;
}

void maske_copy() {
    zeige("0%", 10, 10, 14, CBLUE);
    zeige("100%", 67, 10, 14, CBLUE);
    zeige(printvor("mac01"), 20, 8, 11, CBLUE);
    zeige(printvor("mac02"), 20, 12, 11, CBLUE);
    platzresvieren(22, 5, 45, 15, CBLUE);
    rahmen1(22, 5, 48, 15, CLIGHTBLUE, 0);
    zeige(printvor("mac03"), 53, 16, 14, CBLUE);
    zeige(printvor("mac04"), 53, 18, 14, CBLUE);
    zeige(printvor("mac05"), 8, 16, 14, CBLUE);
    zeige(printvor("mac06"), 8, 18, 14, CBLUE);
    zeige(std::string(50, '\xB0').c_str(), 14, 10, 3, 0);
}

int file_copy(int16_t* flags, int sprache, char modus) {
    install().header(printvor("fco01"));
    dos::FILE* skript = script_open();
    c_window w;
    w.win_make(5, 6, 75, 21, printvor("fco02"));
    platzresvieren(68, 7, 6, 7, CBLUE);
    rahmen1(68, 7, 6, 7, CLIGHTBLUE, 0);
    platzresvieren(68, 7, 6, 14, CBLUE);
    rahmen1(68, 7, 6, 14, CLIGHTBLUE, 0);
    maske_copy();
    Fortschritt p;
    p.gesamt = anzahl_file(flags);

    char zeile[SCRIPT_LINE] = "";
    if (!files_anfang(skript, zeile)) {
        dos::fclose(skript);
        return 0;
    }
    log_anhaengen("[FILE]\n");
    const std::string laufwerk_text = printvor("fco04");
    do {
        if (std::strstr(zeile, "[CONFIG]") != nullptr) break;
        KopierEintrag e;
        if (!eintrag_teilen(zeile, e)) continue;
        for (char c : e.auswahl) {
            if (!gewaehlt(flags, c)) continue;
            skript = diskette_holen(skript, e.diskette);
            eine_kopie(e, w, p, sprache, modus, laufwerk_text);
        }
    } while (script_gets(zeile, skript) != nullptr);
    dos::fclose(skript);
    return 0;
}

void diskettenwechsel(int n) {
    char marke[24];
    std::snprintf(marke, sizeof marke, "DISK%d.IDN", n);
    while (!datei_vorhanden(marke)) {
        c_window w;
        w.win_make(10, 10, 70, 13, printvor("mes03"));
        std::string zeile = printvor("mes01");
        zeile += std::to_string(n);
        zeile += printvor("mes02");
        w.win_print(zeile.c_str());
        w.win_print(printvor("mes04"));
        int c = con::get_key();
        if (c == 0) c = con::get_key();
        if (c == 27) dos::exit(1);
    }
}
