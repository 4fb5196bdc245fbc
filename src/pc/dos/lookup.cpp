#include "pc/dos/lookup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "pc/dos/dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace fs = std::filesystem;

namespace {
// Programs and drivers live in conventional memory; anything bigger is refused
// before it is read.
constexpr std::uintmax_t max_file_bytes = 1024 * 1024;

std::optional<fs::path> existing(Machine& m, const std::string& dos_path) {
    if (dos_path.empty()) return std::nullopt;
    return m.dos().host_path(dos_path, true);
}
}  // namespace

std::string directory_part(const std::string& path) {
    const size_t sep = path.find_last_of("\\/:");
    return sep == std::string::npos ? "" : path.substr(0, sep + 1);
}

std::string name_part(const std::string& path) { return path.substr(directory_part(path).size()); }

std::string join_path(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    const char last = dir.back();
    return (last == '\\' || last == '/' || last == ':') ? dir + name : dir + "\\" + name;
}

bool is_file(Machine& m, const std::string& dos_path) {
    auto p = existing(m, dos_path);
    std::error_code ec;
    return p && fs::is_regular_file(*p, ec);
}

bool is_directory(Machine& m, const std::string& dos_path) {
    // The kind comes with the lookup; devices are no directories.
    return !dos_path.empty() && m.dos().is_directory(dos_path);
}

std::optional<std::vector<uint8_t>> read_file(Machine& m, const std::string& dos_path) {
    auto p = existing(m, dos_path);
    std::error_code ec;
    if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
    if (fs::file_size(*p, ec) > max_file_bytes || ec) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string full_path_upper(Machine& m, const std::string& dos_path) {
    const std::string full = m.dos().full_dos_path(dos_path);
    return upper(full.empty() ? dos_path : full);
}

bool same_file(Machine& m, const std::string& a, const std::string& b) {
    auto pa = existing(m, a);
    if (!pa) return false;
    auto pb = existing(m, b);
    struct stat sa {
    }, sb{};
    return pb && stat(pa->c_str(), &sa) == 0 && stat(pb->c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void copy_file_time(Machine& m, const std::string& from, const std::string& to) {
    auto pf = existing(m, from);
    auto pt = existing(m, to);
    struct stat sf {
    }, st{};
    if (!pf || !pt || stat(pf->c_str(), &sf) != 0 || stat(pt->c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        return;
    }
    const timespec times[2] = {sf.st_atim, sf.st_mtim};
    utimensat(AT_FDCWD, pt->c_str(), times, 0);
}

}  // namespace pc
