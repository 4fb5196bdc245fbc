// Windows: the check at start (running or installed Windows 95) and the files
// that go into the Windows directory.
#include "installer/windows.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/install.h"
#include "installer/message.h"
#include "instcore/objects.h"
#include "instcore/pfad.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/input.h"
#include "tui/sprach.h"

namespace {

// ASCII codes, compared with the low byte of what the BIOS key call returns.
constexpr int ENTER = 13, ESC = 27;

// The directories of a PATH-like string: the text after its first '=', split
// at ';' (empty pieces name no directory).
std::vector<std::string> pfadliste(const char* eintrag) {
    std::vector<std::string> dirs;
    const char* p = std::strchr(eintrag, '=');
    if (p == nullptr) return dirs;
    std::string rest(p + 1), d;
    // The added ";" closes the last piece, so it needs no handling after the loop:
    // "PATH=C:\DOS;;C:\WIN" gives C:\DOS and C:\WIN.
    for (char c : rest + ";") {
        if (c != ';') {
            d += c;
        } else if (!d.empty()) {
            dirs.push_back(d);
            d.clear();
        }
    }
    return dirs;
}

// Works in place: suchepfad and vergleiche pass the environment strings themselves, which stay in
// upper case for later users of env.
void gross_machen(char* s) {
    for (; *s; ++s) *s = char(std::toupper(static_cast<unsigned char>(*s)));
}

// Returns on Enter only. Esc leaves through abbruch_ende, and other keys are ignored.
void warnung_zeigen() {
    platzresvieren(74, 9, 4, 10, 3);
    rahmen1(74, 9, 4, 10, 11, 0);
    zeige(printvor("get04"), 5, 10, 0, 3);
    zeige(printvor("win01"), 5, 12, 14, 3);
    zeige(printvor("win02"), 5, 13, 14, 3);
    zeige(printvor("win03"), 10, 14, 15, 3);
    zeige(printvor("enh01"), 5, 17, 14, 3);
    for (;;) {
        int c = con::bios_key_wait() & 0xFF;
        if (c == ENTER) return;
        if (c == ESC) abbruch_ende();
    }
}

// [WINDOWS] entry: the whole first field is one component number.
bool windows_eintrag(const char* zeile, int16_t* flags, KopierEintrag& e) {
    if (!eintrag_teilen(zeile, e)) return false;
    // At most four digits keep atoi in range. Unlike in [FILES], where each digit is a component
    // of its own, "12" here means component 12.
    if (e.auswahl.empty() || e.auswahl.size() > 4 ||
        e.auswahl.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int k = std::atoi(e.auswahl.c_str());
    // Component 0 is copied whatever was selected. The bound of 22 comes before the array access,
    // because flags ends at index 22.
    return k == 0 || (k <= 22 && flags != nullptr && flags[k] == 1);
}

void copy_path(char* dst, size_t n, const std::string& s) {
    std::snprintf(dst, n, "%s", s.c_str());
}

}  // namespace

int win95janein() {
    // The line "no" in any case gives 1, on which vxinst_main runs the Windows check. A missing
    // header leaves buf empty and gives 0.
    char buf[SCRIPT_LINE] = "";
    script_value("[WIN95CHOICE]", buf);
    return gleich_ohne_fall(ohne_zeilenende(buf), "no") ? 1 : 0;
}

// Asks the multiplex interrupt 2Fh for a running Windows. 0 means none was found; major and minor
// are set only where the first call reports a version.
int windows(int* major, int* minor) {
    *major = 0;
    *minor = 0;
    hw::Regs r;
    r.ax = 0x1600;
    hw::interrupt(0x2F, r);
    int al = r.ax & 0xFF, ah = r.ax >> 8;
    // Neither value reports enhanced mode, so the further calls probe for the other modes.
    if (al == 0x00 || al == 0x80) {
        r = hw::Regs{};
        r.ax = 0x4680;
        hw::interrupt(0x2F, r);
        if ((r.ax & 0xFF) == 0x80) return 0;
        r = hw::Regs{};
        // Announces a Windows start to the resident programs; a non-zero CX is their refusal.
        r.ax = 0x1605;
        r.dx = 1;
        hw::interrupt(0x2F, r);
        if (r.cx != 0) return 130;
        r = hw::Regs{};
        // Takes the announced start back, so that resident programs undo what they prepared for
        // it.
        r.ax = 0x1606;
        hw::interrupt(0x2F, r);
        return 129;
    }
    if (al == 0x01 || al == 0xFF) {
        *major = 2;
        return 1;
    }
    *major = al;
    *minor = ah;
    return 130;
}

void winmeldung(int code, int major, int minor, char** env) {
    (void)minor;
    // Both checks may succeed, the running Windows and the installed one; gezeigt keeps the
    // warning from appearing twice.
    bool gezeigt = false;
    if (code == 130 && major >= 4) {
        warnung_zeigen();
        gezeigt = true;
    }
    int r = suchepfad(env);
    // A hit on the path counts only if the VER text does not name DOS.
    if (r == 1) r = vertest();
    if (r == 1 && !gezeigt) warnung_zeigen();
}

// Returns 1 when WIN.COM lies in the last directory of a path, or in one whose COMMAND
// subdirectory has files and is on a path too, as in C:\WINDOWS;C:\WINDOWS\COMMAND;C:\DOS.
int suchepfad(char** env) {
    if (env == nullptr) return 0;
    for (char** e = env; *e != nullptr; ++e) {
        gross_machen(*e);
        if (std::strstr(*e, "PATH") == nullptr) continue;
        std::vector<std::string> dirs = pfadliste(*e);
        for (size_t i = 0; i < dirs.size(); ++i) {
            const std::string& d = dirs[i];
            if (!datei_vorhanden(pfad_verbinden(d.c_str(), "win.com"))) continue;
            if (i + 1 == dirs.size()) return 1;
            std::string command = pfad_verbinden(d.c_str(), "COMMAND");
            if (datei_vorhanden(command + "\\*.*") && vergleiche(command.c_str(), env) == 1)
                return 1;
        }
    }
    return 0;
}

int vergleiche(const char* dir, char** env) {
    if (env == nullptr) return 0;
    for (char** e = env; *e != nullptr; ++e) {
        gross_machen(*e);
        if (std::strstr(*e, "PATH") == nullptr) continue;
        for (const std::string& d : pfadliste(*e))
            if (gleich_ohne_fall(d, dir)) return 1;
    }
    return 0;
}

int vertest() {
    dos::system("ver>c:\\ver.$$$");
    dos::FILE* f = dos::fopen("c:\\ver.$$$", "r");
    // Without the output file the answer stays 1, so the result of suchepfad stands.
    if (f == nullptr) return 1;
    char buf[SCRIPT_LINE];
    int ergebnis = 1;
    // Reads on past lines without "DOS", since VER puts a blank line before its text.
    while (dos::fgets(buf, SCRIPT_LINE, f) != nullptr) {
        if (std::strstr(buf, "DOS") != nullptr) {
            ergebnis = 0;
            break;
        }
    }
    dos::fclose(f);
    dos::system("del c:\\ver.$$$");
    return ergebnis;
}

// Stops at the first selected entry: one is enough for vxinst_main to ask for the Windows
// directory.
int chg_windows(int16_t* flags) {
    dos::FILE* f = script_open();
    char zeile[SCRIPT_LINE] = "";
    int ergebnis = 0;
    if (script_find(f, "[WINDOWS]") && script_line(f, zeile) && !ohne_zeilenende(zeile).empty()) {
        do {
            if (ohne_zeilenende(zeile) == "[CALLS]") break;
            KopierEintrag e;
            if (windows_eintrag(zeile, flags, e)) {
                ergebnis = 1;
                break;
            }
        } while (script_gets(zeile, f) != nullptr);
    }
    dos::fclose(f);
    return ergebnis;
}

// Returns 1 when the menu is left without a choice, and 0 once inst holds the directory. Only then
// does win_copy have its target.
int get_winpath(int sprache, char modus) {
    // The offer lives in inst for the whole run: empty at first, then what was
    // chosen last.
    char puffer[131];
    copy_path(puffer, sizeof puffer, inst().show_winpath());
    c_window w;
    w.win_make(10, 6, 70, 8, printvor("gwi01"));
    for (;;) {
        if (puffer[0] == '\0') copy_path(puffer, sizeof puffer, "C:\\WINDOWS");
        w.win_clear();
        w.win_print(puffer);
        char titel[136];
        copy_path(titel, sizeof titel, printvor("gwi06"));
        char punkte[4][40];
        for (int i = 0; i < 4; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "gwi0%d", i + 2);
            // Pads or cuts each text to exactly 39 characters, filling its row of the array; i =
            // 0..3 takes gwi02 to gwi05.
            std::snprintf(punkte[i], sizeof punkte[i], "%-39.39s", printvor(id));
        }
        int wahl = install().desk_pulldown(20, 10, 40, titel, punkte[0], 4, 4, sprache, modus);
        if (wahl < 0) return 1;
        if (wahl == 3) {
            speicherfrei();
            dos::exit(0);
        }
        // A new WINDOWS directory under the installation path holds no WIN.COM yet, so this choice
        // leaves the loop before that test.
        if (wahl == 2) {
            copy_path(puffer, sizeof puffer, pfad_verbinden(inst().show_installpath(), "WINDOWS"));
            dos::mkdir(puffer);
            break;
        }
        if (wahl == 1) {
            w.win_clear();
            w.win_print(printvor("gwi01"));
            copy_path(puffer, sizeof puffer, input(32, 7, 39));
        }
        // Reached by the offered path (choice 0) and the typed one (choice 1); both must contain
        // WIN.COM.
        if (datei_vorhanden(pfad_verbinden(puffer, "WIN.COM"))) break;
        c_window fehler;
        fehler.win_make(2, 12, 79, 14, printvor("get04"));
        con::cursor(con::Cursor::off);
        fehler.win_print(printvor("gwi07"));
        taste_ganz();
        copy_path(puffer, sizeof puffer, "C:\\WINDOWS");
        con::cursor(con::Cursor::normal);
        // The automatic mode would take the same refused offer for ever: from
        // here on the menu asks.
        modus = '2';
    }
    inst().set_winpath(puffer);
    return 0;
}

int win_copy(int16_t* flags, int sprache, char modus) {
    install().header(printvor("fco01"));
    dos::FILE* skript = script_open();
    c_window w;
    w.win_make(5, 6, 75, 19, printvor("wco01"));
    char zeile[SCRIPT_LINE] = "";
    // Without the section the step ends here, with no closing message and no key wait.
    if (!script_find(skript, "[WINDOWS]") || !script_line(skript, zeile)) {
        dos::fclose(skript);
        return 0;
    }
    int gewaehlt = 0;
    if (!ohne_zeilenende(zeile).empty()) {
        do {
            if (std::strstr(zeile, "[CALLS]") != nullptr) break;
            KopierEintrag e;
            if (!windows_eintrag(zeile, flags, e)) continue;
            ++gewaehlt;
            // diskette_holen closes every stream, so the old pointer is dead and the loop must
            // read on from the returned one.
            skript = diskette_holen(skript, e.diskette);
            w.win_clear();
            w.win_print(printvor("fco03"));
            w.win_print(e.name.c_str());
            fexists(e.name.c_str());
            w.win_print("");
            w.win_print(printvor("fco04"));
            w.win_print(inst().show_drivename());
            w.win_print("");
            w.win_print("");
            w.win_print(printvor("fco05"));
            // Passes true in both modes, whereas eine_kopie turns the question off for modus '1'.
            datei_kopieren(e.name.c_str(), inst().show_winpath(), "wco04", true, sprache, modus);
        } while (script_gets(zeile, skript) != nullptr);
    }
    dos::fclose(skript);
    w.win_clear();
    // Without a chosen Windows file the step did nothing, and says so.
    w.win_print(printvor(gewaehlt > 0 ? "wco02" : "wco05"));
    w.win_print(printvor("wco03"));
    if (modus == '2') taste_ganz();
    return 0;
}
