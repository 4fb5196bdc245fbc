// The DOS names of host folders, read once per folder and kept: DOS name ->
// host name and kind. The layer's own creates, deletes and renames update a
// folder's index in place. Changes from outside are seen in one of two ways:
// the host's change notices (inotify) name every entry made, removed or
// renamed in a watched folder, and the next lookup takes them in, one entry
// each; a folder that cannot be watched is checked by its stamp (modification
// and change time at full resolution, inode, size, link count) at each use
// and read again when it moved. Sizes, dates and attributes are not kept:
// another process may rewrite a file without touching its folder, so they
// come from the file itself when asked for.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pc/dos/notice_ring.h"

namespace pc {

class DirIndex {
  public:
    // `watch` false: every folder is checked by its stamp (as where the host
    // has no change notices).
    // `ring` false: the notices are read at every call into the layer, as
    // where the host has no notice ring (NoticeRing).
    explicit DirIndex(bool watch = true, bool ring = true)
        : notices_(watch ? -2 : -1), use_ring_(ring) {}
    ~DirIndex();
    // The kernel takes a closed descriptor's watches down before the close
    // returns, and that may wait for a grace period (up to some 20 ms). A
    // process about to end (vxpc) lets a child do that wait: the child holds
    // a copy of the descriptor until the process is gone, then closes it and
    // ends. Off by default: a test process closes many indexes and goes on.
    static void close_watches_in_child(bool on) { close_in_child_ = on; }
    DirIndex(const DirIndex&) = delete;
    DirIndex& operator=(const DirIndex&) = delete;

    enum class Kind : uint8_t { file, directory, link, other };
    struct Entry {
        std::string host;  // the host spelling; empty when it is the DOS name itself
        Kind kind = Kind::other;
        // Changes with every change the index learns of under this name (0 in
        // a folder checked by its stamp): a descriptor opened under one
        // version still names the entry while the version stays.
        uint64_t version = 0;
        const std::string& host_name(const std::string& dos_name) const {
            return host.empty() ? dos_name : host;
        }
    };
    // DOS name -> entry, in name order (the order find-first lists them in).
    using Names = std::map<std::string, Entry, std::less<>>;

    // What an answer of find() or names() rests on: the folder's names as the
    // index held them. Only a watched folder gives one (`folder` stays null
    // otherwise): the index knows of every change in it.
    struct Seen {
        const void* folder = nullptr;
        uint64_t generation = 0;
        uint64_t drops = 0;
    };
    // The names of host folder `dir` (canonical), read or checked now; null
    // when the folder cannot be read.
    const Names* names(const std::string& dir, Seen* seen = nullptr);
    // The entry of one DOS name (an upper-case 8.3 name), or null.
    const Entry* find(const std::string& dir, const std::string& dos_name);
    const Entry* find(const std::string& dir, const std::string& dos_name, Seen* seen);
    // Whether the folder still holds the names it held when `seen` was taken.
    bool unchanged(const Seen& s) const;
    // A descriptor of the folder `seen` was taken in (O_PATH), for calls one
    // step from it instead of a walk of its whole path; -1 once the folder has
    // been dropped (moved, removed, or no longer indexed). It stays valid
    // until the next lookup.
    int folder_fd(const Seen& s) const;

    // The version of a DOS name's entry as the index holds it now, without a
    // look at the host; 0 when unknown.
    uint64_t version_of(const std::string& dir, const std::string& dos_name) const;

    // The layer's own change of `host_name` in `dir` has been made: the entry
    // is there now, or gone (known to be when `gone`); `made_file` when the
    // layer has just created it as a plain file itself.
    void changed(const std::string& dir, const std::string& host_name, bool gone,
                 bool made_file = false);
    // Takes in the change notices that arrived since the last call: once at
    // the start of every lookup of a path. Within one call into the layer
    // (between enter and leave) the queue is read until it is found empty
    // once; what another process does during that call shows from the next.
    // With the notice ring, the queue is read only when the ring says it has
    // become readable since it was last found empty.
    void take_notices();
    void enter() {
        if (depth_++ == 0) quiet_ = false;
    }
    void leave() { --depth_; }
    // Forgets a folder (and everything below it when it was renamed or removed).
    void forget(const std::filesystem::path& dir);

  private:
    struct Stamp {
        timespec mtime{}, ctime{};
        ino_t ino = 0;
        dev_t dev = 0;
        off_t size = 0;
        nlink_t nlink = 0;
        bool operator==(const Stamp& o) const;
    };
    struct Folder {
        Stamp stamp;
        Names names;
        // The same entries by name, for lookups of one name: a walk down the
        // ordered tree of a big folder costs a cache miss at every step.
        std::unordered_map<std::string_view, Entry*> by_name;
        Entry* entry(std::string_view dos_name) const {
            auto it = by_name.find(dos_name);
            return it == by_name.end() ? nullptr : it->second;
        }
        void erase(Names::iterator it) {
            by_name.erase(std::string_view(it->first));
            names.erase(it);
        }
        void clear() {
            by_name.clear();
            names.clear();
        }
        bool ambiguous = false;  // some DOS name has several host spellings
        bool stale = false;      // to be read again before its next use
        int watch = -1;          // the change notices' descriptor, -1 for none
        uint64_t used = 0;
        uint64_t generation = 0;  // new with every change of `names` (unique across indexes)
        int fd = -1;              // the folder itself (watched folders only)
    };
    static constexpr size_t kMaxFolders = 64;

    Folder* current(const std::string& dir);
    // Takes in what the host has now under `host_name`; `gone` when known.
    void entry_now(Folder* f, const std::string& dir, const std::string& host_name, bool gone,
                   bool made_file = false);
    void drop(std::unordered_map<std::string, Folder>::iterator it);
    void drop_all();
    static bool read(const std::string& dir, Folder* f);
    static bool stamp_of(const std::string& dir, Stamp* s);
    static void add(Folder* f, const std::string& host_name, Kind kind);

    std::unordered_map<std::string, Folder> folders_;
    std::unordered_map<int, std::string> watched_;  // watch descriptor -> folder
    int notices_;                // inotify descriptor; -2 before the first use, -1 for none
    bool watched_once_ = false;  // a watch was ever set (its teardown may wait)
    bool use_ring_;
    NoticeRing ring_;       // says when the notices have something to read
    bool drained_ = false;  // the queue was found empty since the ring last spoke
    static inline bool close_in_child_ = false;
    uint64_t clock_ = 0;
    uint64_t drops_ = 0;  // folders dropped: a Seen taken before names a folder no more
    // The folder used last, found again without hashing its name (most
    // lookups in a row are in the same folder); valid while no folder drops.
    std::string last_dir_;
    Folder* last_folder_ = nullptr;
    uint64_t last_drops_ = 0;
    int depth_ = 0;       // calls into the layer now running (nested ones counted)
    bool quiet_ = false;  // the queue was found empty within the current call
};

}  // namespace pc
