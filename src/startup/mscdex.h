// Finding the MSCDEX.EXE that an AUTOEXEC.BAT entry should load: the newest
// one on the search path, weighed against the installation directory's copy,
// and telling an active MSCDEX call in AUTOEXEC.BAT from a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// MSCDEX's drive switch in an entry text: from its first "/" to the next blank.
std::string mscdex_schalter(const std::string& text);
// Whether an entry key names MSCDEX ("mscdex" or "MSCDEX"), so that the entry
// is merged into an active call.
bool nennt_mscdex(const std::string& schluessel);

// The merge of one entry into the active MSCDEX calls of AUTOEXEC.BAT's lines
// (line ends kept): calls that lack the entry get one blank and the switch.
struct Mischung {
    std::vector<size_t> gemischt;   // lines that got the switch
    std::vector<size_t> vorhanden;  // active calls that already have the entry
    bool geliefert() const { return !gemischt.empty() || !vorhanden.empty(); }
    // After the merge an active call has the switch as a word of its own: the
    // uninstaller takes exactly that word out again.
    bool schalter_als_wort = false;
};
Mischung mscdex_mischen(std::vector<std::string>& zeilen, const std::string& schluessel,
                        const std::string& schalter);
// Whether a line has `wort` as one of its blank-separated words after the
// first, without regard to case.
bool hat_wort(const std::string& zeile, const std::string& wort);

// The uninstall log's [AUTOEXEC] entry for a merged switch, "MSCDEX|/D:VXCD001":
// a key cannot hold "|", so the entry names no line as a key would.
std::string mischung_eintrag(const std::string& schalter);

// The newest date seen lives for the installer run; the change step starts it.
void mscdex_datum_neu();
