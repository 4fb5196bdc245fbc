// Shared reading rules of the script vxinst.ini: 130-byte line buffer, headers
// compared with their line end, exact case (except [FEATURES]).
#pragma once

#include "pc/api.h"

constexpr int SCRIPT_LINE = 130;  // buffer size; one read takes at most 129 characters

// Opens "vxinst.ini" in the current directory; on failure the file-error exit
// with "feh01".
dos::FILE* script_open();
// Reads until a line equals `header` + "\n" (exactly, or without regard to case
// when `any_case`). Returns true when found.
bool script_find(dos::FILE* f, const char* header, bool any_case = false);
// Reads the first line after the header into buf; false when the file ends.
bool script_line(dos::FILE* f, char* buf);
// The single line after a header ("" when missing); opens and closes the script.
void script_value(const char* header, char* buf);
