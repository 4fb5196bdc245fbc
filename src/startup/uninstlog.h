// Appending to the uninstall log uninst.txt in the installation directory: the
// one writer of every step's entries. Each append opens the log, writes and
// closes it again, so whatever was recorded is on disk however the installer ends.
#pragma once

#include <string>

#include "pc/api.h"

// The log's path: the installation directory followed by "\uninst.txt" (a root
// directory such as "D:\" keeps its one backslash).
std::string log_pfad();

// Appends the text; ends the installer with "feh01" when the log cannot be
// opened and with "fehs4" when the text cannot be written (a full drive).
void log_anhaengen(const std::string& text);
// The same into the log the caller has already opened for appending; closes it.
void log_anhaengen(dos::FILE* log, const std::string& text);

// "[CONFIG]\n", "[AUTOEXEC]\n": the header of a section, once per run.
void log_kopf(const char* kopf);
// One entry key and its line end.
void log_eintrag(const char* schluessel);
