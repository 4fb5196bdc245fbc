// Shared reading rules of the script vxinst.ini: 130-byte line buffer, headers
// compared with their line end, exact case (except [FEATURES]).
#pragma once

#include <string>

#include "pc/api.h"

constexpr int SCRIPT_LINE = 130;  // buffer size; one read takes at most 129 characters

// The attributes a distribution file may carry when it is looked for: files only,
// since a directory of the file's name is not the file.
constexpr int DATEI_ATTRIBUTE = dos::FA_RDONLY | dos::FA_HIDDEN | dos::FA_SYSTEM | dos::FA_ARCH;
// True when a file (not a directory) matches the name or pattern.
bool datei_vorhanden(const std::string& pfad);

// The line without its line end (every "\n" and "\r" at its end).
std::string ohne_zeilenende(const std::string& zeile);
// The text in upper case.
std::string gross(std::string text);

// Opens "vxinst.ini" in the current directory; on failure the file-error exit
// with "feh01".
dos::FILE* script_open();
// Reads until a line equals `header` + "\n" (exactly, or without regard to case
// when `any_case`). Returns true when found.
bool script_find(dos::FILE* f, const char* header, bool any_case = false);
// Reads the first line after the header into buf; false when the file ends.
bool script_line(dos::FILE* f, char* buf);
// The single line after a header ("" when missing); opens and closes the script.
// The value is given without its line end.
void script_value(const char* header, char* buf);

// One whole line of the script into buf (SCRIPT_LINE bytes), always ending with
// "\n": a line longer than 128 characters keeps its first 128 and the rest of it
// is skipped, so its tail is never taken for a line of its own; a last line
// without line end gets one. nullptr at the end of the file.
char* script_gets(char* buf, dos::FILE* f);
// Splits an entry at '|' into at most `max` fields of SCRIPT_LINE bytes (the line
// end removed). Returns the number of fields the entry has, so that a reader can
// pass over an entry that lacks the fields it needs.
int script_fields(const char* line, char (*fields)[SCRIPT_LINE], int max);
