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
    FILE(const FILE&) = delete;
    FILE& operator=(const FILE&) = delete;

    // For "w": the descriptor belongs to `temp`, which takes the place of
    // `target` at close. `created` says the (empty) target was made at open,
    // `old_size` is what the old contents occupied on the drive.
    void set_replacement(std::filesystem::path target, std::filesystem::path temp, bool created,
                         uint64_t old_size);

    int getc();
    int ungetc(int c);
    char* gets(char* buf, int n);
    size_t read(void* p, size_t size, size_t n);
    // Writes all of `n` bytes (after line-end translation) or nothing.
    bool write(const char* data, size_t n);
    // The same without translation, whatever the mode: DOS handles carry bytes
    // as they stand, also on a stream the command interpreter opened as text.
    bool write_raw(const char* data, size_t n);
    long tell() const;
    int seek(long off, int whence);
    int flush() const { return error_ ? dos::END : 0; }
    bool eof() const { return eof_; }
    bool is_device() const { return device_; }
    // Cuts or extends the file to the position (DOS: a write of 0 bytes); 0,
    // or END when the drive has no room for the growth.
    int truncate();
    bool error() const { return error_; }
    // 0, or END when a write failed or the replacement could not be made; in
    // that case a replaced file keeps its old contents.
    int close();

    pc::Program* owner = nullptr;

  private:
    int raw_peek();
    bool put(const std::string& bytes);
    bool write_host(const std::string& bytes);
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

    struct Replacement {
        std::filesystem::path target, temp;
        bool created = false;
        uint64_t old_size = 0;
    };
    std::optional<Replacement> replacement_;
};
