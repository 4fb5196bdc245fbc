// The discs of the CD-ROM drive: a set of ISO 9660 images (2048-byte
// sectors), one of them in the drive or none. The set is fixed by the machine
// file or --disc; the user changes the disc in the drive (disc:N, the terminal's
// disc key).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pc {

class DiscSet {
  public:
    static constexpr uint32_t sector_size = 2048;

    // Opens nothing yet; throws std::runtime_error naming a file that does
    // not exist or is no image of whole 2048-byte sectors.
    explicit DiscSet(std::vector<std::string> paths);
    DiscSet() = default;

    int count() const { return int(paths_.size()); }
    int inserted() const { return inserted_; }  // 1-based; 0: no disc
    // Disc n of the set into the drive (0 takes it out); false for no such disc.
    bool insert(int n);
    bool present() const { return file_ != nullptr; }
    uint32_t sectors() const { return sectors_; }
    // Sectors lba..lba+n-1 into `out`; false past the end or on a host read error.
    bool read(uint32_t lba, uint32_t n, uint8_t* out);

  private:
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::vector<std::string> paths_;
    int inserted_ = 0;
    std::unique_ptr<std::FILE, Close> file_;
    uint32_t sectors_ = 0;
};

// "FILE;FILE2" as a list; empty pieces are dropped.
std::vector<std::string> split_disc_set(const std::string& set);

}  // namespace pc
