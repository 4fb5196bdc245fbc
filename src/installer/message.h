// File copying from the distribution disks, the progress mask, the disk change.
#pragma once

#include <cstdint>
#include <string>

#include "pc/api.h"

// flags[k] is 1 when component k (1..22) is selected.
int file_copy(int16_t* flags, int sprache, char modus);
int anzahl_file(int16_t* flags);
void maske_copy();
void diskettenwechsel(int n);  // returns when DISKn.IDN is present; Esc ends (status 1)

// Shared with the Windows copy step.

// One entry "selection|disk|name" of [FILES] or [WINDOWS]. False for a line that
// lacks a field, has no positive disk number, or a name the copy command could
// not take (blanks, redirection).
struct KopierEintrag {
    std::string auswahl;  // the first field as written
    int diskette = 0;
    std::string name;
};
bool eintrag_teilen(const char* zeile, KopierEintrag& e);
// Closes every stream, waits for the disk, and reopens the script where it was.
dos::FILE* diskette_holen(dos::FILE* skript, int diskette);
// Copies `name` from the current directory into `ziel`, where it arrives under
// its last name part (SUB\S.TXT as S.TXT). When that target exists
// and `fragen` is set, a menu titled its name + text of `frage_id` asks first. A copy
// that does not arrive whole ends the installer with status 0 after a message.
void datei_kopieren(const char* name, const char* ziel, const char* frage_id, bool fragen,
                    int sprache, char modus);
