#include "pc/dos/dirindex.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>

#include "pc/dos/paths.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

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
    if (!fresh && it->second.host_name(it->first) != host_name) {
        // Several host spellings of one DOS name: the DOS spelling itself wins,
        // else the first in name order.
        f->ambiguous = true;
        const std::string& have = it->second.host_name(it->first);
        if (have == it->first || (host_name != dos && host_name > have)) return;
    }
    it->second.host = host_name == dos ? std::string() : host_name;
    it->second.kind = kind;
}

bool DirIndex::read(const std::string& dir, Folder* f) {
    // The stamp is taken first: a change while the folder is read shows at
    // the next check and the folder is read again then.
    if (!stamp_of(dir, &f->stamp)) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    f->names.clear();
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

DirIndex::Folder* DirIndex::current(const fs::path& dir) {
    const std::string& key = dir.native();
    auto it = folders_.find(key);
    if (it != folders_.end()) {
        Stamp now;
        if (!stamp_of(key, &now)) {
            folders_.erase(it);
            return nullptr;
        }
        if (!(now == it->second.stamp) && !read(key, &it->second)) {
            folders_.erase(it);
            return nullptr;
        }
        it->second.used = ++clock_;
        return &it->second;
    }
    if (folders_.size() >= kMaxFolders) {
        auto oldest = std::min_element(folders_.begin(), folders_.end(), [](auto& a, auto& b) {
            return a.second.used < b.second.used;
        });
        folders_.erase(oldest);
    }
    Folder f;
    if (!read(key, &f)) return nullptr;
    f.used = ++clock_;
    return &folders_.emplace(key, std::move(f)).first->second;
}

const DirIndex::Names* DirIndex::names(const fs::path& dir) {
    Folder* f = current(dir);
    return f ? &f->names : nullptr;
}

const DirIndex::Entry* DirIndex::find(const fs::path& dir, const std::string& dos_name) {
    Folder* f = current(dir);
    if (!f) return nullptr;
    auto it = f->names.find(dos_name);
    if (it != f->names.end()) return &it->second;
    // A miss is checked once on the host under the DOS spelling and in lower
    // case, so that a file made there by another process within the same
    // clock tick as the folder's last stamp is not taken for absent.
    std::string lower = dos_name;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    struct stat st {};
    if (lstat((dir / dos_name).c_str(), &st) != 0 && lstat((dir / lower).c_str(), &st) != 0) {
        return nullptr;
    }
    if (!read(dir.native(), f)) {
        folders_.erase(dir.native());
        return nullptr;
    }
    it = f->names.find(dos_name);
    return it != f->names.end() ? &it->second : nullptr;
}

void DirIndex::changed(const fs::path& dir, const std::string& host_name, bool present) {
    auto it = folders_.find(dir.native());
    if (it == folders_.end()) return;
    Folder& f = it->second;
    std::string dos;
    if (f.ambiguous || !stamp_of(dir.native(), &f.stamp)) {
        // Which spelling shows now is the host's to say: read it again.
        folders_.erase(it);
        return;
    }
    if (!dospath::dos_name_of(host_name.c_str(), &dos)) return;
    if (!present) {
        f.names.erase(dos);
        return;
    }
    struct stat st {};
    Kind k = lstat((dir / host_name).c_str(), &st) == 0 ? kind_of_mode(st.st_mode) : Kind::other;
    add(&f, host_name, k);
}

void DirIndex::touched(const fs::path& dir) {
    auto it = folders_.find(dir.native());
    if (it != folders_.end() && !stamp_of(dir.native(), &it->second.stamp)) folders_.erase(it);
}

void DirIndex::forget(const fs::path& dir) {
    const std::string& key = dir.native();
    for (auto it = folders_.begin(); it != folders_.end();) {
        const std::string& k = it->first;
        bool below =
            k.size() > key.size() && k.compare(0, key.size(), key) == 0 && k[key.size()] == '/';
        it = (k == key || below) ? folders_.erase(it) : std::next(it);
    }
}

}  // namespace pc
