// The drive table of a machine file: [drives], [free] and [seed].
#include <algorithm>
#include <cctype>
#include <map>

#include "pc/dos/dos.h"
#include "pc/dos/seed.h"
#include "pc/machine/ini.h"
#include "pc/machine/text.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

// Drive numbers count from A: as 0, so 0 and 1 are the floppy drives and everything from 2 up is
// treated as a hard drive.
constexpr int kFirstHardDrive = 2;     // C:
// Eighteen nines stay below 2^63 (about 9.2 * 10^18), so a value of this length fits a signed
// 64-bit count as well as the unsigned one it is parsed into.
constexpr size_t kMaxFreeDigits = 18;  // [free] values up to 10^18 - 1 bytes

using text::trim;

// Turns an entry's key into a drive number: "c", "C" and " C: " all give 2. Anything but one
// letter with an optional colon throws with the entry's line; `section` serves only the message.
int drive_letter(const Ini::Entry& e, const std::string& section) {
    std::string k = trim(e.key);
    if (k.size() == 2 && k[1] == ':') k.pop_back();
    if (k.size() != 1 || !std::isalpha(static_cast<unsigned char>(k[0]))) {
        throw IniError(e.line, "[" + section + "]: \"" + e.key + "\" is not a drive letter");
    }
    return std::toupper(static_cast<unsigned char>(k[0])) - 'A';
}

// Reads [free] into bytes by drive number. A missing section gives an empty map, and a drive
// listed twice keeps the later value. Whether the drives are mapped is checked by the constructor,
// once the drive table is filled.
std::map<int, uint64_t> fixed_free(const Ini& ini) {
    std::map<int, uint64_t> out;
    const Ini::Section* s = ini.section("free");
    if (!s) return out;
    for (const auto& e : s->entries) {
        int d = drive_letter(e, "free");
        std::string v = trim(e.value);
        // An empty value has to fail here, because the zero stripping below computes v.size() - 1,
        // which would wrap.
        bool digits = !v.empty();
        for (char c : v) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits) {
            throw IniError(e.line, "[free] " + std::string(1, char('A' + d)) + ": \"" + e.value +
                                       "\" is not a number of bytes");
        }
        // The drive's budget is counted signed (files deleted give room back),
        // so it must stay well inside that range.
        v.erase(0, std::min(v.find_first_not_of('0'), v.size() - 1));
        // With leading zeros gone, the length alone bounds the value: "0001024" has become "1024",
        // and "000" has become "0", since the erase leaves at least one digit.
        if (v.size() > kMaxFreeDigits) {
            throw IniError(e.line, "[free] " + std::string(1, char('A' + d)) + ": \"" + e.value +
                                       "\" is more than " + std::string(kMaxFreeDigits, '9') +
                                       " bytes");
        }
        out[d] = std::stoull(v);
    }
    return out;
}

// [seed]: the folder a hard drive's missing folder is made from, by drive (a
// disk set is never made, so its seed is not used).
std::map<int, const Ini::Entry*> seeds(const Ini& ini) {
    // The map holds pointers to the entries of `ini`, so it must not outlive them; drive_folders()
    // needs the entry's line for its errors.
    std::map<int, const Ini::Entry*> out;
    const Ini::Section* s = ini.section("seed");
    if (!s) return out;
    for (const auto& e : s->entries) {
        int d = drive_letter(e, "seed");
        const std::string letter = std::string(1, char('A' + d)) + ":";
        // drive_letter() accepts keys with and without the colon, so [drives] is searched for both
        // spellings, such as C and then C:.
        const Ini::Entry* mapped = ini.entry("drives", std::string(1, char('A' + d)));
        if (!mapped) mapped = ini.entry("drives", letter);
        if (!mapped)
            throw IniError(e.line,
                           "[seed] names drive " + letter + ", which [drives] does not map");
        if (d < kFirstHardDrive)
            throw IniError(e.line, "[seed] " + letter + ": only a hard drive (C: to Z:) is seeded");
        std::error_code ec;
        if (trim(e.value).empty() || !fs::is_directory(trim(e.value), ec))
            throw IniError(e.line,
                           "[seed] " + letter + ": folder " + trim(e.value) + " does not exist");
        out[d] = &e;
    }
    return out;
}

// Splits the value at semicolons into the drive's disks, so "a; b;" gives the folders a and b, and
// checks each one. A lone folder of a hard drive is made when missing, from `seed` if there is
// one; other missing folders are an error.
std::vector<fs::path> drive_folders(const Ini::Entry& e, int d, const Ini::Entry* seed) {
    std::string letter = std::string(1, char('A' + d)) + ":";
    std::vector<fs::path> folders;
    std::string v = e.value;
    // A trailing semicolon leaves `start` equal to the size. substr() still allows that and yields
    // an empty piece, which is dropped.
    for (size_t start = 0; start <= v.size();) {
        size_t semi = v.find(';', start);
        std::string piece = trim(v.substr(start, semi == std::string::npos ? semi : semi - start));
        if (!piece.empty()) folders.emplace_back(piece);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    if (folders.empty()) throw IniError(e.line, "drive " + letter + " names no folder");
    bool must_exist = d < kFirstHardDrive || folders.size() > 1;
    for (const auto& f : folders) {
        std::error_code ec;
        if (!fs::exists(f, ec)) {
            if (must_exist) {
                throw IniError(e.line,
                               "drive " + letter + ": folder " + f.string() + " does not exist");
            }
            // A failed seeding is reported at the [seed] line, a failed plain creation at the
            // [drives] line, so the user is sent to the entry concerned.
            if (seed != nullptr) {
                std::string why;
                if (!seed_folder(f, trim(seed->value), why))
                    throw IniError(seed->line, "drive " + letter + ": " + why);
            } else {
                fs::create_directories(f, ec);
            }
            if (ec) {
                throw IniError(e.line, "drive " + letter + ": cannot create folder " + f.string() +
                                           ": " + ec.message());
            }
        }
        if (!fs::is_directory(f, ec)) {
            throw IniError(e.line, "drive " + letter + ": " + f.string() + " is not a folder");
        }
    }
    return folders;
}

}  // namespace

// Both helper sections are parsed before any drive is added, so a malformed [free] or [seed] entry
// throws before drive_folders() creates anything on the host.
Dos::Dos(const Ini& ini, dos::FILE::Sink console) : console_(std::move(console)) {
    std::map<int, uint64_t> free = fixed_free(ini);
    const std::map<int, const Ini::Entry*> seed = seeds(ini);
    if (const Ini::Section* s = ini.section("drives")) {
        for (const auto& e : s->entries) {
            int d = drive_letter(e, "drives");
            auto f = free.find(d);
            auto from = seed.find(d);
            drives_.add(d, drive_folders(e, d, from == seed.end() ? nullptr : from->second),
                        f == free.end() ? std::nullopt : std::optional<uint64_t>(f->second));
        }
    }
    // `free` has entries only if the section exists, so section("free") is not null here. The map
    // keeps no entry lines, so the error gives the section's line.
    for (const auto& [d, bytes] : free) {
        if (!drives_.exists(d)) {
            throw IniError(ini.section("free")->line, "[free] names drive " +
                                                          std::string(1, char('A' + d)) +
                                                          ":, which [drives] does not map");
        }
    }
    // Start on C: like a PC booted from its hard disk, else on the first drive.
    int start = kFirstHardDrive;
    // With only A: and D: mapped, `start` becomes 0 and the loop ends. With no drives at all it
    // stays at C:, which set_current() then ignores.
    for (int d = 0; !drives_.exists(start) && d < Drives::kCount; ++d) {
        if (drives_.exists(d)) start = d;
    }
    drives_.set_current(start);
    // Staging files that a killed run left behind go at once from every drive's
    // root; deeper folders are swept when first used.
    for (int d = 0; d < Drives::kCount; ++d) {
        if (drives_.exists(d)) sweep(drives_.root(d));
    }
}

}  // namespace pc
