// What CONFIG.SYS and AUTOEXEC.BAT editing share: the file names on the boot
// drive, the end-of-file rule, the backup, the work copy, removing earlier
// copies of an entry, the anchor search and the rewrite of the start-up file.
//
// A start-up file is only ever replaced as a whole by a file written to the
// end (a failed write keeps the old contents), and every write is checked: a
// failure ends the installer with a message that names the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "startup/lines.h"
#include "startup/skriptzeile.h"

namespace startup {

struct Startdatei {
    const char* datei;             // "\config.sys"
    const char* sicherung;         // "\config.vx"
    const char* arbeit;            // "\config.$$$"
    const char* lesefehler;        // cannot be opened for appending or reading
    const char* sicherungsfehler;  // the backup cannot be created
    const char* schreibfehler;     // the start-up file cannot be written (nothing changed yet)
    const char* enden_voll;        // ... after only its end got empty lines in this run
    const char* teils_voll;        // ... after some of the entries went in
};

// The run's changes start afresh: until a start-up file is rewritten, a full
// drive leaves it as it was, and its message says so.
void aenderungen_neu();

extern const Startdatei CONFIG_SYS;
extern const Startdatei AUTOEXEC_BAT;

// A name on the boot drive: "C:" + "\config.sys".
std::string boot(const char* name);

// Makes sure the file ends with an empty line: after an empty last line one
// newline is appended, otherwise two; with `immer_eine` always one.
void ende_sichern(const Startdatei& s, bool immer_eine);

// Copies the start-up file to its backup.
void sicherung_schreiben(const Startdatei& s);

// Copies the start-up file to its work copy.
void arbeitskopie(const Startdatei& s);

// Takes every line that contains the key out of the work copy (through the
// filter output "\zwischen.$$$"). An empty key removes nothing.
void alte_loeschen_in(const Startdatei& s, const std::string& schluessel);

// The number (from 1) of the first line of the work copy whose lower-case form
// contains the anchor; 0 when none does.
int anker_in(const Startdatei& s, const std::string& anker);

// Insertion positions: before line n (from 1), or these two.
constexpr int OBEN = 0;
constexpr int ENDE = -1;

// The work copy's lines with `neu` placed before line `pos`; a position one
// past the last line (or ENDE) is the end of the file.
Text einfuegen(const Text& arbeit, int pos, const Lines& neu);

// The work copy.
Text arbeit_lesen(const Startdatei& s);

// What the placement pass needs of one start-up file's editing.
struct Bearbeitung {
    const Startdatei& datei;
    // Takes the script line into cfg_bef1..3 (shown in the window); its placement field.
    std::function<std::string(const std::string& zeile)> lesen;
    std::function<void()> alte_loeschen;                  // earlier copies out of the work copy
    std::function<int(const std::string& anker)> suchen;  // line of the anchor, 0 if none
    std::function<void(int pos)> einfuegen;               // OBEN, ENDE or before line pos
};

// The position for an entry placed by `platz`; `nr` the anchor's line (0: none).
int einfuege_stelle(Platz platz, int nr);

// Every entry of the section once per selected component of its prefix: the work
// copy, earlier copies out, the entry at its place. An unknown placement changes
// nothing (its work copy is removed).
void platzieren(const Bearbeitung& b, const std::vector<std::string>& zeilen, const int16_t* flags);

// Records the key in the uninstall log (null: nothing), then replaces the
// start-up file with `neu` and deletes the work files.
void neu_schreiben(const Startdatei& s, const Text& neu, const char* schluessel);

}  // namespace startup
