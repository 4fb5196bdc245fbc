// Reading the uninstall log uninst.txt and the text files the uninstaller
// rewrites. Lines are read whole whatever their length, so a long key or a
// long user line is never taken as two.
#pragma once

#include <string>
#include <vector>

namespace uninst {

using Zeilen = std::vector<std::string>;

// The entries of a log section (line ends removed, empty entries skipped),
// from the line after its header to the next header line or the end of the
// file; none when the section is missing. False when the log cannot be opened.
bool abschnitt_lesen(const char* kopf, Zeilen& eintraege);

// Whole lines with their line ends (a last line may lack it).
bool zeilen_lesen(const std::string& pfad, Zeilen& zeilen);
// A file's new contents, replaced as a whole; false when it could not be
// opened or completely written (it then keeps its old contents).
bool zeilen_schreiben(const std::string& pfad, const Zeilen& zeilen);

}  // namespace uninst
