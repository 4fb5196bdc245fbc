// Reading the uninstall log uninst.txt and the text files the uninstaller
// rewrites. Lines are read whole whatever their length, so a long key or a
// long user line is never taken as two.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace uninst {

using Zeilen = std::vector<std::string>;

// The entries of a log section (line ends removed, empty entries skipped),
// from the line after its header to the next header line or the end of the
// file; none when the section is missing. False when the log cannot be opened.
bool abschnitt_lesen(const char* kopf, Zeilen& eintraege);
// The same entries one by one, each handed to `je` while the log is read.
bool abschnitt_je(const char* kopf, const std::function<void(std::string_view)>& je);

// A whole file in one piece, read in large blocks ("\n" line ends), and its
// lines one by one as views into it: the passes over the start-up files go
// through them without a string per line.
bool text_lesen(const std::string& pfad, std::string& text);
bool text_schreiben(const std::string& pfad, const std::string& text);
class Zeiger {
  public:
    explicit Zeiger(const std::string& text) : text_(text) {}
    bool naechste(std::string_view& zeile);  // with its line end

  private:
    const std::string& text_;
    size_t an_ = 0;
};

}  // namespace uninst
