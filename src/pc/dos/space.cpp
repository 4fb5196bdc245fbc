/*
 * Turns byte counts into 16-bit cluster figures and tracks a drive's free space. With a fixed
 * budget, free space is that budget less growth_, which reserve raises before a write; otherwise
 * statvfs answers.
 */
#include "pc/dos/space.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace pc {

namespace {

constexpr uint64_t kSectorBytes = 512;
constexpr uint64_t kMaxSectorsPerCluster = 64;
constexpr uint64_t kMaxClusters = 0xFFFF;

}  // namespace

DiskGeometry geometry(uint64_t total_bytes, uint64_t free_bytes) {
    uint64_t spc = 1;
    // For 104,857,600 bytes the quotient falls from 204800 to 102400 to 51200, so the loop stops
    // at 4 sectors, or 2048-byte clusters.
    while (spc < kMaxSectorsPerCluster && total_bytes / (spc * kSectorBytes) > kMaxClusters) {
        spc *= 2;
    }
    uint64_t cluster = spc * kSectorBytes;
    DiskGeometry g;
    g.sectors_per_cluster = uint16_t(spc);
    g.bytes_per_sector = uint16_t(kSectorBytes);
    g.total_clusters = uint16_t(std::min(total_bytes / cluster, kMaxClusters));
    g.avail_clusters = uint16_t(std::min(free_bytes / cluster, kMaxClusters));
    return g;
}

DriveSpace::DriveSpace(std::filesystem::path folder, std::optional<uint64_t> fixed_free)
    : folder_(std::move(folder)), fixed_free_(fixed_free) {}

bool DriveSpace::reserve(uint64_t n) {
    // Signed, because deletions can make growth_ negative: a budget of 1000 with growth -200 still
    // admits 1200 bytes.
    if (fixed_free_ && int64_t(n) > int64_t(*fixed_free_) - growth_) return false;
    growth_ += int64_t(n);
    return true;
}

uint64_t DriveSpace::free_bytes() const {
    if (fixed_free_) {
        int64_t left = int64_t(*fixed_free_) - growth_;
        // Growth booked through adjust is not checked against the budget, so a negative remainder
        // reads as 0.
        return left > 0 ? uint64_t(left) : 0;
    }
    struct statvfs s {};
    if (statvfs(folder_.c_str(), &s) != 0) return 0;
    return uint64_t(s.f_bavail) * s.f_frsize;
}

uint64_t DriveSpace::total_bytes() const {
    // A fixed budget is the drive's size as far as DOS can tell; deleting files
    // that were there before may leave more free than that.
    if (fixed_free_) return std::max(*fixed_free_, free_bytes());
    struct statvfs s {};
    if (statvfs(folder_.c_str(), &s) != 0) return 0;
    return uint64_t(s.f_blocks) * s.f_frsize;
}

}  // namespace pc
