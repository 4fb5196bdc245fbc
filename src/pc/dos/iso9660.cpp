/*
 * Finds files and directories on an ISO 9660 disc, reading one sector at a time through read_.
 * mount() comes first, since it fills root_, where find() starts; find() calls list() for each
 * part of the path, and list() has record() decode the raw records. Nothing is cached, so each
 * lookup reads the disc again. A failed read is kept apart from a missing name throughout.
 */
#include "pc/dos/iso9660.h"

#include <cctype>
#include <cstring>

namespace pc {

namespace {
constexpr uint32_t PVD_SECTOR = 16;
constexpr uint32_t LAST_DESCRIPTOR = 16 + 64;  // descriptors beyond are not looked for
constexpr uint8_t TYPE_PRIMARY = 1, TYPE_TERMINATOR = 255;
// Primary volume descriptor fields.
constexpr size_t PVD_ID = 1, PVD_LABEL = 40, PVD_LABEL_LEN = 32, PVD_SPACE = 80, PVD_ROOT = 156,
                 PVD_COPYRIGHT = 702, PVD_ABSTRACT = 739, PVD_BIBLIO = 776, PVD_FILE_ID_LEN = 37;
// Directory record fields.
constexpr size_t DR_LENGTH = 0, DR_EXTENT = 2, DR_SIZE = 10, DR_DATE = 18, DR_FLAGS = 25,
                 DR_NAME_LEN = 32, DR_NAME = 33, DR_MIN = 34;
constexpr uint8_t FLAG_HIDDEN = 0x01, FLAG_DIRECTORY = 0x02;
constexpr uint32_t MAX_DIRECTORY = 1024 * 1024;  // a directory larger than this is no sane disc

// ISO 9660 stores these numbers twice, little-endian first, so reading four bytes at the field's
// start is enough.
uint32_t le32(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string field(const uint8_t* p, size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}
}  // namespace

bool Iso9660::mount(bool* unreadable) {
    *unreadable = false;
    mounted_ = false;
    std::vector<uint8_t> s(sector_size);
    for (uint32_t lba = PVD_SECTOR; lba < LAST_DESCRIPTOR; ++lba) {
        if (!read_(lba, 1, s.data())) {
            *unreadable = true;
            return false;
        }
        // A terminator or a sector without the signature ends the search as "no volume", with
        // unreadable left false. Other descriptor types are passed over.
        if (std::memcmp(s.data() + PVD_ID, "CD001", 5) != 0 || s[0] == TYPE_TERMINATOR)
            return false;
        if (s[0] != TYPE_PRIMARY) continue;
        label_ = field(s.data() + PVD_LABEL, PVD_LABEL_LEN);
        volume_sectors_ = le32(s.data() + PVD_SPACE);
        copyright_ = field(s.data() + PVD_COPYRIGHT, PVD_FILE_ID_LEN);
        abstract_ = field(s.data() + PVD_ABSTRACT, PVD_FILE_ID_LEN);
        biblio_ = field(s.data() + PVD_BIBLIO, PVD_FILE_ID_LEN);
        // The root's record lies inside the descriptor and has the minimum length. Its one-byte
        // name would decode as ".", so it is cleared.
        root_ = record(s.data() + PVD_ROOT, DR_MIN);
        root_.name.clear();
        root_.directory = true;
        mounted_ = true;
        return true;
    }
    return false;
}

Iso9660::Entry Iso9660::record(const uint8_t* r, size_t len) {
    Entry e;
    e.extent = le32(r + DR_EXTENT);
    e.size = le32(r + DR_SIZE);
    e.directory = (r[DR_FLAGS] & FLAG_DIRECTORY) != 0;
    e.hidden = (r[DR_FLAGS] & FLAG_HIDDEN) != 0;
    const uint8_t* d = r + DR_DATE;  // years since 1900, month, day, hour, minute, second
    const int year = d[0] + 1900;
    // The DOS year has seven bits from 1980, hence the limit of 2107. 31 December 1999 becomes 19,
    // 12 and 31, packed as 0x279F.
    if (year >= 1980 && year <= 2107 && d[1] >= 1 && d[1] <= 12 && d[2] >= 1 && d[2] <= 31) {
        e.date = uint16_t((year - 1980) << 9 | d[1] << 5 | d[2]);
        e.time = uint16_t(d[3] << 11 | d[4] << 5 | d[5] / 2);
    } else {
        e.date = uint16_t(1 << 5 | 1);  // 1 January 1980
    }
    // The name length comes from the disc, so it is held to the record's own end.
    const size_t n = std::min<size_t>(r[DR_NAME_LEN], len > DR_NAME ? len - DR_NAME : 0);
    if (n == 1 && r[DR_NAME] == 0) {
        e.name = ".";
    } else if (n == 1 && r[DR_NAME] == 1) {
        e.name = "..";
    } else {
        std::string name(reinterpret_cast<const char*>(r + DR_NAME), n);
        // The version goes first, so that "MAKEFILE.;1" becomes "MAKEFILE." and then loses its
        // dot.
        if (size_t semi = name.find(';'); semi != std::string::npos) name.resize(semi);
        if (!name.empty() && name.back() == '.') name.pop_back();  // "NAME." has no extension
        for (char& c : name) c = char(std::toupper(uint8_t(c)));
        e.name = name;
    }
    return e;
}

std::optional<std::vector<Iso9660::Entry>> Iso9660::list(const Entry& dir) {
    std::vector<Entry> out;
    const uint32_t size = std::min(dir.size, MAX_DIRECTORY);
    // Rounds up: 2049 bytes take two sectors.
    const uint32_t sectors = (size + sector_size - 1) / sector_size;
    std::vector<uint8_t> s(sector_size);
    for (uint32_t i = 0; i < sectors; ++i) {
        if (!read_(dir.extent + i, 1, s.data())) return std::nullopt;
        // Records never cross a sector end: a zero length ends the sector.
        for (size_t at = 0; at + DR_MIN <= sector_size;) {
            const size_t len = s[at + DR_LENGTH];
            // This leaves only the current sector; the outer loop goes on with the next one.
            if (len < DR_MIN || at + len > sector_size) break;
            out.push_back(record(s.data() + at, len));
            at += len;
        }
    }
    return out;
}

std::optional<Iso9660::Entry> Iso9660::find(const std::vector<std::string>& parts, bool* found,
                                            bool* parent_missing) {
    *found = false;
    *parent_missing = false;
    Entry at = root_;
    for (size_t i = 0; i < parts.size(); ++i) {
        auto entries = list(at);
        if (!entries) return std::nullopt;
        const Entry* hit = nullptr;
        for (const Entry& e : *entries)
            if (e.name == parts[i] && e.name != "." && e.name != "..") hit = &e;
        // For A\B\C, a missing B, or a B that is a file, sets parent_missing; a missing C does
        // not.
        if (!hit || (i + 1 < parts.size() && !hit->directory)) {
            *parent_missing = i + 1 < parts.size();
            return Entry{};
        }
        // Copied, because hit points into a list that ends with this round.
        at = *hit;
    }
    *found = true;
    return at;
}

}  // namespace pc
