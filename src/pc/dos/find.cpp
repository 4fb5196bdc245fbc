/*
 * Lists the directory entries that match a DOS search pattern and hands them out one at a time.
 * list_matches takes names from the folder index, reads size, date and attributes from the host
 * with stat_entry, and keeps what the attribute mask allows. Searches stores such a finished list
 * under a handle and next() steps through it, so a running search does not see later changes on
 * the host.
 */
#include "pc/dos/find.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "pc/api.h"
#include "pc/dos/dirindex.h"
#include "pc/dos/drives.h"
#include "pc/dos/paths.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

// DOS stores the year in seven bits counted from 1980, which ends at 1980 + 127.
constexpr int kFirstYear = 1980, kLastYear = 2107;
constexpr uint8_t kSpecial = dos::FA_HIDDEN | dos::FA_SYSTEM | dos::FA_DIREC;

// The local calendar time of a stamp, clamped to what DOS can store.
std::tm dos_tm(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_year + 1900 < kFirstYear) {
        tm = std::tm{};
        tm.tm_year = kFirstYear - 1900;
        tm.tm_mday = 1;
    } else if (tm.tm_year + 1900 > kLastYear) {
        tm = std::tm{};
        tm.tm_year = kLastYear - 1900;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 59;
    }
    return tm;
}

// An entry is dropped if it has a special attribute the caller did not ask for: a directory needs
// FA_DIREC in `attrib`. Read-only and archive never exclude anything.
bool wanted(const DirEntry& e, int attrib) { return (e.attrib & kSpecial & ~attrib) == 0; }

// Needs a year already clamped by dos_tm. 15 March 2000 gives 20, 3 and 15, packed as 286Fh.
uint16_t date_of(const std::tm& tm) {
    return uint16_t((tm.tm_year + 1900 - kFirstYear) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

// Seconds are kept in steps of two: 13:45:31 is packed as 6DAFh, with 15 for the seconds.
uint16_t time_of(const std::tm& tm) {
    return uint16_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

}  // namespace

uint16_t dos_date(std::time_t t) { return date_of(dos_tm(t)); }

uint16_t dos_time(std::time_t t) { return time_of(dos_tm(t)); }

std::optional<DirEntry> stat_entry(const std::string& dos_name, const std::string& p) {
    return stat_entry(dos_name, AT_FDCWD, p.c_str());
}

std::optional<DirEntry> stat_entry(const std::string& dos_name, int dir, const char* name) {
    struct stat st {};
    // Flag 0 follows links, so a link is described by its target.
    if (fstatat(dir, name, &st, 0) != 0) return std::nullopt;
    DirEntry e;
    e.name = dos_name;
    if (S_ISDIR(st.st_mode)) {
        e.attrib = dos::FA_DIREC;
    } else if (!S_ISREG(st.st_mode)) {
        return std::nullopt;  // pipes and device nodes are nothing DOS knows
    } else {
        e.attrib = dos::FA_ARCH;
        // The DOS size field has 32 bits; larger files show the highest value it holds.
        e.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
    }
    if ((st.st_mode & S_IWUSR) == 0) e.attrib |= dos::FA_RDONLY;
    const std::tm tm = dos_tm(st.st_mtime);  // one calendar conversion for both
    e.date = date_of(tm);
    e.time = time_of(tm);
    return e;
}

namespace {

// The 8.3 name a pattern without wildcards stands for ("FILE    TXT" -> "FILE.TXT").
std::string exact_name(const std::string& pat11) {
    std::string base = pat11.substr(0, 8), ext = pat11.substr(8);
    // For a field of blanks the search gives npos, and npos + 1 is 0, so the whole field is
    // erased.
    base.erase(base.find_last_not_of(' ') + 1);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace

// `pat11` is the blank-padded 11-character form, with ? as its only wildcard. `dir` is a host
// folder and `root` says that it is the drive's top.
std::vector<DirEntry> list_matches(const Drives& drives, int d, const std::string& dir, bool root,
                                   const std::string& pat11, int attrib) {
    std::vector<DirEntry> out;
    // Only a volume label is asked for: the drives have none.
    if (attrib == dos::FA_LABEL) return out;
    const std::string& folder = dir;
    DirIndex::Seen seen;
    auto take = [&](const std::string& name, const DirIndex::Entry& e) {
        // A plain entry is looked at one step from its folder when the index
        // holds the folder open; else by its path, as text.
        int at = drives.index().folder_fd(seen);
        std::string real;
        if (at < 0 || e.kind == DirIndex::Kind::link) {
            at = AT_FDCWD;
            real = folder;
            if (real.empty() || real.back() != '/') real += '/';
            real += e.host_name(name);
            if (e.kind == DirIndex::Kind::link) {
                std::error_code ec;
                fs::path target = fs::canonical(real, ec);
                // Dangling links and links out of the drive are left out of the listing without an
                // error.
                if (ec || !drives.inside(d, target)) return;
                real = target.native();
            }
        }
        auto found = stat_entry(name, at, at == AT_FDCWD ? real.c_str() : e.host_name(name).c_str());
        if (found && wanted(*found, attrib)) out.push_back(std::move(*found));
    };
    // Only the two dot entries can match a pattern that starts with a dot, so the index is not
    // asked.
    const bool dots = pat11[0] == '.';
    if (!dots && pat11.find('?') == std::string::npos) {
        // One name: looked up, not searched for.
        const std::string name = exact_name(pat11);
        if (const DirIndex::Entry* e = drives.index().find(dir, name, &seen)) take(name, *e);
    } else if (!dots) {
        const DirIndex::Names* names = drives.index().names(dir, &seen);
        if (names) {
            for (const auto& [name, e] : *names) {
                if (dospath::matches_name(pat11, name)) take(name, e);
            }
        }
    }
    if (!root && (attrib & dos::FA_DIREC)) {
        // Each is inserted at the front, so the reversed order here puts "." first and ".."
        // second.
        const char* dot_names[] = {"..", "."};
        for (const char* n : dot_names) {
            if (!dospath::matches(pat11, dospath::name11(n))) continue;
            auto e =
                stat_entry(n, std::string(n) == "." ? dir : fs::path(dir).parent_path().native());
            if (e) out.insert(out.begin(), *e);
        }
    }
    return out;
}

int Searches::start(std::vector<DirEntry> entries) {
    // A full table gives up its first search, whose handle then reads as finished.
    if (open_.size() >= kMaxOpen) open_.erase(open_.begin());
    // Handles stay positive: after the highest value they start again at 1.
    last_handle_ = last_handle_ == INT32_MAX ? 1 : last_handle_ + 1;
    open_[last_handle_] = Search{std::move(entries), 0};
    return last_handle_;
}

// Gives out a handle with no list behind it, so next() has nothing to return for it.
int Searches::start_single() {
    last_handle_ = last_handle_ == INT32_MAX ? 1 : last_handle_ + 1;
    return last_handle_;
}

// An unknown handle and a finished list look the same to the caller. The list is freed by the call
// that finds it used up, not by the one that returns its last entry.
std::optional<DirEntry> Searches::next(int handle) {
    auto it = open_.find(handle);
    if (it == open_.end()) return std::nullopt;
    if (it->second.index >= it->second.entries.size()) {
        open_.erase(it);
        return std::nullopt;
    }
    return it->second.entries[it->second.index++];
}

}  // namespace pc
