#include "startup/lines.h"

namespace startup {

// One whole line, line end included, read byte by byte: a NUL byte in a user's
// file is kept as it is instead of cutting the rest of the line away.
bool read_line(dos::FILE* f, std::string& line) {
    line.clear();
    int c;
    while ((c = dos::fgetc(f)) != dos::END) {
        line += char(c);
        if (c == '\n') return true;
    }
    return !line.empty();
}

bool read_lines(const std::string& path, Lines& lines) {
    lines.clear();
    dos::FILE* f = dos::fopen(path.c_str(), "r");
    if (!f) return false;
    std::string line;
    while (read_line(f, line)) lines.push_back(line);
    bool ok = !dos::ferror(f);
    dos::fclose(f);
    return ok;
}

Written write_lines(const std::string& path, const Lines& lines, const char* mode) {
    dos::FILE* f = dos::fopen(path.c_str(), mode);
    if (!f) return Written::not_opened;
    bool ok = true;
    for (const auto& l : lines) {
        if (dos::fwrite(l.data(), 1, l.size(), f) != l.size()) {
            ok = false;
            break;
        }
    }
    if (dos::fclose(f) != 0) ok = false;
    return ok ? Written::ok : Written::failed;
}

bool empty_line(const std::string& line) { return line == "\n"; }

std::string without_end(const std::string& line) {
    if (!line.empty() && line.back() == '\n') return line.substr(0, line.size() - 1);
    return line;
}

}  // namespace startup
