// Finding the MSCDEX.EXE that an AUTOEXEC.BAT entry should load: the newest
// one on the search path, weighed against the installation directory's copy,
// and telling an active MSCDEX call in AUTOEXEC.BAT from a comment.
#pragma once

#include <cstdint>
#include <string>

// The directory of the newest MSCDEX.EXE on PATH (upper case), or "NICHT".
std::string suche_nach_mscdex(char** env);
// Tests one directory of the search path; true when its MSCDEX.EXE is not
// older than the newest found so far, which it then becomes.
bool such_fp(const std::string& verzeichnis);
// The candidate if its MSCDEX.EXE is strictly newer than the installation
// directory's, else "NICHT".
std::string suche_fp(const std::string& verzeichnis);
// The directory that "#" stands for in an MSCDEX line.
std::string mscdex_verzeichnis(char** env, bool zeigen);

// For an upper-cased line that names MSCDEX: 0 not an active call (a comment),
// 1 an active call that already has the entry (key or drive switch), 2 an active
// call to merge the switch into.
int mscdexaktiv(const std::string& gross, const std::string& schluessel,
                const std::string& schalter);

// The newest date seen lives for the installer run; the change step starts it.
void mscdex_datum_neu();
