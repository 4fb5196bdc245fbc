// Whole-line reading and checked writing of the text files that the start-up
// editing touches. A line is kept whole whatever its length, with its "\n"
// (the last line of a file may lack it), so a user's long line is never split,
// filtered in halves or cut by an insertion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/api.h"

namespace startup {

using Lines = std::vector<std::string>;

// Reads the next whole line (line end kept); false at the end of the file.
bool read_line(dos::FILE* f, std::string& line);

enum class Written { ok, not_opened, failed };

// Writes the lines as the new contents of the file ("w") or appends them ("a").
// A failed write or close is reported as `failed`; with "w" the file then keeps
// its old contents.
Written write_lines(const std::string& path, const Lines& lines, const char* mode = "w");

// A whole text file in one piece, with "\n" line ends as text mode reads them.
// The editing passes go through it line by line without a string per line.
using Text = std::string;

// The whole file, read in large blocks; false when it cannot be opened or a
// read fails.
bool read_text(const std::string& path, Text& text);
// Writes the text as the new contents ("w") or appends it ("a"), as write_lines.
Written write_text(const std::string& path, const Text& text, const char* mode = "w");

// The lines of a text in order, each a view into it with its line end (the
// last line may lack it).
class LineCursor {
  public:
    explicit LineCursor(const Text& text) : text_(text) {}
    bool next(std::string_view& line);

  private:
    const Text& text_;
    size_t at_ = 0;
};

Lines split_lines(const Text& text);
Text join_lines(const Lines& lines);

// Whether the lower-case form of `line` contains `lower` (compared as is).
bool contains_lower(std::string_view line, std::string_view lower);

// The line without its line end.
std::string without_end(const std::string& line);

}  // namespace startup
