// Small helpers the test rigs share for DOS text files.
#pragma once

#include <cctype>
#include <filesystem>
#include <sstream>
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

// The host path of a DOS name below `base`, each level matched without regard
// to case (a level that does not exist yet is taken as written).
inline std::filesystem::path host_path(const std::filesystem::path& base, const std::string& name) {
    auto upper = [](std::string s) {
        for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::filesystem::path at = base;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '\\')) {
        if (part.empty()) continue;
        std::filesystem::path next = at / part;
        if (std::filesystem::is_directory(at))
            for (const auto& e : std::filesystem::directory_iterator(at))
                if (upper(e.path().filename().string()) == upper(part)) next = e.path();
        at = next;
    }
    return at;
}

}  // namespace vxsupport
