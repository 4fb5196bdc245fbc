// Free space of a drive: what DOS function 36h reports, and the budget of a
// drive whose free space the machine file fixes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pc {

// The four 16-bit fields of DOS function 36h.
struct DiskGeometry {
    uint16_t sectors_per_cluster = 0;
    uint16_t avail_clusters = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
};

// Sectors of 512 bytes; the smallest power-of-two cluster (up to 64 sectors)
// that covers `total` bytes in 65535 clusters; both counts clamped to 65535,
// so a bigger drive reports a little under 2 GB.
DiskGeometry geometry(uint64_t total_bytes, uint64_t free_bytes);

// The bytes a drive has grown since the machine started. With a fixed free
// space ([free] in the machine file) a write that would grow the drive past it
// is refused before anything is written.
class DriveSpace {
  public:
    DriveSpace(std::filesystem::path folder, std::optional<uint64_t> fixed_free);

    // Asks for `n` more bytes; false (nothing changed) when the drive is full.
    bool reserve(uint64_t n);
    // Counts bytes that changed without asking: negative for a file deleted or
    // cut, positive for a replacement that is undone.
    void adjust(int64_t delta) { growth_ += delta; }
    // Free and total bytes now: from the fixed budget, or from the host disk.
    uint64_t free_bytes() const;
    uint64_t total_bytes() const;
    void set_folder(const std::filesystem::path& folder) { folder_ = folder; }

  private:
    std::filesystem::path folder_;
    std::optional<uint64_t> fixed_free_;
    int64_t growth_ = 0;
};

}  // namespace pc
