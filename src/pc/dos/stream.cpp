#include "pc/dos/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "pc/dos/space.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCtrlZ = 0x1A;
constexpr size_t kMaxPushback = 4;
// The most one read of the host hands out at once (Linux); a shorter answer to
// a longer request says nothing about the end.
constexpr size_t kMaxOneRead = 0x7ffff000;

uint64_t file_size(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Blocks of ended streams, ready for the next (per thread: machines may run
// side by side). More streams open at once than this come from the heap.
struct SpareStreams {
    static constexpr int kMax = 8;
    void* blocks[kMax] = {};
    int count = 0;
    ~SpareStreams() {
        while (count > 0) ::operator delete(blocks[--count]);
    }
};
thread_local SpareStreams spare_streams;

}  // namespace

void* dos::FILE::operator new(size_t n) {
    SpareStreams& s = spare_streams;
    if (n == sizeof(FILE) && s.count > 0) return s.blocks[--s.count];
    return ::operator new(n);
}

void dos::FILE::operator delete(void* p) noexcept {
    if (!p) return;
    SpareStreams& s = spare_streams;
    if (s.count < SpareStreams::kMax) {
        s.blocks[s.count++] = p;
        return;
    }
    ::operator delete(p);
}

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

void dos::FILE::set_replacement(std::string target, std::string temp, uint64_t old_size) {
    replacement_ = Replacement{std::move(target), std::move(temp), old_size};
    // The old contents count as gone while the new ones are written, as when
    // DOS truncates the file; they come back if the replacement is undone.
    if (space_) space_->adjust(-int64_t(old_size));
}

int dos::FILE::raw_peek() {
    if (fd_ < 0) return -1;
    if (pos_ >= buf_base_ && pos_ < buf_base_ + buf_len_) {
        return static_cast<unsigned char>(buf_[pos_ - buf_base_]);
    }
    if (out_len_ > 0 && !write_out()) return -1;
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
        // Plain bytes go in runs straight out of the buffer; a line end in
        // text (CR), the end mark and everything else go through getc.
        if (pushback_.empty() && !eof_ && mode_.read && fd_ >= 0 && pos_ >= buf_base_ &&
            pos_ < buf_base_ + buf_len_) {
            const char* from = buf_ + (pos_ - buf_base_);
            const size_t run = std::min(size_t(buf_base_ + buf_len_ - pos_), size_t(n - 1 - i));
            const char* stop = from;
            const char* const end = from + run;
            if (mode_.text) {
                while (stop < end && *stop != '\n' && *stop != '\r' && *stop != char(kCtrlZ)) {
                    ++stop;
                }
            } else {
                stop = static_cast<const char*>(std::memchr(from, '\n', run));
                if (stop == nullptr) stop = end;
            }
            const bool line_end = stop < end && *stop == '\n';
            const size_t k = size_t(stop - from) + (line_end ? 1 : 0);
            std::memcpy(buf + i, from, k);
            pos_ += k;
            i += int(k);
            if (line_end) break;
            if (k > 0) continue;
        }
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
    // Pushed-back bytes and the odd cases go byte by byte; the rest in runs
    // straight out of the buffer (or, for big binary reads, from the file).
    while (got < want && !pushback_.empty()) {
        int c = getc();
        if (c == END) return got / size;
        out[got++] = char(c);
    }
    while (got < want && mode_.read && !eof_ && !device_) {
        if (!mode_.text && want - got >= kBufSize && out_len_ == 0 &&
            !(pos_ >= buf_base_ && pos_ < buf_base_ + buf_len_)) {
            ssize_t r = pread(fd_, out + got, want - got, off_t(pos_));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                if (r < 0) error_ = true;
                eof_ = true;
                break;
            }
            // Less than asked of a plain file is its end: the read stops
            // there, without a second call that would only hear so.
            if (size_t(r) < want - got && want - got <= kMaxOneRead) eof_ = true;
            pos_ += uint64_t(r);
            got += size_t(r);
            continue;
        }
        if (raw_peek() < 0) {
            eof_ = true;
            break;
        }
        const char* from = buf_ + (pos_ - buf_base_);
        const size_t avail = size_t(buf_base_ + buf_len_ - pos_);
        if (mode_.text) {
            // CR LF becomes LF within the buffer; a Ctrl-Z, or a CR at its
            // end, is left to getc.
            size_t i = 0;
            while (i < avail && got < want) {
                // The bytes up to the next CR or Ctrl-Z go in one piece.
                const char* q = from + i;
                size_t run = std::min(avail - i, want - got);
                if (const void* cr = std::memchr(q, '\r', run)) {
                    run = size_t(static_cast<const char*>(cr) - q);
                }
                if (const void* z = std::memchr(q, kCtrlZ, run)) {
                    run = size_t(static_cast<const char*>(z) - q);
                }
                std::memcpy(out + got, q, run);
                got += run;
                i += run;
                if (i >= avail || got >= want) break;
                const char c = from[i];
                if (c == char(kCtrlZ)) break;
                if (i + 1 >= avail) break;  // a CR at the buffer's end
                if (from[i + 1] == '\n') ++i;
                out[got++] = from[i++];
            }
            pos_ += i;
            if (i == 0) {
                int c = getc();
                if (c == END) break;
                out[got++] = char(c);
            }
            continue;
        }
        const size_t run = std::min(avail, want - got);
        std::memcpy(out + got, from, run);
        pos_ += run;
        got += run;
    }
    if (got < want && (!mode_.read || device_)) {
        while (got < want) {
            int c = getc();
            if (c == END) break;
            out[got++] = char(c);
        }
    }
    return got / size;
}

bool dos::FILE::write(const char* data, size_t n) { return write_bytes(data, n, mode_.text); }

bool dos::FILE::write_raw(const char* data, size_t n) { return write_bytes(data, n, false); }

bool dos::FILE::write_bytes(const char* data, size_t n, bool translate) {
    if (!mode_.write) {
        error_ = true;  // a misuse, not a lost write: close still succeeds
        return false;
    }
    bool ok;
    if (translate && std::memchr(data, '\n', n) != nullptr) {
        // CR LF for each line end, through a small buffer unless the text is big.
        size_t lf = 0;
        for (const char* p = data;
             (p = static_cast<const char*>(std::memchr(p, '\n', size_t(data + n - p)))) != nullptr;
             ++p) {
            ++lf;
        }
        char small[1024];
        std::string big;
        char* to = small;
        if (n + lf > sizeof small) {
            big.resize(n + lf);
            to = big.data();
        }
        size_t k = 0;
        for (const char* p = data; p < data + n;) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(data + n - p)));
            const size_t run = size_t((nl ? nl : data + n) - p);
            std::memcpy(to + k, p, run);
            k += run;
            p += run;
            if (nl) {
                to[k++] = '\r';
                to[k++] = '\n';
                ++p;
            }
        }
        ok = device_ ? (!sink_ || sink_(to, k)) : write_host(to, k);
        if (ok && device_) written_ += k;
    } else if (device_) {
        ok = !sink_ || sink_(data, n);
        if (ok) written_ += n;
    } else {
        ok = write_host(data, n);
    }
    if (!ok) error_ = write_failed_ = true;
    return ok;
}

bool dos::FILE::write_host(const char* data, size_t n) {
    if (fd_ < 0) return false;
    pushback_.clear();
    buf_len_ = 0;
    if (!size_known_) {
        size_ = file_size(fd_);
        size_known_ = true;
    }
    uint64_t off = mode_.append ? size_ : pos_;
    uint64_t end = off + n;
    uint64_t grow = end > size_ ? end - size_ : 0;
    // Asked before anything is written, so a record never lands half on disk.
    if (space_ && !space_->reserve(grow)) return false;
    if (out_len_ > 0 && (off != out_base_ + out_len_ || out_len_ + n > kOutSize)) {
        if (!write_out()) {
            if (space_) space_->adjust(-int64_t(grow));
            return false;
        }
    }
    if (out_len_ == 0) {
        out_base_ = off;
        out_from_size_ = size_;
    }
    if (n <= kOutSize) {
        std::memcpy(out_ + out_len_, data, n);
        out_len_ += n;
        size_ = std::max(size_, end);
        pos_ = end;
        return true;
    }
    const uint64_t before = size_;
    size_t done = 0;
    while (done < n) {
        ssize_t w = pwrite(fd_, data + done, n - done, off_t(off + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (grow > 0 && ftruncate(fd_, off_t(before)) != 0) error_ = true;
            if (space_) space_->adjust(-int64_t(grow));
            return false;
        }
        done += size_t(w);
    }
    size_ = std::max(size_, end);
    pos_ = end;
    return true;
}

bool dos::FILE::write_out() {
    if (mode_.append) {
        // Another stream may have appended meanwhile: the run goes to the end.
        const uint64_t now = file_size(fd_);
        if (now != out_from_size_) {
            out_base_ = now;
            out_from_size_ = now;
            size_ = now + out_len_;
            pos_ = size_;
        }
    }
    size_t done = 0;
    while (done < out_len_) {
        ssize_t w = pwrite(fd_, out_ + done, out_len_ - done, off_t(out_base_ + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // None of the held-back records stays: the file goes back to where
            // it ended before them, and the stream reports the failure.
            const uint64_t keep = out_from_size_;
            if (size_ > keep) {
                if (ftruncate(fd_, off_t(keep)) != 0) error_ = true;
                if (space_) space_->adjust(-int64_t(size_ - keep));
                size_ = keep;
            }
            out_len_ = 0;
            error_ = write_failed_ = true;
            return false;
        }
        done += size_t(w);
    }
    out_len_ = 0;
    return true;
}

int dos::FILE::flush() {
    if (out_len_ > 0 && fd_ >= 0) write_out();
    return error_ ? END : 0;
}

dos::FILE::Copied dos::FILE::copy_from(FILE& from, bool keep_time) {
    if (!mode_.write) {
        error_ = true;
        return Copied::no_space;
    }
    const bool host = !device_ && !from.device_ && fd_ >= 0 && from.fd_ >= 0 && !mode_.text &&
                      !from.mode_.text && from.mode_.read && from.pushback_.empty() && !from.eof_;
    // One block per thread: machines may run side by side.
    thread_local char block[1 << 16];
    if (!host) {
        // A device on either side: through the program's own reads and writes.
        size_t n;
        while ((n = from.read(block, 1, sizeof block)) > 0) {
            if (!write(block, n)) return Copied::no_space;
        }
        return from.error() ? Copied::read_failed : Copied::ok;
    }
    if ((out_len_ > 0 && !write_out()) || (from.out_len_ > 0 && !from.write_out())) {
        error_ = write_failed_ = true;
        return Copied::no_space;
    }
    pushback_.clear();
    buf_len_ = 0;
    if (!size_known_) {
        size_ = file_size(fd_);
        size_known_ = true;
    }
    struct stat from_st {};
    const uint64_t from_size = fstat(from.fd_, &from_st) == 0 ? uint64_t(from_st.st_size) : 0;
    const uint64_t want = from_size > from.pos_ ? from_size - from.pos_ : 0;
    const uint64_t off = mode_.append ? size_ : pos_;
    const uint64_t end = off + want;
    const uint64_t grow = end > size_ ? end - size_ : 0;
    if (space_ && !space_->reserve(grow)) {
        error_ = write_failed_ = true;
        return Copied::no_space;
    }
    const uint64_t before = size_;
    loff_t in = loff_t(from.pos_), out = loff_t(off);
    uint64_t done = 0;
    // A file that fits one block goes through it (one read, one write): for
    // small files the kernel's own copy costs more than that.
    bool kernel = want > sizeof block, read_failed = false, write_failed = false;
    while (done < want) {
        ssize_t n = -1;
        if (kernel) {
            n = copy_file_range(from.fd_, &in, fd_, &out, size_t(want - done), 0);
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                kernel = false;  // not between these two: by hand
                continue;
            }
        } else {
            n = pread(from.fd_, block, size_t(std::min<uint64_t>(sizeof block, want - done)), in);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                read_failed = n < 0;
                break;
            }
            for (ssize_t put = 0; put < n;) {
                ssize_t w = pwrite(fd_, block + put, size_t(n - put), out + put);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    write_failed = true;
                    break;
                }
                put += w;
            }
            if (write_failed) break;
            in += n;
            out += n;
        }
        if (n == 0) break;  // the source ended early (cut by someone else)
        if (n > 0) done += uint64_t(n);
    }
    from.pos_ = uint64_t(in);
    from.buf_len_ = 0;
    from.eof_ = true;
    if (read_failed || write_failed) {
        if (grow > 0 && ftruncate(fd_, off_t(before)) != 0) error_ = true;
        if (space_) space_->adjust(-int64_t(grow));
        error_ = write_failed_ = true;
        if (read_failed) from.error_ = true;
        return read_failed ? Copied::read_failed : Copied::no_space;
    }
    if (done < want && space_) space_->adjust(-int64_t(want - done));
    pos_ = off + done;
    size_ = std::max(size_, pos_);
    if (keep_time) {
        const timespec times[2] = {from_st.st_atim, from_st.st_mtim};
        futimens(fd_, times);
    }
    return Copied::ok;
}

bool dos::FILE::room_at_position() {
    if (device_ || fd_ < 0 || !space_ || mode_.append || !mode_.write) return true;
    if (!size_known_) {
        size_ = file_size(fd_);
        size_known_ = true;
    }
    const uint64_t at = uint64_t(tell());
    return at <= size_ || at - size_ < space_->free_bytes();
}

long dos::FILE::tell() const {
    if (device_) return long(written_);
    uint64_t back = pushback_.size();
    return long(pos_ > back ? pos_ - back : 0);
}

int dos::FILE::seek(long off, int whence) {
    if (device_) return off == 0 ? 0 : END;
    if (fd_ < 0) return END;
    if (out_len_ > 0 && !write_out()) return END;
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
}

int dos::FILE::close() {
    if (device_) {
        device_ = false;
        sink_ = nullptr;
        return write_failed_ ? END : 0;
    }
    if (fd_ < 0) return END;
    if (out_len_ > 0) write_out();
    int rc = write_failed_ ? END : 0;
    if (::close(fd_) != 0) rc = END;
    fd_ = -1;
    if (replacement_) {
        const unsigned how = replacement_->keep_other ? RENAME_NOREPLACE : 0;
        if (rc == 0 && ::renameat2(AT_FDCWD, replacement_->temp.c_str(), AT_FDCWD,
                                   replacement_->target.c_str(), how) != 0) {
            found_other_ = errno == EEXIST;
            rc = END;
        }
        if (rc != 0) discard_replacement();
        replacement_.reset();
    }
    return rc;
}

int dos::FILE::release() {
    if (device_ || fd_ < 0 || write_failed_ || replacement_) return -1;
    if (out_len_ > 0 && !write_out()) return -1;
    const int fd = fd_;
    fd_ = -1;
    replacement_.reset();
    return fd;
}

int dos::FILE::truncate() {
    if (device_) return 0;
    if (fd_ < 0 || !mode_.write) return END;
    // Held writes go out first: the host's size must count them, once.
    if (out_len_ > 0 && !write_out()) return END;
    uint64_t size = file_size(fd_);
    uint64_t at = uint64_t(tell());
    if (at > size && space_ && !space_->reserve(at - size)) {
        error_ = true;  // refused before anything changed: nothing is lost
        return END;
    }
    if (ftruncate(fd_, off_t(at)) != 0) {
        if (at > size && space_) space_->adjust(-int64_t(at - size));
        error_ = true;
        return END;
    }
    if (at < size && space_) space_->adjust(-int64_t(size - at));
    size_ = at;
    size_known_ = true;
    pos_ = at;
    pushback_.clear();
    buf_len_ = 0;
    eof_ = false;
    return 0;
}
