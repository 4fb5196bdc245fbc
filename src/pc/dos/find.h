// Find-first / find-next: the entries of a directory that match a pattern and
// an attribute mask, with their DOS attributes, size, date and time.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class Drives;

// The 16-bit DOS date and time of a host time stamp, in local time; stamps
// before 1980 read as 1 January 1980, after 2107 as its last second.
uint16_t dos_date(std::time_t t);
uint16_t dos_time(std::time_t t);

struct DirEntry {
    std::string name;  // 8.3, upper case
    uint8_t attrib = 0;
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
};

// Attributes from the host: directories, read-only from the owner's write
// permission, archive on every file (DOS sets it on each file written).
// `p`: the host path.
std::optional<DirEntry> stat_entry(const std::string& dos_name, const std::string& p);
// The same for `name` in the folder open as `dir` (AT_FDCWD: `name` is a path).
std::optional<DirEntry> stat_entry(const std::string& dos_name, int dir, const char* name);

// Every entry of `dir` (a directory of drive `d`) that DOS lists for `pat11`
// (see dospath::pattern11) and `attrib`: normal files always, hidden, system
// and directory entries only when their bits are in the mask. In name order,
// with "." and ".." first below the root. Links leading out of the drive and
// host names that are not 8.3 names are not listed.
std::vector<DirEntry> list_matches(const Drives& drives, int d, const std::string& dir, bool root,
                                   const std::string& pat11, int attrib);

// Searches in progress, found again by the handle kept in the caller's block.
// A finished search is dropped; so is the oldest one when too many are open.
class Searches {
  public:
    int start(std::vector<DirEntry> entries);  // handle of the search; its first entry is next
    // The handle of a search whose only entry the caller hands out itself:
    // nothing is kept, findnext finds no more.
    int start_single();
    std::optional<DirEntry> next(int handle);

  private:
    struct Search {
        std::vector<DirEntry> entries;
        size_t index = 0;
    };
    static constexpr size_t kMaxOpen = 64;
    std::map<int, Search> open_;
    int last_handle_ = 0;
};

}  // namespace pc
