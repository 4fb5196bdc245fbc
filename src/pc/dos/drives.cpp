/*
 * Keeps the table of DOS drives and turns DOS paths into host paths. A lookup in resolve() first
 * goes through lexical(), which yields a drive and its 8.3 names from the root, and then through
 * find_entry() for one name after another, which asks the folder index and refuses links that lead
 * out of the drive. Successful lookups on folder drives can be remembered, and hold only while the
 * epoch and the folders they rest on are unchanged. Code here that changes a drive, its disk or
 * its current directory must therefore call changed_drives().
 */
#include "pc/dos/drives.h"

#include <sys/stat.h>

#include <algorithm>

#include "pc/dos/cdfiles.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

// Adds a slash only where `dir` does not end in one, so "/" and "A.TXT" give "/A.TXT".
std::string joined(const std::string& dir, const std::string& name) {
    std::string s;
    s.reserve(dir.size() + 1 + name.size());
    s = dir;
    if (s.empty() || s.back() != '/') s += '/';
    s += name;
    return s;
}

}  // namespace

// Replaces whatever the slot held, current directory included, so adding a drive twice leaves the
// later one. `d` is not checked and must be below kCount. An empty folder list leaves the slot
// unused.
void Drives::add(int d, std::vector<fs::path> folders, std::optional<uint64_t> fixed_free) {
    Drive& dr = drives_[d];
    dr = Drive{};
    for (auto& f : folders) {
        std::error_code ec;
        // Roots are kept canonical because inside() compares them with the canonical targets of
        // links; a root that itself went through a link would match none of them.
        fs::path c = fs::canonical(f, ec);
        dr.disks.push_back(ec ? fs::absolute(f) : c);
    }
    dr.used = !dr.disks.empty();
    dr.space.emplace(dr.disks.empty() ? fs::path() : dr.disks.front(), fixed_free);
    changed_drives();
}

// The drive gets one disk with an empty path, so that it counts as present and holding a disk, and
// a fixed free space of 0. resolve() hands its paths to `files`, which must stay alive as long as
// the drive uses it.
void Drives::add_cd(int d, CdFiles* files) {
    Drive& dr = drives_[d];
    dr = Drive{};
    dr.disks.push_back(fs::path());
    dr.used = true;
    dr.cd = files;
    dr.space.emplace(fs::path(), uint64_t(0));
    changed_drives();
}

bool Drives::exists(int d) const { return d >= 0 && d < kCount && drives_[d].used; }

void Drives::set_current(int d) {
    if (exists(d)) current_ = d;
    changed_drives();
}

int Drives::disk_count(int d) const { return exists(d) ? int(drives_[d].disks.size()) : 0; }

// Disks are numbered from 1 for callers, with 0 for an empty or missing drive; inside the slot
// they count from 0, with -1 for empty.
int Drives::inserted(int d) const { return exists(d) ? drives_[d].inserted + 1 : 0; }

// Puts in disk `n`, counted from 1, or takes the disk out for 0. A missing drive has a disk count
// of 0, so n = 0 would pass the range test; exists() is what stops it.
bool Drives::insert(int d, int n) {
    if (n < 0 || n > disk_count(d) || !exists(d)) return false;
    Drive& dr = drives_[d];
    if (n == 0) {
        // The directory is kept: DOS finds out only when it next reads the disk.
        dr.inserted = -1;
        changed_drives();
        return true;
    }
    dr.inserted = n - 1;
    changed_drives();
    dr.space->set_folder(dr.disks[size_t(dr.inserted)]);
    // A disk that lacks the current directory starts at its root.
    if (!dir_exists(d, dr.cwd)) dr.cwd.clear();
    return true;
}

// The static empty path lets callers hold a reference even when no disk is in; they must take an
// empty path as "no folder".
const fs::path& Drives::root(int d) const {
    static const fs::path none;
    return ready(d) ? drives_[d].disks[size_t(drives_[d].inserted)] : none;
}

bool Drives::any_empty() const {
    for (const Drive& d : drives_)
        if (d.used && d.inserted < 0) return true;
    return false;
}

// True only for a well-formed path on an existing drive without a disk whose last name is no
// device. A path that lexical() rejects gives false, so the caller has to get that error
// elsewhere, as resolve() does. `drive` is written only on true.
bool Drives::unready(const std::string& dos_path, int* drive) const {
    int d = 0;
    std::vector<std::string> parts;
    DosError e = DosError::none;
    if (!lexical(dos_path, &d, &parts, &e) || ready(d)) return false;
    if (!parts.empty() && (dospath::device(parts.back()) != dospath::Device::none ||
                           (device_named_ && device_named_(parts.back()))))
        return false;
    *drive = d;
    return true;
}

DriveSpace* Drives::space(int d) { return exists(d) ? &*drives_[d].space : nullptr; }

const DriveSpace* Drives::space(int d) const { return exists(d) ? &*drives_[d].space : nullptr; }

std::string Drives::cwd(int d) const {
    std::string s;
    for (const auto& p : cwd_parts(d)) s += (s.empty() ? "" : "\\") + p;
    return s;
}

const std::vector<std::string>& Drives::cwd_parts(int d) const {
    static const std::vector<std::string> none;
    return exists(d) ? drives_[d].cwd : none;
}

// Stores the parts as given, without checking that the directory exists.
bool Drives::set_cwd(int d, std::vector<std::string> parts) {
    if (!exists(d)) return false;
    // Each part counts with its backslash: GAMES and DOOM make 6 + 5 = 11, one more than the text
    // GAMES\DOOM that cwd() returns. That is why the limit below has a + 1.
    size_t len = 0;
    for (const auto& p : parts) len += p.size() + 1;
    if (len > kMaxDirText + 1) return false;  // DOS keeps at most 64 characters
    drives_[d].cwd = std::move(parts);
    changed_drives();
    return true;
}

std::string Drives::text(int d, const std::vector<std::string>& parts) {
    std::string s(1, char('A' + d));
    s += ":";
    if (parts.empty()) return s + "\\";
    for (const auto& p : parts) s += "\\" + p;
    return s;
}

// Works on the text alone, without touching the host. With C:\GAMES current, "..\UTIL\.\A.TXT" on
// C: gives UTIL and A.TXT. On failure `err` is set, `drive` is untouched and `parts` may already
// have been changed.
bool Drives::lexical(const std::string& dos_path, int* drive, std::vector<std::string>* parts,
                     DosError* err) const {
    // Every lookup starts here: the path is walked once, in place, and each
    // name made once, in the vector that keeps it.
    int given = -1;
    bool absolute = false;
    std::vector<std::string>& out = *parts;
    // After a bad name `ok` stays false and the remaining parts are skipped, so a later good name
    // cannot hide the error.
    bool started = false, ok = true;
    // Drive and root are known before the first part: a relative path starts
    // at the drive's current directory (empty for a drive that is not there,
    // which is refused below).
    auto start = [&] {
        if (started) return;
        started = true;
        if (absolute) {
            out.clear();
        } else {
            out = drives_[given >= 0 ? given : current_].cwd;
        }
    };
    const bool walked = dospath::each_part(dos_path, &given, &absolute, [&](std::string_view raw) {
        start();
        if (!ok || raw == ".") return;
        if (raw == "..") {
            if (!out.empty()) out.pop_back();  // the root is its own parent
            return;
        }
        out.emplace_back();
        ok = dospath::name83_into(raw, &out.back());
    });
    if (!walked || !ok) {
        *err = DosError::path_not_found;
        return false;
    }
    // A path without parts never reached the callback: "C:" still has to pick up the current
    // directory and "C:\" the root.
    start();
    const int d = given >= 0 ? given : current_;
    if (!exists(d)) {
        *err = DosError::invalid_drive;
        return false;
    }
    *drive = d;
    return true;
}

// Compares whole path components, so with the root /disks/c the path /disks/c/x is inside but
// /disks/cd is not. The root itself counts as inside; without a disk nothing does.
bool Drives::inside(int d, const fs::path& p) const {
    const fs::path& r = root(d);
    if (r.empty()) return false;
    auto [ri, pi] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
    return ri == r.end();
}

// Looks up one name in one host folder. `out` and `directory` are set only on Found::yes; `plain`
// and `version` are set only for entries that are not links, so callers must initialise them.
Drives::Found Drives::find_entry(int d, const std::string& dir, const std::string& name,
                                 std::string* out, bool* directory, bool* plain, uint64_t* version,
                                 DirIndex::Seen* seen) const {
    DirIndex::Seen ignored;
    const DirIndex::Entry* e = index_.find(dir, name, seen ? seen : &ignored);
    if (!e) return Found::no;
    // Host paths are built as text: a lookup takes several, and only the
    // last becomes a path object.
    std::string hit = joined(dir, e->host_name(name));
    if (e->kind != DirIndex::Kind::link) {
        // `dir` is the drive's real folder: a plain entry in it is inside.
        *directory = e->kind == DirIndex::Kind::directory;
        if (plain) *plain = e->kind == DirIndex::Kind::file;
        if (version) *version = e->version;
        *out = std::move(hit);
        return Found::yes;
    }
    // Clearing `seen` keeps resolve() from remembering the answer: what a link leads to can change
    // without any change in the folder that holds the link.
    if (seen) *seen = DirIndex::Seen{};
    std::error_code ec;
    fs::path real = fs::canonical(hit, ec);
    if (ec) {
        // A dangling link: never treat it as absent, or creating the name would
        // write wherever it points.
        return Found::refused;
    }
    if (!inside(d, real)) return Found::refused;
    *directory = fs::is_directory(real, ec);
    *out = real.native();
    return Found::yes;
}

// Passes a change to a host path on to the index as folder and name. For "/A.TXT" the folder must
// be given as "/", since the text before the slash is empty.
void Drives::changed(const std::string& host, bool gone, bool made_file) const {
    const size_t slash = host.find_last_of('/');
    if (slash == std::string::npos) return;
    index_.changed(slash == 0 ? std::string("/") : host.substr(0, slash), host.substr(slash + 1),
                   gone, made_file);
}

// Expects parts as lexical() makes them. No parts means the root, which is taken to exist.
bool Drives::dir_exists(int d, const std::vector<std::string>& parts) const {
    index_.take_notices();
    std::string dir = root(d).native();
    for (const auto& p : parts) {
        std::string next;
        bool is_dir = false;
        if (find_entry(d, dir, p, &next, &is_dir) != Found::yes || !is_dir) return false;
        dir = std::move(next);
    }
    return true;
}

// The flag goes into the start value, so the same text gets different keys for the two kinds of
// lookup. The key only speeds up the search; remembered() still compares the text.
uint64_t Drives::key_of(const std::string& text, bool must_exist) {
    uint64_t h = 14695981039346656037ull ^ uint64_t(must_exist);  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The pointer leads into the ring of answers and is good only until its slot is reused, so
// resolve() copies the answer at once.
const Resolved* Drives::remembered(uint64_t key, const std::string& text, bool must_exist) const {
    for (const Remembered& m : remembered_) {
        if (m.key != key || m.epoch != epoch_ || m.must_exist != must_exist || m.text != text) {
            continue;
        }
        for (size_t i = 0; i < m.count; ++i) {
            // One changed folder is enough to drop the answer and make resolve() walk the path
            // again.
            if (!index_.unchanged(m.rests_on[i])) return nullptr;
        }
        return &m.answer;
    }
    return nullptr;
}

// Folders before the last name must exist in any case. `must_exist` decides only about the last
// name: when false, a missing one still gives an answer, with `exists` false and the host path it
// would have. On failure `err` says why.
std::optional<Resolved> Drives::resolve(const std::string& dos_path, bool must_exist,
                                        DosError* err) const {
    // Notices come first because both the remembered answers and the walk rely on what the index
    // knows about the folders.
    index_.take_notices();
    const uint64_t key = key_of(dos_path, must_exist);
    if (const Resolved* known = remembered(key, dos_path, must_exist)) return *known;
    Resolved r;
    if (!lexical(dos_path, &r.drive, &r.parts, err)) return std::nullopt;
    if (!ready(r.drive)) {
        // No disk: only a device name can be answered (DOS knows those first).
        int d = 0;
        if (unready(dos_path, &d)) {
            *err = DosError::not_ready;
            return std::nullopt;
        }
        // unready() returned false although the drive has no disk, so there is a last name and it
        // is a device. If it is not a built-in one, `device_named_` recognised it.
        r.device = dospath::device(r.parts.back());
        if (r.device == dospath::Device::none) r.device = dospath::Device::driver;
        r.exists = true;
        return r;
    }
    if (CdFiles* cd = drives_[r.drive].cd) {
        // Not remembered: the disc may change under the letter.
        if (!r.parts.empty() && dospath::device(r.parts.back()) != dospath::Device::none) {
            r.device = dospath::device(r.parts.back());
            r.exists = true;
            return r;
        }
        return cd->resolve(r.drive, std::move(r.parts), must_exist, err);
    }
    DirIndex::Seen seen[kRestsOn];
    size_t count = 0;
    bool lasting = true;  // the answer rests only on folders the index follows
    // There is room for kRestsOn folders. A deeper path, or one through a link, is still answered
    // but not remembered, since not all it depends on could be checked later.
    auto rests_on = [&](const DirIndex::Seen& s) {
        if (s.folder == nullptr || count == kRestsOn) {
            lasting = false;
        } else {
            seen[count++] = s;
        }
    };
    // Fills the next slot of the ring, overwriting the oldest answer, and then moves `r` out, so
    // `r` must not be used afterwards. Only successes come through here; errors are worked out
    // anew each time.
    auto answer = [&]() -> std::optional<Resolved> {
        if (lasting) {
            Remembered& m = remembered_[next_slot_];
            next_slot_ = (next_slot_ + 1) % kRemembered;
            m.key = key;
            m.text = dos_path;
            m.must_exist = must_exist;
            m.epoch = epoch_;
            m.count = count;
            std::copy(seen, seen + count, m.rests_on);
            m.answer = r;
        }
        return std::move(r);
    };
    // The walk starts at the drive's folder without a copy of its name.
    const std::string* at = &root(r.drive).native();
    std::string dir;
    // Walks all names but the last. Writing i + 1 on the left keeps the test right for the root,
    // where size() - 1 would wrap.
    for (size_t i = 0; i + 1 < r.parts.size(); ++i) {
        std::string next;
        bool is_dir = false;
        DirIndex::Seen s;
        Found f = find_entry(r.drive, *at, r.parts[i], &next, &is_dir, nullptr, nullptr, &s);
        if (f == Found::refused) {
            *err = DosError::access_denied;
            return std::nullopt;
        }
        if (f == Found::no || !is_dir) {
            *err = DosError::path_not_found;
            return std::nullopt;
        }
        rests_on(s);
        // From the second name on `at` points to `dir`, so the result is built in `next` and moved
        // in only after the lookup has finished reading `*at`.
        dir = std::move(next);
        at = &dir;
    }
    if (r.parts.empty()) {
        r.host = *at;
        r.exists = r.directory = true;
        return answer();
    }
    // Device names are tested after the folders are walked, so C:\NOSUCH\CON fails with
    // path_not_found when NOSUCH is missing. `host` stays empty for a device.
    r.device = dospath::device(r.parts.back());
    if (r.device == dospath::Device::none && device_named_ && device_named_(r.parts.back()))
        r.device = dospath::Device::driver;
    if (r.device != dospath::Device::none) {
        r.exists = true;
        return answer();
    }
    std::string hit;
    bool is_dir = false;
    DirIndex::Seen s;
    switch (find_entry(r.drive, *at, r.parts.back(), &hit, &is_dir, &r.plain, &r.version, &s)) {
        case Found::refused:
            *err = DosError::access_denied;
            return std::nullopt;
        case Found::yes:
            rests_on(s);
            r.where = s;
            r.host = std::move(hit);
            r.exists = true;
            r.directory = is_dir;
            return answer();
        case Found::no:
            if (must_exist) {
                *err = DosError::file_not_found;
                return std::nullopt;
            }
            // A missing name rests on its folder too, so that a change there, such as the file
            // being created, voids the remembered answer.
            rests_on(s);
            r.where = s;
            r.host = joined(*at, r.parts.back());
            return answer();
    }
    return std::nullopt;
}

}  // namespace pc
