#include "pc/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

#include "pc/dos/cdfiles.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

constexpr int kCtrlZ = 0x1A;
constexpr mode_t kNewFileMode = 0644;
// Staging files are ".vxpc-<pid>-XXXXXX": a name DOS cannot see, and the pid
// tells a later run whether the owner is gone.
constexpr const char* kStagingPrefix = ".vxpc-";
constexpr size_t kRandomChars = 6;
// Older builds wrote ".vxpc-XXXXXX" without the pid; one of those is only
// taken for a leftover once nobody has written it for a day.
constexpr std::time_t kOldStagingAge = 24 * 60 * 60;

// DOS keeps no access time, and updating the host's costs a metadata write
// for nearly every file read (a file just written or dated always gets one).
// The host allows leaving it only for the file's owner: for anyone else's
// file the open is made again the ordinary way.
int open_file(int dir, const char* name, int flags, mode_t mode = kNewFileMode) {
    int fd = ::openat(dir, name, flags | O_NOATIME, mode);
    if (fd < 0 && errno == EPERM) fd = ::openat(dir, name, flags, mode);
    return fd;
}

// Old files often end in Ctrl-Z; an append behind it could never be read back.
// The file's size after the mark is gone; -1 when the host would not say.
// `known`: the descriptor's fstat, just taken.
off_t drop_end_mark(int fd, DriveSpace* space, const struct stat* known) {
    struct stat st {};
    char last = 0;
    if (known) {
        st = *known;
    } else if (fstat(fd, &st) != 0) {
        return -1;
    }
    if (st.st_size == 0) return 0;
    if (pread(fd, &last, 1, st.st_size - 1) == 1 && last == kCtrlZ &&
        ftruncate(fd, st.st_size - 1) == 0) {
        if (space) space->adjust(-1);
        return st.st_size - 1;
    }
    return st.st_size;
}

// The folder of a host path, as text.
std::string parent_of(const std::string& host) {
    const size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? "/" : host.substr(0, slash);
}

bool all_digits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a host entry is a staging file that no running process can own.
bool stale_staging(const fs::path& p) {
    const std::string name = p.filename().string();
    if (!name.starts_with(kStagingPrefix)) return false;
    const std::string rest = name.substr(std::char_traits<char>::length(kStagingPrefix));
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const size_t dash = rest.find('-');
    if (dash != std::string::npos) {
        const std::string pid = rest.substr(0, dash);
        if (rest.size() - dash - 1 != kRandomChars || !all_digits(pid) || pid.size() > 9) {
            return false;
        }
        const pid_t owner = pid_t(std::stol(pid));
        return owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH;
    }
    return rest.size() == kRandomChars && std::time(nullptr) - st.st_mtime > kOldStagingAge;
}

}  // namespace

Dos::~Dos() {
    // Whatever is still open is closed as DOS does when a program ends.
    streams_.clear();
    for (const Kept& k : kept_) {
        if (k.fd >= 0) ::close(k.fd);
    }
}

// The slots are reused in place (a free one has fd -1), so that their path
// texts keep their room: a copy keeps two descriptors per file.
void Dos::keep(const std::string& path, uint64_t version, int fd, bool writable) {
    drop_kept(path);
    Kept* slot = nullptr;
    for (Kept& k : kept_) {
        if (k.fd < 0) {
            slot = &k;
            break;
        }
    }
    if (!slot && kept_.size() < kMaxKept) slot = &kept_.emplace_back();
    if (!slot) {
        slot = &*std::min_element(kept_.begin(), kept_.end(),
                                  [](const Kept& a, const Kept& b) { return a.used < b.used; });
        ::close(slot->fd);
    }
    slot->path.assign(path);
    slot->version = version;
    slot->fd = fd;
    slot->used = ++kept_clock_;
    slot->writable = writable;
}

int Dos::take_kept(const std::string& path, uint64_t version, bool write) {
    for (Kept& k : kept_) {
        if (k.fd < 0 || k.path != path) continue;
        if (write && !k.writable && k.version == version) return -1;  // stays for a read
        const int fd = k.fd;
        k.fd = -1;
        if (k.version == version) return fd;
        ::close(fd);  // the name holds another file now
        return -1;
    }
    return -1;
}

void Dos::drop_kept(const std::string& path) {
    for (Kept& k : kept_) {
        if (k.fd >= 0 && k.path == path) {
            ::close(k.fd);
            k.fd = -1;
            return;
        }
    }
}

int Dos::fail(DosError e) const {
    last_error_ = e;
    return -1;
}

std::optional<Resolved> Dos::resolve(const std::string& path, bool must_exist) const {
    DosError e = DosError::none;
    auto r = drives_.resolve(path, must_exist, &e);
    if (!r) last_error_ = e;
    return r;
}

Dos::At Dos::at(const Resolved& r) const {
    const int dir = drives_.index().folder_fd(r.where);
    const size_t slash = r.host.rfind('/');
    if (dir < 0 || slash == std::string::npos) return {AT_FDCWD, r.host.c_str()};
    return {dir, r.host.c_str() + slash + 1};
}

void Dos::insert_next_disk(int d) {
    int n = drives_.inserted(d);
    if (n > 0) drives_.insert(d, n % drives_.disk_count(d) + 1);
}

std::optional<fs::path> Dos::host_path(const std::string& dos_path, bool must_exist) const {
    Drives::Call call(drives_);
    auto r = resolve(dos_path, must_exist);
    if (!r || r->device != dospath::Device::none || r->cd) return std::nullopt;
    return r->host;
}

std::string Dos::full_dos_path(const std::string& dos_path) const {
    int d = 0;
    std::vector<std::string> parts;
    DosError e = DosError::none;
    if (!drives_.lexical(dos_path, &d, &parts, &e)) return "";
    return Drives::text(d, parts);
}

dospath::Device Dos::device_of(const std::string& dos_path) const {
    Drives::Call call(drives_);
    auto r = resolve(dos_path, true);
    return r ? r->device : dospath::Device::none;
}

std::optional<Resolved> Dos::lookup(const std::string& dos_path, bool must_exist) const {
    Drives::Call call(drives_);
    return resolve(dos_path, must_exist);
}

bool Dos::exists(const std::string& dos_path) const {
    Drives::Call call(drives_);
    return resolve(dos_path, true).has_value();
}

bool Dos::is_directory(const std::string& dos_path) const {
    Drives::Call call(drives_);
    auto r = resolve(dos_path, true);
    return r && r->directory;
}

// ---------------------------------------------------------------------------
// Streams

dos::FILE* Dos::add(std::unique_ptr<dos::FILE> f, Program* owner) {
    f->owner = owner;
    streams_.push_back(std::move(f));
    last_error_ = DosError::none;
    return streams_.back().get();
}

dos::FILE* Dos::open(const std::string& path, const std::string& mode, Program* owner) {
    Drives::Call call(drives_);
    auto m = dos::FILE::parse_mode(mode);
    if (!m) {
        fail(DosError::invalid_access);
        return nullptr;
    }
    bool may_create = m->append || m->replace;
    auto r = resolve(path, !may_create);
    if (!r) return nullptr;
    return open_found(*r, *m, owner);
}

dos::FILE* Dos::open(const Resolved& found, const std::string& mode, Program* owner) {
    Drives::Call call(drives_);
    auto m = dos::FILE::parse_mode(mode);
    if (!m) {
        fail(DosError::invalid_access);
        return nullptr;
    }
    if (!found.exists && !m->append && !m->replace) {
        fail(DosError::file_not_found);
        return nullptr;
    }
    return open_found(found, *m, owner);
}

dos::FILE* Dos::open_found(const Resolved& found, const dos::FILE::Mode& mode, Program* owner) {
    const Resolved* r = &found;
    const dos::FILE::Mode* m = &mode;
    if (r->device != dospath::Device::none) {
        return add(std::make_unique<dos::FILE>(device_sink(r->device), *m), owner);
    }
    if (r->cd) return open_cd(*r, *m, owner);
    // Pipes, sockets and device nodes in a drive folder would hang or mislead a
    // DOS program: only plain files and directories are files to DOS.
    // A read of a file the index knows as plain needs no look at the host.
    struct stat st {};
    // An append to a file whose read-write descriptor is kept looks at the
    // file through it: the same checks as below, without a lookup of the path.
    if (r->exists && r->plain && r->version != 0 && m->append && !m->replace) {
        const int fd = take_kept(r->host, r->version, true);
        if (fd >= 0) {
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0 &&
                st.st_nlink <= 1) {
                dos::FILE* f = open_host(*r, *m, fd, &st);
                if (f) f->owner = owner;
                return f;
            }
            ::close(fd);  // changed meanwhile: looked at afresh below
        }
    }
    const At a = at(*r);
    const bool plain = r->exists && ((r->plain && !m->write) ||
                                     (fstatat(a.dir, a.name, &st, 0) == 0 && S_ISREG(st.st_mode)));
    if (r->exists && (!plain || (m->write && (st.st_mode & S_IWUSR) == 0))) {
        fail(DosError::access_denied);
        return nullptr;
    }
    // A file that shares its data with other host names gets its own copy before
    // it is changed in place; a replacement takes a new file anyway.
    if (r->exists && m->write && !m->replace && !break_link(*r, st)) {
        fail(DosError::access_denied);
        return nullptr;
    }
    dos::FILE* f = m->replace ? open_replacing(*r, *m) : open_host(*r, *m);
    if (f) f->owner = owner;
    return f;
}

dos::FILE* Dos::open_cd(const Resolved& r, const dos::FILE::Mode& m, Program* owner) {
    // A CD is read-only: nothing is made, written or appended there.
    if (m.write || m.append || m.replace || r.directory || !r.exists) {
        fail(DosError::access_denied);
        return nullptr;
    }
    DosError e = DosError::none;
    uint64_t size = 0;
    const int fd = drives_.cd(r.drive)->open(r.drive, r.parts, &size, &e);
    if (fd < 0) {
        fail(e);
        return nullptr;
    }
    auto f = std::make_unique<dos::FILE>(fd, m, nullptr);
    f->set_size(size);
    return add(std::move(f), owner);
}

dos::FILE* Dos::open_host(const Resolved& r, const dos::FILE::Mode& m, int kept,
                          const struct stat* st) {
    // Appends look at the old last byte, so they read too; the stream keeps
    // to its own direction.
    int flags = O_CLOEXEC | (m.write && (m.read || m.append) ? O_RDWR
                             : m.write                       ? O_WRONLY
                                                             : O_RDONLY);
    if (!r.exists) flags |= O_CREAT | O_EXCL;  // only appends get here without a file
    // A read of a file whose descriptor is kept from an earlier stream takes
    // it: the same file, not opened again.
    int fd = kept >= 0 ? kept
             : r.exists && r.plain && r.version != 0 && m.read && !m.write
                 ? take_kept(r.host, r.version)
                 : -1;
    if (fd < 0) {
        const At a = at(r);
        fd = open_file(a.dir, a.name, flags);
    }
    if (fd < 0) {
        fail(r.exists ? DosError::access_denied : DosError::path_not_found);
        return nullptr;
    }
    if (!r.exists) drives_.changed(r.host, false, true);
    DriveSpace* space = drives_.space(r.drive);
    off_t size = m.append && m.text ? drop_end_mark(fd, space, st) : -1;
    auto f = std::make_unique<dos::FILE>(fd, m, space);
    if (size >= 0) f->set_size(uint64_t(size));
    if ((flags & O_ACCMODE) != O_WRONLY && (r.exists ? r.plain : true)) {
        f->host_path = r.host;
        f->host_writable = (flags & O_ACCMODE) == O_RDWR;
        f->host_version =
            r.exists ? r.version : drives_.index().version_of(parent_of(r.host), r.parts.back());
    }
    return add(std::move(f), nullptr);
}

dos::FILE* Dos::open_replacing(const Resolved& r, const dos::FILE::Mode& m) {
    // The new contents go to a host file beside the target (a name DOS cannot
    // see) that takes the target's place only when the stream closes cleanly.
    // A new name too: a run killed while it writes leaves no cut file under
    // the name, only a work file that the next run in the folder sweeps away.
    std::string tmpl;
    int fd = make_staging(parent_of(r.host), &tmpl);
    if (fd < 0) {
        fail(r.exists ? DosError::access_denied : DosError::path_not_found);
        return nullptr;
    }
    struct stat st {};
    const bool there = r.exists && stat(r.host.c_str(), &st) == 0;
    if (there) {
        drives_.changed(r.host);  // the work file beside it
        fchmod(fd, st.st_mode & 07777);
    }
    DriveSpace* space = drives_.space(r.drive);
    auto f = std::make_unique<dos::FILE>(fd, m, space);
    f->set_replacement(r.host, tmpl, there && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0);
    if (!there) f->set_size(0);  // made just now
    return add(std::move(f), nullptr);
}

dos::FILE::Sink Dos::device_sink(dospath::Device d) const {
    if (d == dospath::Device::con) return console_;
    const int port = dospath::printer_port(d);
    if (port >= 0 && printer_) return printer_(port);
    // NUL, AUX, COMn and CLOCK$ take anything and read as the end of the file.
    return nullptr;
}

void Dos::sweep(const std::string& dir) {
    if (dir == last_swept_ || !swept_.insert(dir).second) return;
    last_swept_ = dir;
    // Read as plain names: only the few that start like a work file are
    // looked at further (a folder of thousands of files is read once here).
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<fs::path> stale;
    const size_t prefix = std::char_traits<char>::length(kStagingPrefix);
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, kStagingPrefix, prefix) != 0) continue;
        fs::path p = fs::path(dir) / e->d_name;
        if (stale_staging(p)) stale.push_back(std::move(p));
    }
    closedir(d);
    std::error_code ec;
    for (const auto& p : stale) fs::remove(p, ec);
}

int Dos::make_staging(const fs::path& dir, std::string* path) {
    sweep(dir);
    // Made as a new file is (its mode through the umask), so that a new name
    // needs no change of mode before it takes its place.
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string head =
        (dir / (std::string(kStagingPrefix) + std::to_string(getpid()) + "-")).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = head;
        for (size_t i = 0; i < kRandomChars; ++i) *path += kChars[random() % (sizeof kChars - 1)];
        // Made by us: O_NOATIME is always allowed.
        const int fd =
            ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOATIME, kNewFileMode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool Dos::break_link(const Resolved& r, const struct stat& st) {
    if (st.st_nlink <= 1) return true;
    drop_kept(r.host);
    int in = open_file(AT_FDCWD, r.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::string tmp;
    int out = make_staging(parent_of(r.host), &tmp);
    bool ok = out >= 0;
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            if (ok) done += w;
        }
    }
    ::close(in);
    if (out >= 0) {
        ok = ok && fchmod(out, st.st_mode & 07777) == 0;
        ok = ::close(out) == 0 && ok;
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (ok) utimensat(AT_FDCWD, tmp.c_str(), times, 0);
        // The private copy takes the name in one step: the name always holds
        // the whole file, and the other names keep theirs untouched.
        ok = ok && ::rename(tmp.c_str(), r.host.c_str()) == 0;
        if (!ok) ::unlink(tmp.c_str());
    }
    return ok;
}

dos::FILE* Dos::open_sink(dos::FILE::Sink sink, Program* owner) {
    dos::FILE::Mode m;
    m.write = true;
    m.text = false;
    return add(std::make_unique<dos::FILE>(std::move(sink), m), owner);
}

bool Dos::is_open(const dos::FILE* f) const {
    return f && std::any_of(streams_.begin(), streams_.end(),
                            [f](const auto& s) { return s.get() == f; });
}

bool Dos::being_written(const std::string& host) const {
    return std::any_of(streams_.begin(), streams_.end(), [&host](const auto& s) {
        const std::string* target = s->replacement_target();
        return target && *target == host;
    });
}

int Dos::close(dos::FILE* f) {
    auto it =
        std::find_if(streams_.begin(), streams_.end(), [f](const auto& s) { return s.get() == f; });
    if (!f || it == streams_.end()) return fail(DosError::invalid_handle);
    const std::string* replaced = (*it)->replacement_target();
    const std::string target = replaced ? *replaced : std::string();
    dos::FILE& s = **it;
    // A cleanly ended stream of a file the index knows leaves its descriptor
    // for the next read of the file.
    const int fd = s.host_version != 0 ? s.release() : -1;
    int rc = 0;
    bool other = false;
    if (fd >= 0) {
        keep(s.host_path, s.host_version, fd, s.host_writable);
    } else {
        rc = s.close();
        other = s.found_other_file();
    }
    // The swap is news: a new name, or another file under an old one.
    if (!target.empty()) {
        drop_kept(target);
        if (rc == 0) drives_.changed(target, false, true);
    }
    streams_.erase(it);
    if (rc != 0) return fail(other ? DosError::file_exists : DosError::disk_full);
    return 0;
}

int Dos::close_all(Program* owner, const dos::FILE* keep) {
    std::vector<dos::FILE*> mine;
    for (const auto& s : streams_) {
        if (s->owner == owner && s.get() != keep) mine.push_back(s.get());
    }
    for (dos::FILE* f : mine) close(f);
    return int(mine.size());
}

// ---------------------------------------------------------------------------
// Files and directories

int Dos::remove(const std::string& path) {
    Drives::Call call(drives_);
    auto r = resolve(path, true);
    if (!r) return -1;
    if (r->cd) return fail(DosError::access_denied);
    struct stat st {};
    const At a = at(*r);
    if (r->device != dospath::Device::none || r->directory || fstatat(a.dir, a.name, &st, 0) != 0 ||
        (st.st_mode & S_IWUSR) == 0) {
        return fail(DosError::access_denied);
    }
    const uint64_t size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    drop_kept(r->host);
    if (::unlinkat(a.dir, a.name, 0) != 0) return fail(DosError::access_denied);
    drives_.changed(r->host, true);
    drives_.space(r->drive)->adjust(-int64_t(size));
    return 0;
}

int Dos::rename(const std::string& from, const std::string& to) {
    Drives::Call call(drives_);
    auto a = resolve(from, true);
    if (!a) return -1;
    auto b = resolve(to, false);
    if (!b) return -1;
    if (a->drive != b->drive) return fail(DosError::not_same_device);
    if (a->cd) return fail(DosError::access_denied);
    if (a->device != dospath::Device::none || b->device != dospath::Device::none ||
        a->parts.empty()) {
        return fail(DosError::access_denied);
    }
    if (b->exists) return fail(DosError::file_exists);
    if (a->directory) {
        // A directory keeps its place, and one on the way to the drive's
        // current directory keeps its name.
        const auto& cwd = drives_.cwd_parts(a->drive);
        bool on_cwd = cwd.size() >= a->parts.size() &&
                      std::equal(a->parts.begin(), a->parts.end(), cwd.begin());
        bool same_parent =
            std::equal(a->parts.begin(), a->parts.end() - 1, b->parts.begin(), b->parts.end() - 1);
        if (on_cwd) return fail(DosError::current_directory);
        if (!same_parent || a->parts.size() != b->parts.size()) {
            return fail(DosError::access_denied);
        }
    }
    std::error_code ec;
    drop_kept(a->host);
    drop_kept(b->host);
    fs::rename(a->host, b->host, ec);
    if (a->directory) drives_.forget(a->host);
    drives_.changed(a->host);
    drives_.changed(b->host);
    return ec ? fail(DosError::access_denied) : 0;
}

int Dos::mkdir(const std::string& path) {
    Drives::Call call(drives_);
    auto r = resolve(path, false);
    if (!r) return -1;
    if (r->exists || r->device != dospath::Device::none || r->parts.empty() || r->cd) {
        return fail(DosError::access_denied);
    }
    // A directory that could never become current is not made.
    if (Drives::text(r->drive, r->parts).size() - 3 > Drives::kMaxDirText) {
        return fail(DosError::path_not_found);
    }
    std::error_code ec;
    if (!fs::create_directory(r->host, ec)) return fail(DosError::access_denied);
    drives_.changed(r->host);
    return 0;
}

int Dos::chdir(const std::string& path) {
    Drives::Call call(drives_);
    auto r = resolve(path, true);
    if (!r) return fail(DosError::path_not_found);
    if (!r->directory || !drives_.set_cwd(r->drive, r->parts)) {
        return fail(DosError::path_not_found);
    }
    return 0;
}

int Dos::rmdir(const std::string& path) {
    Drives::Call call(drives_);
    auto r = resolve(path, true);
    if (!r) return fail(DosError::path_not_found);
    if (!r->directory) return fail(DosError::path_not_found);
    if (r->parts.empty()) return fail(DosError::access_denied);
    if (r->parts == drives_.cwd_parts(r->drive)) return fail(DosError::current_directory);
    if (r->cd) return fail(DosError::access_denied);
    std::error_code ec;
    if (!fs::remove(r->host, ec)) return fail(DosError::access_denied);  // not empty
    drives_.forget(r->host);
    drives_.changed(r->host);
    return 0;
}

std::optional<std::string> Dos::current_dir(int d) const {
    if (!drives_.exists(d)) return std::nullopt;
    return drives_.cwd(d);
}

std::string Dos::getcwd() const {
    int d = drives_.current();
    return Drives::text(d, drives_.cwd_parts(d));
}

// ---------------------------------------------------------------------------
// Find-first and free space

namespace {

void fill(dos::ffblk* blk, const DirEntry& e, int handle) {
    size_t n = std::min(e.name.size(), sizeof blk->name - 1);
    e.name.copy(blk->name, n);
    blk->name[n] = '\0';
    blk->attrib = e.attrib;
    blk->time = e.time;
    blk->date = e.date;
    blk->size = e.size;
    blk->handle = handle;
}

}  // namespace

int Dos::findfirst(const std::string& pattern, dos::ffblk* blk, int attrib) {
    Drives::Call call(drives_);
    if (!blk) return fail(DosError::invalid_handle);
    size_t sep = pattern.find_last_of("\\/");
    size_t name_at = sep != std::string::npos                     ? sep + 1
                     : (pattern.size() >= 2 && pattern[1] == ':') ? 2
                                                                  : 0;
    std::string dir = pattern.substr(0, name_at);
    std::string name = pattern.substr(name_at);
    auto pat = dospath::pattern11(name);
    if (!pat) return fail(DosError::file_not_found);
    auto r = resolve(dir.empty() ? "." : dir, true);
    if (!r || !r->directory)
        return fail(last_error_ == DosError::not_ready ? DosError::not_ready
                                                       : DosError::path_not_found);
    std::vector<DirEntry> entries;
    if (r->cd) {
        DosError e = DosError::none;
        auto listed = drives_.cd(r->drive)->list(r->drive, r->parts, *pat, attrib, &e);
        if (!listed) return fail(e);
        entries = std::move(*listed);
    } else {
        sweep(r->host);
        entries = list_matches(drives_, r->drive, r->host, r->parts.empty(), *pat, attrib);
    }
    // A host file under a device's name is out of DOS's reach: not listed either.
    std::erase_if(entries, [](const DirEntry& e) {
        return e.name != "." && e.name != ".." && dospath::device(e.name) != dospath::Device::none;
    });
    if (entries.empty()) return fail(DosError::no_more_files);
    if (entries.size() == 1) {
        // One name (mostly a file looked for by its name): nothing to keep.
        fill(blk, entries.front(), searches_.start_single());
        return 0;
    }
    int handle = searches_.start(std::move(entries));
    fill(blk, *searches_.next(handle), handle);
    return 0;
}

int Dos::findnext(dos::ffblk* blk) {
    if (!blk) return fail(DosError::invalid_handle);
    auto e = searches_.next(blk->handle);
    if (!e) return fail(DosError::no_more_files);
    fill(blk, *e, blk->handle);
    return 0;
}

int Dos::getdfree(int drive, dos::dfree* d) const {
    int dd = drive == 0 ? drives_.current() : drive - 1;
    if (!d || !drives_.exists(dd)) return fail(DosError::invalid_drive);
    if (!drives_.ready(dd)) return fail(DosError::not_ready);
    const DriveSpace* space = drives_.space(dd);
    DiskGeometry g = drives_.cd(dd) ? geometry(drives_.cd(dd)->total_bytes(dd), 0)
                                    : geometry(space->total_bytes(), space->free_bytes());
    d->avail_clusters = g.avail_clusters;
    d->total_clusters = g.total_clusters;
    d->bytes_per_sector = g.bytes_per_sector;
    d->sectors_per_cluster = g.sectors_per_cluster;
    return 0;
}

}  // namespace pc
