// Readable names for the cases of parameterised tests, so that ctest lists
// "Keys/Question.Answers/Down_Enter" instead of a dump of the case's bytes.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

namespace vxsupport {

// The text as a test name: letters and digits stay, blanks and punctuation
// become one "_", a few signs that tell cases apart get a word (as does a blank
// at the end of a line). Never empty and
// never only digits (ctest would take that for a case index).
inline std::string case_name(const std::string& text) {
    std::string out;
    auto word = [&out](const char* w) {
        if (!out.empty() && out.back() != '_') out += '_';
        out += w;
        out += '_';
    };
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        const bool line_ends = k + 1 == text.size() || text[k + 1] == '\n' || text[k + 1] == '\r';
        if (std::isalnum(c)) {
            out += char(c);
        } else if (c == ' ' && line_ends) {
            word("Blank");  // a blank at a line's end is part of what the case tests
        } else if (c == '/') {
            word("Sl");
        } else if (c == '?') {
            word("Q");
        } else if (c == '>') {
            word("To");
        } else if (c == '<') {
            word("From");
        } else if (c == '|') {
            word("Bar");
        } else if (c == '$') {
            word("D");
        } else if (c == '+') {
            word("Plus");
        } else if (c == '*') {
            word("Star");
        } else if (c == '%') {
            word("Pct");
        } else if (c == '#') {
            word("Hash");
        } else if (c == '=') {
            word("Eq");
        } else if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "x%02X", c);
            word(hex);
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    if (out.empty()) return "Empty";
    bool digits_only = true;
    for (char c : out) digits_only = digits_only && std::isdigit(static_cast<unsigned char>(c));
    return digits_only ? "N" + out : out;
}

// Parts joined with "_", each made readable as above.
template <typename... Parts>
std::string case_name(const std::string& first, const Parts&... rest) {
    std::string out = case_name(first);
    ((out += "_" + case_name(std::string(rest))), ...);
    return out;
}

}  // namespace vxsupport
