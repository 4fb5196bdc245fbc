// Small helpers the test rigs share for DOS text files.
#pragma once

#include <string>

namespace vxsupport {

// "\n" as CR LF.
inline std::string dos_text(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

// True when every line end is CR LF and no CR stands alone.
inline bool crlf_only(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    }
    return true;
}

}  // namespace vxsupport
