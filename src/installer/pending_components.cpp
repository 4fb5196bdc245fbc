// Placeholders for steps whose modules have not landed yet, so that the main
// sequence runs end to end meanwhile. The owner deletes this file when its
// modules define the functions; none of it may remain in a release.
#include <cstdint>

#include "hardware/tnach.h"
#include "installer/ende.h"
#include "installer/message.h"
#include "installer/windows.h"
#include "pc/api.h"
#include "selection/features.h"
#include "startup/change.h"

namespace {
[[noreturn]] void pending(const char* what) {
    dos::printf("\nstep not built yet: %s\n", what);
    dos::exit(99);
}
}  // namespace

// --- components issue (selection, copying, Windows, completion) ---
Marks inhalt_fenster(char (*)[80], int, int, const char*) { pending("inhalt_fenster"); }
Marks features() {  // until it lands: no components offered
    Marks m;
    for (auto& v : m.v) v = -1;
    return m;
}
void hinter_maske() { pending("hinter_maske"); }
void fenstzeige(int) { pending("fenstzeige"); }
int option() { return 0; }
int file_copy(int16_t*, int, char) { return 0; }
void diskettenwechsel(int) {}
int win95janein() { return 0; }  // until it lands: no Windows check
int windows(int*, int*) { pending("windows"); }
void winmeldung(int, int, int, char**) { pending("winmeldung"); }
int chg_windows(int16_t*) { return 0; }  // until it lands: no Windows files
int get_winpath(int, char) { pending("get_winpath"); }
int win_copy(int16_t*, int, char) { return 0; }
int call_extern_progs(int, int16_t*, char**) { return 0; }
int installation_ende(int) { pending("installation_ende"); }

