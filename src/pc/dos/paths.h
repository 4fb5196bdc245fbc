// DOS names and paths as text: drive prefix, separators, 8.3 names, wildcard
// patterns and device names. Nothing here touches the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::dospath {

// A DOS path taken apart: the drive (0 = A:, -1 when none given), whether it
// starts at the root, and the components between separators ('\' or '/').
struct Split {
    int drive = -1;
    bool absolute = false;
    std::vector<std::string> parts;  // as written; empty components dropped
};
// nullopt for a path DOS refuses outright: an empty path, a bad drive prefix,
// a ':' anywhere but after the drive letter.
std::optional<Split> split(const std::string& path);

std::string upper(std::string s);  // ASCII letters only, like DOS

// The 8.3 form of a name as DOS stores it: upper case, the name cut to 8 and the
// extension to 3 characters, a trailing dot dropped. nullopt for a name DOS
// refuses: empty name part, a second dot, a blank, wildcards or other characters
// that are not allowed in a file name.
std::optional<std::string> name83(const std::string& name);
// The same into `out` (false, `out` undefined, when refused): no string made
// per name when `out` already has room.
bool name83_into(std::string_view name, std::string* out);

// Takes a path apart in one pass, without building the parts: `drive` and
// `absolute` as in Split, then `part` for each component. False for a path
// DOS refuses (see split); the parts before the fault may have been walked.
template <class Part>
bool each_part(const std::string& path, int* drive, bool* absolute, Part part);

// Whether a host entry's name can be seen from DOS: a valid 8.3 name as it
// stands (in any case), so that no other host name maps onto it.
bool visible(const std::string& host_name);

// The 11-character form (8 + 3, blank padded) that DOS compares when it
// matches a pattern; "*" fills the rest of its field with '?'. "." and ".."
// keep their dots in the name field. nullopt for a pattern with bad characters.
std::optional<std::string> pattern11(const std::string& pattern);
std::string name11(const std::string& dos_name);  // of a valid 8.3 name, "." or ".."
bool matches(const std::string& pat11, const std::string& nam11);  // '?' matches anything
bool has_wildcards(const std::string& s);

// DOS devices answer in every directory and with any extension ("NUL.TXT",
// "SUB\PRN.DAT"); no host file can take their names.
// `driver`: a character device of a loaded driver (the chain; see Drives).
enum class Device {
    none,
    nul,
    con,
    aux,
    prn,
    com1,
    com2,
    com3,
    com4,
    lpt1,
    lpt2,
    lpt3,
    clock,
    driver
};
Device device(std::string_view name);  // of one component; "NUL:" counts too
// The printer port (0 = LPT1) a device writes to, or -1.
int printer_port(Device d);

}  // namespace pc::dospath

namespace pc::dospath {

// The DOS name of a host entry's name when DOS can see it (see visible):
// upper-cased into `dos`, without a string built on the way for the others.
bool dos_name_of(const char* host_name, std::string* dos);

// Whether the 8.3 name `dos_name` matches `pat11` (see pattern11), without
// building its 11-character form.
bool matches_name(const std::string& pat11, const std::string& dos_name);

}  // namespace pc::dospath

namespace pc::dospath {

template <class Part>
bool each_part(const std::string& path, int* drive, bool* absolute, Part part) {
    if (path.empty()) return false;
    *drive = -1;
    *absolute = false;
    size_t i = 0;
    if (path.size() >= 2 && path[1] == ':') {
        char d = path[0];
        if (d >= 'a' && d <= 'z') d = char(d - 'a' + 'A');
        if (d < 'A' || d > 'Z') return false;
        *drive = d - 'A';
        i = 2;
    }
    // A device may be written with a colon ("NUL:"); any other colon is an error.
    size_t end = path.size();
    if (end > i && path[end - 1] == ':') --end;
    if (i < end && (path[i] == '\\' || path[i] == '/')) *absolute = true;
    std::string_view last;
    for (size_t k = i; k < end;) {
        size_t stop = k;
        while (stop < end && path[stop] != '\\' && path[stop] != '/') {
            if (path[stop] == ':') return false;
            ++stop;
        }
        if (stop > k) {
            last = std::string_view(path).substr(k, stop - k);
            part(last);
        }
        k = stop + 1;
    }
    return end == path.size() || (!last.empty() && device(last) != Device::none);
}

}  // namespace pc::dospath
