// The DOS file services of one virtual PC: drives and disk sets from the
// machine file, current drive and directories, streams, directories, delete,
// rename, find-first and free space. Results follow the C library (0 or -1,
// a stream or null); last_error() says why the last call failed.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/dos/drives.h"
#include "pc/dos/find.h"
#include "pc/dos/stream.h"

namespace pc {

class Ini;
class Machine;
class Program;

class Dos {
  public:
    // [drives]: "C = /host/dir", "A = /d1;/d2" (a disk set, disk 1 inserted);
    // [free]: "C = bytes" fixes the free space of a drive. The folder of a
    // single drive C: to Z: is created when missing; the folders of A:, B: and
    // of disk sets must exist. A bad entry throws IniError with its line.
    explicit Dos(Machine& m);
    // The same without a machine: console output goes to `console`.
    Dos(const Ini& ini, dos::FILE::Sink console);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // Drives (0 = A:).
    int current_drive() const { return drives_.current(); }
    void set_current_drive(int d) { drives_.set_current(d); }  // unknown drives are ignored
    bool drive_exists(int d) const { return drives_.exists(d); }
    int disk_count(int d) const { return drives_.disk_count(d); }
    int inserted_disk(int d) const { return drives_.inserted(d); }
    bool insert_disk(int d, int n) { return drives_.insert(d, n); }  // closes nothing
    void insert_next_disk(int d);                                    // wraps to disk 1
    const Drives& drives() const { return drives_; }
    // A driver may have joined the device chain (see Drives::set_device_chain).
    void device_chain_changed() { drives_.device_chain_changed(); }
    // A drive letter of the CD-ROM extensions; its files come from `files`.
    void add_cd_drive(int d, CdFiles* files) { drives_.add_cd(d, files); }

    // Host path of a DOS path, confined to its drive; nullopt when refused, for
    // a device, or when a directory on the way (or, with `must_exist`, the
    // entry itself) is missing. New names come out upper case and 8.3.
    std::optional<std::filesystem::path> host_path(const std::string& dos_path,
                                                   bool must_exist) const;
    // "C:\VX\FILE.TXT": drive, current directory, "." and ".." applied; "" for
    // a path DOS refuses.
    std::string full_dos_path(const std::string& dos_path) const;
    dospath::Device device_of(const std::string& dos_path) const;
    // What a path names, in one lookup (its kind, DOS names and host path);
    // nullopt when refused or, with `must_exist`, missing.
    std::optional<Resolved> lookup(const std::string& dos_path, bool must_exist) const;
    bool exists(const std::string& dos_path) const;  // a file, a directory or a device
    bool is_directory(const std::string& dos_path) const;

    // Streams. `owner` is the program that opened it (for close_all).
    dos::FILE* open(const std::string& path, const std::string& mode, Program* owner);
    // The same for what lookup() has just found (within the same call into
    // the layer): no second lookup of the path.
    dos::FILE* open(const Resolved& found, const std::string& mode, Program* owner);
    // A binary stream whose bytes go to `sink` (standard output, redirection).
    dos::FILE* open_sink(dos::FILE::Sink sink, Program* owner);
    bool is_open(const dos::FILE* f) const;
    // Whether an open stream writes the file that takes the place of host
    // path `host` at its close (a new name is not there before that).
    bool being_written(const std::string& host) const;
    int close(dos::FILE* f);
    // Closes the streams opened by `owner` (but not `keep`); returns how many.
    int close_all(Program* owner, const dos::FILE* keep = nullptr);

    // Files and directories: 0, or -1 with last_error().
    int remove(const std::string& path);
    int rename(const std::string& from, const std::string& to);
    int mkdir(const std::string& path);
    int chdir(const std::string& path);  // the directory of the drive named (not the current drive)
    int rmdir(
        const std::string& path);  // not the root, not a drive's current directory, only empty
    // Current directory of drive `d` (0 = A:): "" at the root, "VX\SUB" below.
    std::optional<std::string> current_dir(int d) const;
    std::string getcwd() const;  // "C:\" or "C:\VX"

    int findfirst(const std::string& pattern, dos::ffblk* blk, int attrib);
    int findnext(dos::ffblk* blk);

    // DOS function 36h; `drive` 0 = current, 1 = A:. -1 for an unknown drive.
    int getdfree(int drive, dos::dfree* d) const;

    DosError last_error() const { return last_error_; }

  private:
    int fail(DosError e) const;
    std::optional<Resolved> resolve(const std::string& path, bool must_exist) const;
    // Where the host reaches what a lookup found: one step from its folder's
    // descriptor when the index has one, else the whole path. For use at
    // once, before the next lookup.
    struct At {
        int dir;
        const char* name;
    };
    At at(const Resolved& r) const;
    dos::FILE* add(std::unique_ptr<dos::FILE> f, Program* owner);
    dos::FILE* open_found(const Resolved& r, const dos::FILE::Mode& m, Program* owner);
    // `kept`: a descriptor of the file taken from an earlier stream, with
    // `st` as the host has just told of it.
    dos::FILE* open_host(const Resolved& r, const dos::FILE::Mode& m, int kept = -1,
                         const struct stat* st = nullptr);
    dos::FILE* open_replacing(const Resolved& r, const dos::FILE::Mode& m);
    dos::FILE* open_cd(const Resolved& r, const dos::FILE::Mode& m, Program* owner);
    dos::FILE::Sink device_sink(dospath::Device d) const;
    // Staging files: swept once per host folder and run, created beside their target.
    void sweep(const std::string& dir);
    int make_staging(const std::filesystem::path& dir, std::string* path);
    // `st`: the file as the opener has just seen it on the host.
    bool break_link(const Resolved& r, const struct stat& st);
    // Descriptors of closed streams, kept for the next read of the same file
    // (the script opened again for every file copied, the check after a copy)
    // and, when opened for writing too, for the next append (the uninstall
    // log, one entry per file copied): taken again only while the folder's
    // index holds the entry in the version it had when the descriptor was
    // opened.
    struct Kept {
        std::string path;
        uint64_t version = 0;
        int fd = -1;
        uint64_t used = 0;
        bool writable = false;
    };
    static constexpr size_t kMaxKept = 8;
    void keep(const std::string& path, uint64_t version, int fd, bool writable);
    // -1 when none is kept for this version (or, with `write`, none that writes).
    int take_kept(const std::string& path, uint64_t version, bool write = false);
    void drop_kept(const std::string& path);

    Drives drives_;
    dos::FILE::Sink console_;
    // The sink of printer port `n` (0 = LPT1); an empty sink swallows the bytes.
    std::function<dos::FILE::Sink(int n)> printer_;
    std::set<std::string> swept_;  // host folders, by their text
    std::string last_swept_;       // the last of them, looked at first
    std::vector<std::unique_ptr<dos::FILE>> streams_;
    std::vector<Kept> kept_;
    uint64_t kept_clock_ = 0;
    Searches searches_;
    mutable DosError last_error_ = DosError::none;
};

}  // namespace pc
