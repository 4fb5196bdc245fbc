/*
 * Keeps a list of disc image files and serves whole sectors from the one that is open. Every path
 * is checked before the first image goes in. A change closes the old image first, so reads fail
 * until another one is open.
 */
#include "pc/devices/disc.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace pc {

namespace fs = std::filesystem;

DiscSet::DiscSet(std::vector<std::string> paths) : paths_(std::move(paths)) {
    for (const std::string& p : paths_) {
        std::error_code ec;
        if (!fs::is_regular_file(p, ec))
            throw std::runtime_error("disc image " + p + " does not exist");
        const uintmax_t size = fs::file_size(p, ec);
        if (ec || size == 0 || size % sector_size != 0)
            throw std::runtime_error("disc image " + p +
                                     " is not an image of 2048-byte sectors (an ISO file)");
    }
    if (!paths_.empty()) insert(1);
}

bool DiscSet::insert(int n) {
    // A bad number returns before anything is closed, so the present disc stays in.
    if (n < 0 || n > count()) return false;
    file_.reset();
    sectors_ = 0;
    inserted_ = 0;
    if (n == 0) return true;
    std::FILE* f = std::fopen(paths_[size_t(n - 1)].c_str(), "rb");
    if (!f) return false;  // gone since the start: the drive stays empty
    file_.reset(f);
    std::error_code ec;
    sectors_ = uint32_t(fs::file_size(paths_[size_t(n - 1)], ec) / sector_size);
    inserted_ = n;
    return true;
}

bool DiscSet::read(uint32_t lba, uint32_t n, uint8_t* out) {
    // Subtracting after the first test cannot wrap; with 100 sectors, lba 98 allows n 2 but
    // refuses 3.
    if (!file_ || lba > sectors_ || n > sectors_ - lba) return false;
    if (std::fseek(file_.get(), long(lba) * long(sector_size), SEEK_SET) != 0) return false;
    return std::fread(out, sector_size, n, file_.get()) == n;
}

std::vector<std::string> split_disc_set(const std::string& set) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= set.size()) {
        size_t semi = set.find(';', start);
        if (semi == std::string::npos) semi = set.size();
        if (semi > start) out.push_back(set.substr(start, semi - start));
        // Steps past the separator; after the last piece start is size + 1, which ends the loop.
        start = semi + 1;
    }
    return out;
}

}  // namespace pc
