// Whole-line reading and checked writing of the text files that the start-up
// editing touches. A line is kept whole whatever its length, with its "\n"
// (the last line of a file may lack it), so a user's long line is never split,
// filtered in halves or cut by an insertion.
#pragma once

#include <string>
#include <vector>

#include "pc/api.h"

namespace startup {

using Lines = std::vector<std::string>;

// Reads the next whole line (line end kept); false at the end of the file.
bool read_line(dos::FILE* f, std::string& line);

// Reads every line of a file; false when it cannot be opened or a read fails.
bool read_lines(const std::string& path, Lines& lines);

enum class Written { ok, not_opened, failed };

// Writes the lines as the new contents of the file ("w") or appends them ("a").
// A failed write or close is reported as `failed`; with "w" the file then keeps
// its old contents.
Written write_lines(const std::string& path, const Lines& lines, const char* mode = "w");

// True when the line holds nothing but its line end.
bool empty_line(const std::string& line);

// The line without its line end.
std::string without_end(const std::string& line);

}  // namespace startup
