#include "pc/dos/lookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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

// The separator stays with the directory part, so name_part can cut by its length and "C:X" keeps
// its missing root when "C:" and "X" are joined again.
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
    if (p) return fs::is_regular_file(*p, ec);
    // A file of a CD-ROM's letter has no host path: the disc's directory says.
    auto r = m.dos().lookup(dos_path, true);
    return r && r->cd && r->exists && !r->directory;
}

bool is_directory(Machine& m, const std::string& dos_path) {
    // The kind comes with the lookup; devices are no directories.
    return !dos_path.empty() && m.dos().is_directory(dos_path);
}

namespace {

// A file with no host path of its own (on a CD-ROM's letter, its bytes
// through the driver): read through DOS's own stream.
std::optional<std::vector<uint8_t>> read_through_dos(Machine& m, const std::string& dos_path) {
    auto r = m.dos().lookup(dos_path, true);
    if (!r || !r->cd || !r->exists || r->directory) return std::nullopt;
    dos::FILE* f = m.dos().open(*r, "rb", nullptr);
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t block[16384];
    for (size_t n; (n = f->read(block, 1, sizeof block)) > 0;) {
        bytes.insert(bytes.end(), block, block + n);
        if (bytes.size() > max_file_bytes) break;
    }
    m.dos().close(f);
    if (bytes.size() > max_file_bytes) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> read_file(Machine& m, const std::string& dos_path) {
    auto p = existing(m, dos_path);
    if (!p) return read_through_dos(m, dos_path);
    // One descriptor: its size, then the bytes in as few reads as the host needs.
    const int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<uint8_t>> out;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uintmax_t(st.st_size) <= max_file_bytes) {
        std::vector<uint8_t> bytes(size_t(st.st_size));
        size_t got = 0;
        bool ok = true;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);  // cut meanwhile: what is there now
        if (ok) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

std::string full_path_upper(Machine& m, const std::string& dos_path) {
    const std::string full = m.dos().full_dos_path(dos_path);
    return upper(full.empty() ? dos_path : full);
}

// Device and inode numbers decide, not spelling, so two different paths to one host file, hard
// links included, count as the same.
bool same_file(Machine& m, const std::string& a, const std::string& b) {
    auto pa = existing(m, a);
    if (!pa) return false;
    auto pb = existing(m, b);
    struct stat sa {
    }, sb{};
    return pb && stat(pa->c_str(), &sa) == 0 && stat(pb->c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace pc
