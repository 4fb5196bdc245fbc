// The undo steps of the uninstaller, each working from its section of the
// uninstall log in the current directory.
#pragma once

#include <string>
#include <vector>

namespace uninst {

// Shows a name in the progress field.
void zeige_name(const std::string& name);

void datei_loeschen();     // [FILE]: the copied files
void antraege_autoexec();  // [AUTOEXEC]: lines of C:\AUTOEXEC.BAT
void antraege_config();    // [CONFIG]: lines of C:\CONFIG.SYS
void option_weg();         // [OPTION]: option words in files on C:
void ver_loeschen();       // [DIRECTORY]: log, program, change record, directories
void sicherungen_weg();    // C:\CONFIG.VX, C:\AUTOEXEC.VX
// The installer's fixed-name work files on C: and in %TEMP%, if any are left.
void arbeitsdateien_weg();

// Every line of the working copy C:\MIRT.$$$ that contains the key is taken out.
void zei_loeschen(const std::string& schluessel);
// Takes the word `schalter` (compared without regard to case, never the first
// word) out of every line of C:\MIRT.$$$ that contains the key.
void schalter_loeschen(const std::string& schluessel, const std::string& schalter);
std::string schalter_weg(const std::string& zeile, const std::string& schluessel,
                         const std::string& schalter);
// An option line with the word taken out of every word after the first
// (returned unchanged when no word holds it).
std::string wort_weg(const std::string& zeile, const std::string& schluessel,
                     const std::string& wort);
// The drive and the directory levels of an installation directory; only the
// drive (or nothing) when the entry is not a plain path on one drive.
std::vector<std::string> ver_zerlegen(const std::string& verzeichnis);
void ver_weg(const std::vector<std::string>& teile);

}  // namespace uninst
