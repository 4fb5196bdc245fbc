// The files of a CD as DOS sees them: an ISO 9660 volume (primary volume
// descriptor, directory records, 8.3 names without their ";1") read through
// a sector source, that is the CD-ROM driver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class Iso9660 {
  public:
    static constexpr uint32_t sector_size = 2048;
    // Reads n sectors from lba into out; false when the source failed (its
    // own error is kept by the caller).
    using ReadSectors = std::function<bool(uint32_t lba, uint32_t n, uint8_t* out)>;

    struct Entry {
        std::string name;  // "README.TXT", "." and ".." below the root
        bool directory = false;
        bool hidden = false;
        uint32_t extent = 0, size = 0;
        uint16_t date = 0, time = 0;  // DOS format
    };

    explicit Iso9660(ReadSectors read) : read_(std::move(read)) {}

    // Reads the primary volume descriptor; false when the disc holds none
    // (or the read failed: `unreadable` then says so).
    bool mount(bool* unreadable);
    bool mounted() const { return mounted_; }
    void forget() { mounted_ = false; }

    const std::string& label() const { return label_; }  // blanks trimmed
    uint32_t volume_sectors() const { return volume_sectors_; }
    // The copyright, abstract and bibliographic file names (37 characters each).
    const std::string& copyright_file() const { return copyright_; }
    const std::string& abstract_file() const { return abstract_; }
    const std::string& bibliographic_file() const { return biblio_; }

    const Entry& root() const { return root_; }
    // The entries of a directory in disc order; nullopt when a read failed.
    std::optional<std::vector<Entry>> list(const Entry& dir);
    // The entry at `parts` from the root (names upper case); `found` false
    // when a name on the way is missing; nullopt when a read failed.
    std::optional<Entry> find(const std::vector<std::string>& parts, bool* found,
                              bool* parent_missing);

  private:
    static Entry record(const uint8_t* r, size_t len);
    ReadSectors read_;
    bool mounted_ = false;
    std::string label_, copyright_, abstract_, biblio_;
    uint32_t volume_sectors_ = 0;
    Entry root_;
};

}  // namespace pc
