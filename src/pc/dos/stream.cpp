#include "pc/dos/stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "pc/dos/space.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCtrlZ = 0x1A;
constexpr size_t kMaxPushback = 4;

uint64_t file_size(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

}  // namespace

std::optional<dos::FILE::Mode> dos::FILE::parse_mode(const std::string& mode) {
    if (mode.empty()) return std::nullopt;
    Mode m;
    switch (mode[0]) {
        case 'r':
            m.read = true;
            break;
        case 'w':
            m.write = m.replace = true;
            break;
        case 'a':
            m.write = m.append = true;
            break;
        default:
            return std::nullopt;
    }
    bool plus = false, t = false, b = false;
    for (size_t i = 1; i < mode.size(); ++i) {
        char c = mode[i];
        bool* seen = c == '+' ? &plus : c == 't' ? &t : c == 'b' ? &b : nullptr;
        if (!seen || *seen) return std::nullopt;
        *seen = true;
    }
    if (t && b) return std::nullopt;
    if (plus) m.read = m.write = true;
    m.text = !b;
    return m;
}

dos::FILE::FILE(int fd, Mode mode, pc::DriveSpace* space) : fd_(fd), mode_(mode), space_(space) {}

dos::FILE::FILE(Sink sink, Mode mode) : device_(true), sink_(std::move(sink)), mode_(mode) {}

dos::FILE::~FILE() { close(); }

void dos::FILE::set_replacement(fs::path target, fs::path temp, bool created, uint64_t old_size) {
    replacement_ = Replacement{std::move(target), std::move(temp), created, old_size};
    // The old contents count as gone while the new ones are written, as when
    // DOS truncates the file; they come back if the replacement is undone.
    if (space_) space_->adjust(-int64_t(old_size));
}

int dos::FILE::raw_peek() {
    if (fd_ < 0) return -1;
    if (pos_ >= buf_base_ && pos_ < buf_base_ + buf_len_) {
        return static_cast<unsigned char>(buf_[pos_ - buf_base_]);
    }
    ssize_t n;
    do {
        n = pread(fd_, buf_, kBufSize, off_t(pos_));
    } while (n < 0 && errno == EINTR);
    buf_base_ = pos_;
    buf_len_ = n > 0 ? size_t(n) : 0;
    if (n < 0) error_ = true;
    return n > 0 ? static_cast<unsigned char>(buf_[0]) : -1;
}

int dos::FILE::getc() {
    if (!mode_.read) {
        // Also the end of the file, so that a loop waiting for it ends.
        error_ = eof_ = true;
        return END;
    }
    if (!pushback_.empty()) {
        int c = pushback_.back();
        pushback_.pop_back();
        return c;
    }
    if (eof_) return END;
    int c = raw_peek();
    if (c < 0 || (mode_.text && c == kCtrlZ)) {
        eof_ = true;  // the position stays on the Ctrl-Z
        return END;
    }
    ++pos_;
    if (mode_.text && c == '\r' && raw_peek() == '\n') {
        ++pos_;
        return '\n';
    }
    return c;
}

int dos::FILE::ungetc(int c) {
    if (c == END || !mode_.read || pushback_.size() >= kMaxPushback) return END;
    pushback_.push_back(static_cast<unsigned char>(c));
    eof_ = false;
    return static_cast<unsigned char>(c);
}

char* dos::FILE::gets(char* buf, int n) {
    if (!buf || n <= 0) return nullptr;
    int i = 0;
    while (i < n - 1) {
        int c = getc();
        if (c == END) break;
        buf[i++] = char(c);
        if (c == '\n') break;
    }
    buf[i] = '\0';
    return (i == 0 && n > 1) ? nullptr : buf;
}

size_t dos::FILE::read(void* p, size_t size, size_t n) {
    if (size == 0 || n == 0 || !p) return 0;
    if (n > SIZE_MAX / size) n = SIZE_MAX / size;
    auto* out = static_cast<char*>(p);
    size_t want = size * n, got = 0;
    while (got < want) {
        int c = getc();
        if (c == END) break;
        out[got++] = char(c);
    }
    return got / size;
}

bool dos::FILE::write(const char* data, size_t n) {
    if (!mode_.text) return write_raw(data, n);
    std::string bytes;
    bytes.reserve(n + n / 8);
    for (size_t i = 0; i < n; ++i) {
        if (data[i] == '\n') bytes += '\r';
        bytes += data[i];
    }
    return put(bytes);
}

bool dos::FILE::write_raw(const char* data, size_t n) { return put(std::string(data, n)); }

bool dos::FILE::put(const std::string& bytes) {
    if (!mode_.write) {
        error_ = true;  // a misuse, not a lost write: close still succeeds
        return false;
    }
    bool ok;
    if (device_) {
        ok = !sink_ || sink_(bytes.data(), bytes.size());
        if (ok) written_ += bytes.size();
    } else {
        ok = write_host(bytes);
    }
    if (!ok) error_ = write_failed_ = true;
    return ok;
}

bool dos::FILE::write_host(const std::string& bytes) {
    if (fd_ < 0) return false;
    pushback_.clear();
    buf_len_ = 0;
    uint64_t size = file_size(fd_);
    uint64_t off = mode_.append ? size : pos_;
    uint64_t end = off + bytes.size();
    uint64_t grow = end > size ? end - size : 0;
    // Asked before anything is written, so a record never lands half on disk.
    if (space_ && !space_->reserve(grow)) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(off + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (grow > 0 && ftruncate(fd_, off_t(size)) != 0) error_ = true;
            if (space_) space_->adjust(-int64_t(grow));
            return false;
        }
        done += size_t(w);
    }
    pos_ = end;
    return true;
}

long dos::FILE::tell() const {
    if (device_) return long(written_);
    uint64_t back = pushback_.size();
    return long(pos_ > back ? pos_ - back : 0);
}

int dos::FILE::seek(long off, int whence) {
    if (device_) return off == 0 ? 0 : END;
    if (fd_ < 0) return END;
    int64_t base = whence == SEEK_FROM_START     ? 0
                   : whence == SEEK_FROM_CURRENT ? int64_t(tell())
                   : whence == SEEK_FROM_END     ? int64_t(file_size(fd_))
                                                 : -1;
    if (base < 0 || base + off < 0) return END;
    pos_ = uint64_t(base + off);
    pushback_.clear();
    eof_ = false;
    return 0;
}

void dos::FILE::discard_replacement() {
    std::error_code ec;
    if (space_) {
        struct stat st {};
        uint64_t temp_size = stat(replacement_->temp.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
        space_->adjust(int64_t(replacement_->old_size) - int64_t(temp_size));
    }
    fs::remove(replacement_->temp, ec);
    // A file that did not exist before the stream goes again.
    if (replacement_->created) fs::remove(replacement_->target, ec);
}

int dos::FILE::close() {
    if (device_) {
        device_ = false;
        sink_ = nullptr;
        return write_failed_ ? END : 0;
    }
    if (fd_ < 0) return END;
    int rc = write_failed_ ? END : 0;
    if (::close(fd_) != 0) rc = END;
    fd_ = -1;
    if (replacement_) {
        if (rc == 0 && ::rename(replacement_->temp.c_str(), replacement_->target.c_str()) != 0) {
            rc = END;
        }
        if (rc != 0) discard_replacement();
        replacement_.reset();
    }
    return rc;
}

int dos::FILE::truncate() {
    if (device_) return 0;
    if (fd_ < 0 || !mode_.write) return END;
    uint64_t size = file_size(fd_);
    uint64_t at = uint64_t(tell());
    if (at > size && space_ && !space_->reserve(at - size)) {
        error_ = write_failed_ = true;
        return END;
    }
    if (ftruncate(fd_, off_t(at)) != 0) {
        if (at > size && space_) space_->adjust(-int64_t(at - size));
        error_ = true;
        return END;
    }
    if (at < size && space_) space_->adjust(-int64_t(size - at));
    pos_ = at;
    pushback_.clear();
    buf_len_ = 0;
    eof_ = false;
    return 0;
}
