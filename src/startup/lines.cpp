/*
 * Reads and writes text files whole and walks through their lines without losing a byte. Editing
 * passes load a file with read_text, step over it with LineCursor or split it into lines, and hand
 * the new contents to the write functions. Lines keep their "\n", so joining split lines gives
 * back the same text.
 */
#include "startup/lines.h"

#include <cctype>
#include <cstring>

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
    // A last line without "\n" still counts as a line; false means that nothing was left to read.
    return !line.empty();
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
    // Buffered bytes may reach the drive only at the close, so its result counts as well as that
    // of the writes.
    if (dos::fclose(f) != 0) ok = false;
    return ok ? Written::ok : Written::failed;
}

bool read_text(const std::string& path, Text& text) {
    text.clear();
    dos::FILE* f = dos::fopen(path.c_str(), "r");
    if (!f) return false;
    constexpr size_t kBlock = 8 << 10;  // small enough for the DOS build's heap
    size_t n = 0;
    // A full block may have more behind it: 20000 bytes arrive as 8192, 8192 and 3616, while
    // exactly 8192 need a second read that returns 0. A short block means the end or an error,
    // which ferror tells apart before the close.
    do {
        const size_t have = text.size();
        text.resize(have + kBlock);
        n = dos::fread(text.data() + have, 1, kBlock, f);
        text.resize(have + n);
    } while (n == kBlock);
    const bool ok = !dos::ferror(f);
    dos::fclose(f);
    return ok;
}

Written write_text(const std::string& path, const Text& text, const char* mode) {
    dos::FILE* f = dos::fopen(path.c_str(), mode);
    if (!f) return Written::not_opened;
    bool ok = text.empty() || dos::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (dos::fclose(f) != 0) ok = false;
    return ok ? Written::ok : Written::failed;
}

// For "a\nb" the calls give "a\n", then "b", then false. The views point into the text, which must
// outlive them and stay unchanged.
bool LineCursor::next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    const void* lf = std::memchr(text_.data() + at_, '\n', text_.size() - at_);
    const size_t end = lf ? size_t(static_cast<const char*>(lf) - text_.data()) + 1 : text_.size();
    line = std::string_view(text_).substr(at_, end - at_);
    at_ = end;
    return true;
}

Lines split_lines(const Text& text) {
    Lines lines;
    LineCursor c(text);
    std::string_view l;
    while (c.next(l)) lines.emplace_back(l);
    return lines;
}

Text join_lines(const Lines& lines) {
    Text t;
    for (const auto& l : lines) t += l;
    return t;
}

// Only `line` is folded, so a capital letter in `lower` never matches. An empty `lower` matches
// every line, so callers must handle an empty anchor themselves.
bool contains_lower(std::string_view line, std::string_view lower) {
    if (lower.empty()) return true;
    if (lower.size() > line.size()) return false;
    for (size_t i = 0; i + lower.size() <= line.size(); ++i) {
        size_t k = 0;
        while (k < lower.size() &&
               char(std::tolower(static_cast<unsigned char>(line[i + k]))) == lower[k]) {
            ++k;
        }
        if (k == lower.size()) return true;
    }
    return false;
}

std::string without_end(const std::string& line) {
    if (!line.empty() && line.back() == '\n') return line.substr(0, line.size() - 1);
    return line;
}

}  // namespace startup
