// A DOS stream: a host file (read in place, appended, or replaced whole at
// close) or a device (NUL, the console, any sink), with text-mode line ends,
// the end-of-file mark Ctrl-Z, push-back, position and error state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/api.h"

namespace pc {
class DriveSpace;
class Program;
}  // namespace pc

struct dos::FILE {
    struct Mode {
        bool read = false;
        bool write = false;
        bool append = false;   // every write goes to the end
        bool replace = false;  // "w": the old contents go only when the stream closes
        bool text = true;
    };
    // "r", "w", "a", each with an optional "+" and "t" or "b", in any order.
    static std::optional<Mode> parse_mode(const std::string& mode);

    using Sink = std::function<bool(const char* data, size_t n)>;

    // A stream on a host file descriptor, which it takes over. Growth of the
    // file is asked of `space` before each write (may be null).
    FILE(int fd, Mode mode, pc::DriveSpace* space);
    // A device: writes go to `sink` (an empty sink discards them); reads meet
    // the end of file at once.
    FILE(Sink sink, Mode mode);
    ~FILE();  // closes like close()
    // A stream holds its buffers (20 KB) and nearly every open makes one: the
    // blocks of ended streams are taken again instead of going back to the heap.
    static void* operator new(size_t n);
    static void operator delete(void* p) noexcept;
    FILE(const FILE&) = delete;
    FILE& operator=(const FILE&) = delete;

    // For "w": the descriptor belongs to `temp`, which takes the place of
    // `target` at close (a new name or an old one). `old_size` is what the old
    // contents occupied on the drive. Host paths as text: a copy makes one
    // stream of this kind per file.
    void set_replacement(std::string target, std::string temp, uint64_t old_size);
    // The target must not be there at close: the work file then goes instead
    // of taking the place of a file that appeared meanwhile (DOS 5Bh).
    void keep_other_file() {
        if (replacement_) replacement_->keep_other = true;
    }
    // The last close failed because such a file was there.
    bool found_other_file() const { return found_other_; }
    // The file's size as the opener has just seen it (spares a look at the host).
    void set_size(uint64_t size) {
        size_ = size;
        size_known_ = true;
    }

    int getc();
    int ungetc(int c);
    char* gets(char* buf, int n);
    size_t read(void* p, size_t size, size_t n);
    // Writes all of `n` bytes (after line-end translation) or nothing.
    bool write(const char* data, size_t n);
    // The same without translation, whatever the mode: DOS handles carry bytes
    // as they stand, also on a stream the command interpreter opened as text.
    bool write_raw(const char* data, size_t n);
    // Whether a write at the position could place its first byte: false when
    // the position lies past the end of the file by more than the drive has
    // free, so that nothing at all could be written there.
    bool room_at_position();
    long tell() const;
    int seek(long off, int whence);
    // Writes out what the stream holds back; END when that or an earlier write failed.
    int flush();
    bool eof() const { return eof_; }
    bool is_device() const { return device_; }
    // Cuts or extends the file to the position (DOS: a write of 0 bytes); 0,
    // or END when the drive has no room for the growth.
    int truncate();
    bool error() const { return error_; }
    // 0, or END when a write failed or the replacement could not be made; in
    // that case a replaced file keeps its old contents.
    int close();

    // The rest of `from` appended to this stream at its position, both in
    // binary: between two host files by the host itself, without passing
    // through the program (COPY). The growth is asked for first, as for a
    // write. After a failure this stream fails, so a replaced file keeps its
    // old contents and a new one goes at close.
    // With `keep_time` the file takes the source's modification time, as
    // COPY keeps the file date.
    enum class Copied { ok, read_failed, no_space };
    Copied copy_from(FILE& from, bool keep_time = false);

    // The file a "w" stream replaces at close; null for the others.
    const std::string* replacement_target() const {
        return replacement_ ? &replacement_->target : nullptr;
    }

    // Ends the stream as close() does, but hands its descriptor over instead
    // of closing it; -1, with the stream still open, when it cannot: a
    // device, a failed write, or a work file still to take its target's place.
    int release();

    pc::Program* owner = nullptr;
    // The host file and its index entry's version when it was opened (0: not
    // to be kept open after the stream).
    std::string host_path;
    uint64_t host_version = 0;
    bool host_writable = false;  // the descriptor was opened for reading and writing

  private:
    int raw_peek();
    bool write_bytes(const char* data, size_t n, bool translate);
    bool write_host(const char* data, size_t n);
    bool write_out();  // the held-back bytes to the file
    void discard_replacement();

    int fd_ = -1;
    bool device_ = false;
    Sink sink_;
    Mode mode_;
    pc::DriveSpace* space_ = nullptr;

    uint64_t pos_ = 0;  // byte offset in the file of the next byte
    std::vector<int> pushback_;
    bool eof_ = false;
    bool error_ = false;
    bool write_failed_ = false;
    uint64_t written_ = 0;  // device streams: bytes sent

    static constexpr size_t kBufSize = 4096;
    char buf_[kBufSize];
    uint64_t buf_base_ = 0;
    size_t buf_len_ = 0;

    // Writes are held back in one run of bytes and go out when it is full, at
    // a read, seek, flush or close: no system call per line. The file's size
    // is known from the open on, so growth is asked for without one too.
    static constexpr size_t kOutSize = 16384;
    char out_[kOutSize];
    uint64_t out_base_ = 0;  // file offset of out_[0]
    size_t out_len_ = 0;
    uint64_t out_from_size_ = 0;  // the file's size before them
    uint64_t size_ = 0;           // the file's size with the held-back bytes
    bool size_known_ = false;

    struct Replacement {
        std::string target, temp;
        uint64_t old_size = 0;
        bool keep_other = false;
    };
    std::optional<Replacement> replacement_;
    bool found_other_ = false;
};
