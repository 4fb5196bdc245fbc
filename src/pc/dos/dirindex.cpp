#include "pc/dos/dirindex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "pc/dos/paths.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

uint64_t g_versions = 0;     // entry versions, unique across every index
uint64_t g_generations = 0;  // folder generations, likewise

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

DirIndex::Kind kind_of_mode(mode_t m) {
    return S_ISREG(m)   ? DirIndex::Kind::file
           : S_ISDIR(m) ? DirIndex::Kind::directory
           : S_ISLNK(m) ? DirIndex::Kind::link
                        : DirIndex::Kind::other;
}

}  // namespace

bool DirIndex::Stamp::operator==(const Stamp& o) const {
    return same_time(mtime, o.mtime) && same_time(ctime, o.ctime) && ino == o.ino && dev == o.dev &&
           size == o.size && nlink == o.nlink;
}

bool DirIndex::stamp_of(const std::string& dir, Stamp* s) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    s->mtime = st.st_mtim;
    s->ctime = st.st_ctim;
    s->ino = st.st_ino;
    s->dev = st.st_dev;
    s->size = st.st_size;
    s->nlink = st.st_nlink;
    return true;
}

void DirIndex::add(Folder* f, const std::string& host_name, Kind kind) {
    std::string dos;
    if (!dospath::dos_name_of(host_name.c_str(), &dos)) return;
    auto [it, fresh] = f->names.try_emplace(dos);
    if (fresh) f->by_name.emplace(std::string_view(it->first), &it->second);
    if (!fresh && it->second.host_name(it->first) != host_name) {
        // Several host spellings of one DOS name: the DOS spelling itself wins,
        // else the first in name order.
        f->ambiguous = true;
        const std::string& have = it->second.host_name(it->first);
        if (have == it->first || (host_name != dos && host_name > have)) return;
    }
    it->second.host = host_name == dos ? std::string() : host_name;
    it->second.kind = kind;
    it->second.version = f->watch >= 0 ? ++g_versions : 0;
    f->generation = ++g_generations;
}

bool DirIndex::read(const std::string& dir, Folder* f) {
    // The stamp is taken first: a change while the folder is read shows at
    // the next check and the folder is read again then.
    if (!stamp_of(dir, &f->stamp)) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    f->clear();
    f->generation = ++g_generations;
    f->ambiguous = false;
    std::string host;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;  // ".", ".." and our own work files
        host.assign(e->d_name);
        Kind k;
        switch (e->d_type) {
            case DT_REG:
                k = Kind::file;
                break;
            case DT_DIR:
                k = Kind::directory;
                break;
            case DT_LNK:
                k = Kind::link;
                break;
            case DT_UNKNOWN: {
                struct stat st {};
                k = fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                        ? kind_of_mode(st.st_mode)
                        : Kind::other;
                break;
            }
            default:
                k = Kind::other;
        }
        add(f, host, k);
    }
    closedir(d);
    return true;
}

namespace {

// Closes `fd` in a child once this process has ended (see
// DirIndex::close_watches_in_child); closes it here when no child can be had.
// A plain fork: tools that follow a process (a debugger, valgrind) follow
// that too, and the few page tables of vxpc copy in well under a millisecond.
void close_after_exit(int fd) {
    int gone[2];
    if (pipe2(gone, O_CLOEXEC) == 0) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Only the descriptor and the pipe's reading end stay: the child
            // holds no output or terminal of the parent's open.
            const int low = std::min(fd, gone[0]), high = std::max(fd, gone[0]);
            if (low > 0) close_range(0, unsigned(low - 1), 0);
            if (high > low + 1) close_range(unsigned(low + 1), unsigned(high - 1), 0);
            close_range(unsigned(high + 1), ~0u, 0);
            // Ends when the parent has ended (the pipe's writing end goes with
            // it); an interrupted wait is taken up again, a failed one is not.
            char c;
            for (int tries = 0; tries < 100; ++tries) {
                if (::read(gone[0], &c, 1) >= 0 || errno != EINTR) break;
            }
            ::close(fd);
            _exit(0);
        }
        ::close(gone[0]);
        // The writing end stays open until this process ends. Without a
        // child the close below waits here, as it would have.
        if (pid < 0) ::close(gone[1]);
    }
    ::close(fd);
}

}  // namespace

DirIndex::~DirIndex() {
    // The folders' own descriptors first; their watches go with the notice
    // descriptor below, which takes every watch down at once.
    for (auto& [dir, f] : folders_)
        if (f.fd >= 0) ::close(f.fd);
    if (notices_ < 0) return;
    if (close_in_child_ && watched_once_) {
        close_after_exit(notices_);
    } else {
        ::close(notices_);
    }
}

void DirIndex::drop(std::unordered_map<std::string, Folder>::iterator it) {
    if (it->second.fd >= 0) ::close(it->second.fd);
    if (it->second.watch >= 0) {
        inotify_rm_watch(notices_, it->second.watch);
        watched_.erase(it->second.watch);
    }
    folders_.erase(it);
    ++drops_;
}

void DirIndex::drop_all() {
    while (!folders_.empty()) drop(folders_.begin());
}

void DirIndex::entry_now(Folder* f, const std::string& dir, const std::string& host_name, bool gone,
                         bool made_file) {
    std::string dos;
    if (!dospath::dos_name_of(host_name.c_str(), &dos)) return;
    if (f->ambiguous) {
        f->stale = true;  // which spelling shows now is the host's to say
        f->generation = ++g_generations;
        return;
    }
    if (made_file && !gone) {
        add(f, host_name, Kind::file);
        return;
    }
    struct stat st {};
    if (gone || lstat((dir + "/" + host_name).c_str(), &st) != 0) {
        auto it = f->names.find(dos);
        if (it != f->names.end() && it->second.host_name(it->first) == host_name) {
            f->erase(it);
            f->generation = ++g_generations;
        }
        return;
    }
    add(f, host_name, kind_of_mode(st.st_mode));
}

void DirIndex::take_notices() {
    if (notices_ < 0 || watched_.empty() || (depth_ > 0 && quiet_)) return;
    if (drained_ && ring_.running() && !ring_.news()) {
        quiet_ = depth_ > 0;  // nothing came since the queue was found empty
        return;
    }
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = ::read(notices_, buf, sizeof buf);
        if (n <= 0) {
            quiet_ = depth_ > 0;  // nothing more (EAGAIN)
            drained_ = n < 0 && errno == EAGAIN;
            return;
        }
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            p += sizeof(inotify_event) + e->len;
            if (e->mask & IN_Q_OVERFLOW) {
                drop_all();  // notices were lost: every folder is read again
                continue;
            }
            auto w = watched_.find(e->wd);
            if (w == watched_.end()) continue;
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                forget(std::string(w->second));  // a copy: forgetting drops the watch
                continue;
            }
            // The watch stays while its own folder's notices are taken in.
            const std::string& dir = w->second;
            if (e->len == 0 || e->name[0] == '.') continue;  // our own work files
            const std::string name = e->name;
            // A folder below that went or came (only folders have indexes of
            // their own, and their notices say so).
            if (e->mask & IN_ISDIR) forget(dir + "/" + name);
            auto f = folders_.find(dir);
            if (f == folders_.end()) continue;
            // Notices come in order: a name that went is gone until a later
            // notice says it came back, and a name made while the index
            // already holds it in this spelling was made by the layer itself
            // and taken in then. A name renamed into place is looked at.
            const bool gone = (e->mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
            if (e->mask & IN_CREATE) {
                std::string dos;
                if (dospath::dos_name_of(name.c_str(), &dos)) {
                    const Entry* have = f->second.entry(dos);
                    if (have && have->host_name(dos) == name) continue;
                }
            }
            entry_now(&f->second, dir, name, gone);
        }
        // The host hands out every notice that fits: with room left for the
        // longest one, the queue was empty when it answered, and asking again
        // would only hear that.
        if (size_t(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf) {
            quiet_ = depth_ > 0;
            drained_ = true;
            return;
        }
    }
}

DirIndex::Folder* DirIndex::current(const std::string& dir) {
    if (last_folder_ && last_drops_ == drops_ && last_folder_->watch >= 0 && !last_folder_->stale &&
        dir == last_dir_) {
        last_folder_->used = ++clock_;
        return last_folder_;
    }
    const std::string& key = dir;
    auto it = folders_.find(key);
    if (it != folders_.end()) {
        Folder& f = it->second;
        if (f.watch >= 0) {
            if (f.stale && !read(key, &f)) {
                drop(it);
                return nullptr;
            }
            f.stale = false;
            f.used = ++clock_;
            last_dir_ = key;
            last_folder_ = &f;
            last_drops_ = drops_;
            return &f;
        }
        Stamp now;
        if (!stamp_of(key, &now)) {
            drop(it);
            return nullptr;
        }
        if (!(now == f.stamp) && !read(key, &f)) {
            drop(it);
            return nullptr;
        }
        f.used = ++clock_;
        return &f;
    }
    if (folders_.size() >= kMaxFolders) {
        auto oldest = std::min_element(folders_.begin(), folders_.end(), [](auto& a, auto& b) {
            return a.second.used < b.second.used;
        });
        drop(oldest);
    }
    if (notices_ == -2) {
        notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Polled before any watch is set: no notice comes before the poll.
        if (notices_ >= 0 && use_ring_) ring_.start(notices_);
    }
    Folder f;
    // Watched before it is read, so that nothing done meanwhile goes unseen.
    if (notices_ >= 0) {
        int wd = inotify_add_watch(notices_, key.c_str(),
                                   IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                       IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        // One folder, one watch: a second path to the same folder is checked
        // by its stamp instead.
        if (wd >= 0) watched_once_ = true;
        if (wd >= 0 && watched_.emplace(wd, key).second) f.watch = wd;
    }
    if (!read(key, &f)) {
        if (f.watch >= 0) {
            inotify_rm_watch(notices_, f.watch);
            watched_.erase(f.watch);
        }
        return nullptr;
    }
    // Opened after the watch: should the folder move meanwhile, its notice
    // drops the folder, descriptor and all.
    if (f.watch >= 0) f.fd = ::open(key.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    f.used = ++clock_;
    return &folders_.emplace(key, std::move(f)).first->second;
}
const DirIndex::Names* DirIndex::names(const std::string& dir, Seen* seen) {
    Folder* f = current(dir);
    if (seen) *seen = f && f->watch >= 0 ? Seen{f, f->generation, drops_} : Seen{};
    return f ? &f->names : nullptr;
}

const DirIndex::Entry* DirIndex::find(const std::string& dir, const std::string& dos_name) {
    Seen ignored;
    return find(dir, dos_name, &ignored);
}

bool DirIndex::unchanged(const Seen& s) const {
    // A dropped folder may have gone from memory: any drop ends every Seen.
    return s.folder != nullptr && s.drops == drops_ &&
           static_cast<const Folder*>(s.folder)->generation == s.generation;
}

int DirIndex::folder_fd(const Seen& s) const {
    if (s.folder == nullptr || s.drops != drops_) return -1;
    return static_cast<const Folder*>(s.folder)->fd;
}

const DirIndex::Entry* DirIndex::find(const std::string& dir, const std::string& dos_name,
                                      Seen* seen) {
    *seen = Seen{};
    Folder* f = current(dir);
    if (!f) return nullptr;
    if (f->watch >= 0 && !f->stale) *seen = Seen{f, f->generation, drops_};
    if (const Entry* e = f->entry(dos_name)) return e;
    if (f->watch >= 0) return nullptr;  // the notices are exact
    // A miss is checked once on the host under the DOS spelling and in lower
    // case, so that a file made there by another process within the same
    // clock tick as the folder's last stamp is not taken for absent.
    std::string lower = dos_name;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    struct stat st {};
    if (lstat((dir + "/" + dos_name).c_str(), &st) != 0 &&
        lstat((dir + "/" + lower).c_str(), &st) != 0) {
        return nullptr;
    }
    if (!read(dir, f)) {
        drop(folders_.find(dir));
        return nullptr;
    }
    return f->entry(dos_name);
}

void DirIndex::changed(const std::string& dir, const std::string& host_name, bool gone,
                       bool made_file) {
    auto it = folders_.find(dir);
    if (it == folders_.end()) return;
    Folder& f = it->second;
    if (f.watch >= 0) {
        // Its notice comes too; taken now, the index is right at once.
        entry_now(&f, dir, host_name, gone, made_file);
        return;
    }
    std::string dos;
    if (f.ambiguous || !stamp_of(dir, &f.stamp)) {
        // Which spelling shows now is the host's to say: read it again.
        drop(it);
        return;
    }
    if (!dospath::dos_name_of(host_name.c_str(), &dos)) return;
    if (made_file && !gone) {
        add(&f, host_name, Kind::file);
        return;
    }
    struct stat st {};
    if (gone || lstat((dir + "/" + host_name).c_str(), &st) != 0) {
        auto it = f.names.find(dos);
        if (it != f.names.end()) {
            f.erase(it);
            f.generation = ++g_generations;
        }
        return;
    }
    add(&f, host_name, kind_of_mode(st.st_mode));
}

uint64_t DirIndex::version_of(const std::string& dir, const std::string& dos_name) const {
    auto f = folders_.find(dir);
    if (f == folders_.end() || f->second.watch < 0 || f->second.stale) return 0;
    const Entry* e = f->second.entry(dos_name);
    return e ? e->version : 0;
}

void DirIndex::forget(const fs::path& dir) {
    const std::string& key = dir.native();
    for (auto it = folders_.begin(); it != folders_.end();) {
        const std::string& k = it->first;
        bool below =
            k.size() > key.size() && k.compare(0, key.size(), key) == 0 && k[key.size()] == '/';
        if (k == key || below) {
            auto gone = it++;
            drop(gone);
        } else {
            ++it;
        }
    }
}

}  // namespace pc
