// The drive table: drive letters mapped to host folders (or disk sets of
// folders), the current drive, a current directory per drive, and the mapping
// of DOS paths to host paths that never leaves a drive's folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dirindex.h"
#include "pc/dos/paths.h"
#include "pc/dos/space.h"

namespace pc {

class CdFiles;

// DOS error codes as function 59h would report them.
enum class DosError : int {
    none = 0,
    file_not_found = 2,
    path_not_found = 3,
    access_denied = 5,
    invalid_handle = 6,
    invalid_access = 12,
    invalid_drive = 15,
    current_directory = 16,
    not_same_device = 17,
    no_more_files = 18,
    not_ready = 21,  // no disk (or disc) in the drive
    disk_full = 39,
    file_exists = 80,
};

// A DOS path mapped onto the host.
struct Resolved {
    int drive = 0;
    std::vector<std::string> parts;  // DOS names from the drive's root
    std::string host;  // the entry's real host path when it exists (text: made per lookup)
    bool exists = false;
    bool directory = false;
    bool plain = false;    // a plain file (no link), as the folder's index knows it
    uint64_t version = 0;  // its index entry's version (DirIndex::Entry)
    dospath::Device device = dospath::Device::none;
    bool cd = false;  // on a drive of the CD-ROM extensions: no host entry
    // The folder that holds the entry (or would hold it), when its index
    // follows it; `host` ends in the entry's name there.
    DirIndex::Seen where;
};

class Drives {
  public:
    static constexpr int kCount = 26;
    static constexpr size_t kMaxDirText = 63;  // "VX\SUB" without drive and leading '\'

    // Maps drive `d` (0 = A:) to existing folders; the first one is inserted.
    void add(int d, std::vector<std::filesystem::path> folders, std::optional<uint64_t> fixed_free);

    // Drive `d` served by the CD-ROM extensions (see cdfiles.h).
    void add_cd(int d, CdFiles* files);
    CdFiles* cd(int d) const { return exists(d) ? drives_[d].cd : nullptr; }

    bool exists(int d) const;
    int current() const { return current_; }
    void set_current(int d);
    int disk_count(int d) const;
    int inserted(int d) const;  // 1-based; 0 for no such drive or no disk in it
    // 1-based; keeps the directory when the disk has it. 0 takes the disk
    // out: the drive stays, and what needs its disk fails as not ready.
    bool insert(int d, int n);
    bool ready(int d) const { return exists(d) && drives_[d].inserted >= 0; }
    bool any_empty() const;  // a drive without its disk (most calls need not look further)
    // The drive whose disk a path needs when that drive is empty (a device
    // name needs none); false when the path can be looked up.
    bool unready(const std::string& dos_path, int* drive) const;
    const std::filesystem::path& root(int d) const;  // inserted disk's folder ("" when empty)
    DriveSpace* space(int d);
    const DriveSpace* space(int d) const;

    std::string cwd(int d) const;  // "" at the root, "VX\SUB" below it
    const std::vector<std::string>& cwd_parts(int d) const;
    bool set_cwd(int d, std::vector<std::string> parts);

    // The drive and the DOS names of a path, with "." and ".." applied to the
    // text (".." at the root stays there); nothing is looked up.
    bool lexical(const std::string& dos_path, int* drive, std::vector<std::string>* parts,
                 DosError* err) const;
    // Maps a path onto the host. The directories on the way must exist; the
    // last entry must exist too unless `must_exist` is false. nullopt with the
    // error when refused; symlinks leading out of the drive are refused.
    std::optional<Resolved> resolve(const std::string& dos_path, bool must_exist,
                                    DosError* err) const;
    // The text "C:\VX\FILE.TXT" of a drive and its names.
    static std::string text(int d, const std::vector<std::string>& parts);
    // Whether `p` (resolved on the host) lies inside drive `d`'s folder.
    bool inside(int d, const std::filesystem::path& p) const;

    // The character devices of loaded drivers: `named` says whether one has
    // the name of a path's last component. A path so named is that device,
    // in any directory and with any extension, as the built-in ones are.
    // `changed` after the chain may have changed (answers known are dropped).
    void set_device_chain(std::function<bool(std::string_view)> named) {
        device_named_ = std::move(named);
        changed_drives();
    }
    void device_chain_changed() { changed_drives(); }

    // The folder indexes behind every lookup.
    DirIndex& index() const { return index_; }
    // The layer itself made, removed (`gone`) or replaced the host entry `host`;
    // `made_file` when it has just created it as a plain file.
    void changed(const std::string& host, bool gone = false, bool made_file = false) const;
    // The same for an entry `host_name` of host folder `dir`.
    void changed_in(const std::string& dir, const std::string& host_name, bool gone,
                    bool made_file) const {
        index_.changed(dir, host_name, gone, made_file);
    }

    // One call into the layer, for as long as it lives: the host's change
    // notices are read until found empty once, not at every lookup of the
    // call. Calls may nest; the outermost one counts.
    class Call {
      public:
        explicit Call(const Drives& d) : index_(d.index_) { index_.enter(); }
        ~Call() { index_.leave(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

      private:
        DirIndex& index_;
    };
    // The layer removed or renamed the host folder `host`.
    void forget(const std::filesystem::path& host) const { index_.forget(host); }

  private:
    struct Drive {
        bool used = false;
        std::vector<std::filesystem::path> disks;
        int inserted = 0;  // index into disks; -1: no disk in the drive
        std::vector<std::string> cwd;
        std::optional<DriveSpace> space;
        CdFiles* cd = nullptr;
    };
    enum class Found { yes, no, refused };
    // The host entry of `dir` that DOS sees as `name` (case not regarded).
    // `seen`, when given, gets what the answer rests on (see DirIndex::Seen);
    // an answer through a link rests on more than the index and gets none.
    Found find_entry(int d, const std::string& dir, const std::string& name, std::string* out,
                     bool* directory, bool* plain = nullptr, uint64_t* version = nullptr,
                     DirIndex::Seen* seen = nullptr) const;
    bool dir_exists(int d, const std::vector<std::string>& parts) const;

    // The answers of the last lookups, each with the folders it rests on: the
    // same text asked again takes its answer without a walk while none of
    // those folders changed and the drives, disks, current drive and
    // directories are as they were. A program asks for the same few paths
    // again and again (the source of a copy is looked for, copied, and read
    // back to check it).
    static constexpr size_t kRemembered = 16, kRestsOn = 4;
    struct Remembered {
        uint64_t key = 0;  // of the text, looked at first
        std::string text;
        bool must_exist = false;
        uint64_t epoch = 0;  // 0: an empty slot
        size_t count = 0;
        DirIndex::Seen rests_on[kRestsOn];
        Resolved answer;
    };
    static uint64_t key_of(const std::string& text, bool must_exist);
    const Resolved* remembered(uint64_t key, const std::string& text, bool must_exist) const;
    void changed_drives() { ++epoch_; }

    Drive drives_[kCount];
    int current_ = 2;
    mutable DirIndex index_;
    mutable Remembered remembered_[kRemembered];
    mutable size_t next_slot_ = 0;
    uint64_t epoch_ = 1;
    std::function<bool(std::string_view)> device_named_;
};

}  // namespace pc
