// The kit's DOS streams over the handle functions of int 21h: text mode (CR LF
// and Ctrl-Z) in the library, a read buffer, all-or-nothing writes, and "w"
// streams written to a new file that takes the old one's place at close.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dosrt/pm32/dos.h"
#include "pc/api.h"

using pm32::RmRegs;

// What fopen resets; the buffer and the names are filled as they are used.
struct StreamState {
    bool open = false;
    bool device = false;  // standard output: handle 1, no position
    bool read = false, write = false, append = false, replace = false, text = true;
    bool eof = false, error = false, write_failed = false, created = false;
    uint16_t handle = 0;
    uint32_t pos = 0;  // offset of the next byte
    uint32_t written = 0;
    int pushback[4] = {};
    int npush = 0;
    uint32_t buf_base = 0, buf_len = 0;
    long at = -1;    // where DOS has the handle, when known: a read there needs no seek
    long size = -1;  // a replacement's new file, the stream's alone: its size
};

struct dos::FILE : StreamState {
    char buf[512];
    char target[dosrt::PATH_MAX_DOS];
    char temp[dosrt::PATH_MAX_DOS];
};

namespace {

constexpr int MAX_STREAMS = 20;
constexpr int CTRL_Z = 0x1A;
using word32 = uint32_t __attribute__((may_alias, aligned(1)));
dos::FILE streams[MAX_STREAMS];
dos::FILE out_stream;
unsigned temp_serial = 0;
// Opening or closing a stream: a Ctrl-C waits for it (a "w" stream's new
// file takes the old one's place only at the end of its close).
int stream_work = 0;
struct StreamWork {
    StreamWork() { ++stream_work; }
    ~StreamWork() { --stream_work; }
    StreamWork(const StreamWork&) = delete;
    StreamWork& operator=(const StreamWork&) = delete;
};

bool parse_mode(const char* mode, dos::FILE& f) {
    if (!mode || !*mode) return false;
    switch (mode[0]) {
        case 'r':
            f.read = true;
            break;
        case 'w':
            f.write = f.replace = true;
            break;
        case 'a':
            f.write = f.append = true;
            break;
        default:
            return false;
    }
    bool plus = false, t = false, b = false;
    for (const char* p = mode + 1; *p; ++p) {
        bool* seen = *p == '+' ? &plus : *p == 't' ? &t : *p == 'b' ? &b : nullptr;
        if (!seen || *seen) return false;
        *seen = true;
    }
    if (t && b) return false;
    if (plus) f.read = f.write = true;
    f.text = !b;
    return true;
}

void fill_temp_name(dos::FILE& f) {
    // The new contents go next to the old file, so the final rename stays on
    // the same drive and directory.
    std::strcpy(f.temp, f.target);
    char* name = f.temp;
    for (char* p = f.temp; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    std::snprintf(name, sizeof f.temp - size_t(name - f.temp), "VX%06X.$$$",
                  ++temp_serial & 0xFFFFFF);
}

// Puts the handle at the stream's position, unless DOS has it there already;
// after the call that reads or writes next, where DOS has it is not known.
bool place(dos::FILE& f) {
    const bool there = f.at == long(f.pos);
    f.at = -1;
    return there || dosrt::seek(f.handle, f.pos, 0);
}

int raw_peek(dos::FILE& f) {
    if (f.pos >= f.buf_base && f.pos < f.buf_base + f.buf_len)
        return static_cast<unsigned char>(f.buf[f.pos - f.buf_base]);
    f.buf_base = f.pos;
    f.buf_len = 0;
    if (!place(f)) {
        f.error = true;
        return -1;
    }
    int n = dosrt::read(f.handle, f.buf, sizeof f.buf);
    if (n < 0) {
        f.error = true;
        return -1;
    }
    f.at = long(f.pos) + n;
    f.buf_len = uint32_t(n);
    return n > 0 ? static_cast<unsigned char>(f.buf[0]) : -1;
}

bool write_bytes(dos::FILE& f, const char* data, size_t n) {
    if (f.device) {
        bool ok = dosrt::write(f.handle, data, n) == int(n);
        if (ok) f.written += n;
        return ok;
    }
    f.npush = 0;
    f.buf_len = 0;
    long at = f.at;
    f.at = -1;
    long size = f.replace ? f.size : -1;
    f.size = -1;
    if (size < 0) {
        size = dosrt::seek(f.handle, 0, 2) ? dosrt::last_position() : -1;
        if (size < 0) return false;
        at = size;
    }
    const uint32_t off = f.append ? uint32_t(size) : f.pos;
    if (at != long(off) && !dosrt::seek(f.handle, off, 0)) return false;
    size_t done = 0;
    while (done < n) {
        size_t chunk = n - done > 0x8000 ? 0x8000 : n - done;
        int w = dosrt::write(f.handle, data + done, chunk);
        if (w != int(chunk)) {
            // A full drive: the file keeps what it had before this write.
            if (off + done + (w > 0 ? w : 0) > uint32_t(size) &&
                dosrt::seek(f.handle, uint32_t(size), 0))
                dosrt::write(f.handle, data, 0);
            return false;
        }
        done += chunk;
    }
    f.pos = off + uint32_t(n);
    f.at = long(f.pos);
    if (f.replace) f.size = long(f.pos) > size ? long(f.pos) : size;
    return true;
}

void discard_replacement(dos::FILE& f) {
    dosrt::remove(f.temp);
    if (f.created) dosrt::remove(f.target);
}

}  // namespace

namespace dosrt {
void close_streams() { dos::fcloseall(); }

bool writing_replacement() {
    if (stream_work > 0) return true;
    for (const dos::FILE& s : streams)
        if (s.open && s.replace) return true;
    return false;
}
}  // namespace dosrt

namespace dos {

FILE* fopen(const char* path, const char* mode) {
    StreamWork busy;
    if (!path || !*path || std::strlen(path) >= dosrt::PATH_MAX_DOS - 13) return nullptr;
    FILE* f = nullptr;
    for (FILE& s : streams)
        if (!s.open) {
            f = &s;
            break;
        }
    if (!f) return nullptr;
    static_cast<StreamState&>(*f) = StreamState{};
    f->temp[0] = '\0';
    if (!parse_mode(mode, *f)) return nullptr;
    std::strcpy(f->target, path);
    int h;
    if (f->replace) {
        int old = dosrt::open(path, 0);
        if (old >= 0) {
            dosrt::close(uint16_t(old));
        } else {
            // The name exists from the open on, as when DOS truncates.
            int made = dosrt::create(path, false);
            if (made < 0) return nullptr;
            dosrt::close(uint16_t(made));
            f->created = true;
        }
        h = -1;
        for (int tries = 0; tries < 16 && h < 0; ++tries) {
            fill_temp_name(*f);
            h = dosrt::create(f->temp, true);
        }
        if (h < 0) {
            if (f->created) dosrt::remove(path);
            return nullptr;
        }
    } else if (f->append) {
        h = dosrt::open(path, f->read ? 2 : 1);
        if (h < 0) h = dosrt::create(path, false);
    } else {
        h = dosrt::open(path, f->write ? 2 : 0);
    }
    if (h < 0) return nullptr;
    f->handle = uint16_t(h);
    f->at = 0;  // a handle just opened or made stands at the start
    if (f->replace) f->size = 0;
    f->open = true;
    return f;
}

int fclose(FILE* f) {
    StreamWork busy;
    if (!f || !f->open) return END;
    f->open = false;
    if (f->device) return f->write_failed ? END : 0;
    int rc = f->write_failed ? END : 0;
    if (!dosrt::close(f->handle)) rc = END;
    if (f->replace) {
        if (rc == 0) {
            dosrt::remove(f->target);
            if (!dosrt::rename(f->temp, f->target)) rc = END;
        }
        if (rc != 0) discard_replacement(*f);
    }
    return rc;
}

int fcloseall() {
    int n = 0;
    for (FILE& s : streams)
        if (s.open) {
            fclose(&s);
            ++n;
        }
    return n;
}

int fgetc(FILE* f) {
    if (!f || !f->open) return END;
    if (!f->read) {
        f->error = f->eof = true;
        return END;
    }
    if (f->npush > 0) return f->pushback[--f->npush];
    if (f->eof || f->device) return f->eof = true, END;
    int c = raw_peek(*f);
    if (c < 0 || (f->text && c == CTRL_Z)) {
        f->eof = true;
        return END;
    }
    ++f->pos;
    if (f->text && c == '\r' && raw_peek(*f) == '\n') {
        ++f->pos;
        return '\n';
    }
    return c;
}

int ungetc(int c, FILE* f) {
    if (!f || !f->open || c == END || !f->read || f->npush >= 4) return END;
    f->pushback[f->npush++] = static_cast<unsigned char>(c);
    f->eof = false;
    return static_cast<unsigned char>(c);
}

namespace {
// Up to cap characters as fgetc gives them, and after a '\n' no more when line
// is set: the plain ones straight from the buffer in one copy, a CR or a
// Ctrl-Z of a text stream (and whatever is not plain reading) through fgetc.
size_t read_chars(FILE* f, char* out, size_t cap, bool line) {
    size_t got = 0;
    while (got < cap) {
        if (f->open && f->read && f->npush == 0 && !f->eof && !f->device) {
            const bool buffered = f->pos >= f->buf_base && f->pos < f->buf_base + f->buf_len;
            if (!buffered && raw_peek(*f) < 0) {
                f->eof = true;
                break;
            }
            const char* p = f->buf + (f->pos - f->buf_base);
            size_t k = f->buf_base + f->buf_len - f->pos;
            if (k > cap - got) k = cap - got;
            size_t m = 0;
            bool ended = false;
            // A word a step while no byte is below 1Bh (LF, CR and Ctrl-Z are).
            for (; m + 4 <= k; m += 4) {
                const uint32_t w = *reinterpret_cast<const word32*>(p + m);
                if (((w - 0x1B1B1B1Bu) & ~w & 0x80808080u) != 0) break;
            }
            for (; m < k; ++m) {
                const char ch = p[m];
                if (uint8_t(ch) > CTRL_Z) continue;
                if (ch == '\n' && line) {
                    ++m;
                    ended = true;
                    break;
                }
                if (f->text && (ch == '\r' || ch == CTRL_Z)) break;
            }
            std::memcpy(out + got, p, m);
            got += m;
            f->pos += uint32_t(m);
            if (ended) break;
            if (m == k) continue;
        }
        const int c = fgetc(f);
        if (c == END) break;
        out[got++] = char(c);
        if (line && c == '\n') break;
    }
    return got;
}
}  // namespace

char* fgets(char* buf, int n, FILE* f) {
    if (!buf || n <= 0 || !f) return nullptr;
    const size_t i = read_chars(f, buf, size_t(n - 1), true);
    buf[i] = '\0';
    return (i == 0 && n > 1) ? nullptr : buf;
}

size_t fread(void* p, size_t size, size_t n, FILE* f) {
    if (!p || !f || size == 0 || n == 0) return 0;
    auto* out = static_cast<char*>(p);
    size_t want = size * n, got = 0;
    if (!f->text && f->read && f->npush == 0 && !f->device && f->open) {
        // Binary reads take whole blocks past the buffer.
        while (got < want) {
            if (f->eof) break;
            if (f->pos >= f->buf_base && f->pos < f->buf_base + f->buf_len) {
                size_t k = f->buf_base + f->buf_len - f->pos;
                if (k > want - got) k = want - got;
                std::memcpy(out + got, f->buf + (f->pos - f->buf_base), k);
                got += k;
                f->pos += uint32_t(k);
                continue;
            }
            if (want - got >= sizeof f->buf) {
                if (!place(*f)) break;
                size_t chunk = want - got > 0x8000 ? 0x8000 : want - got;
                int r = dosrt::read(f->handle, out + got, chunk);
                if (r < 0) f->error = true;
                if (r <= 0) {
                    f->eof = r == 0;
                    break;
                }
                got += size_t(r);
                f->pos += uint32_t(r);
                f->at = long(f->pos);
                continue;
            }
            if (raw_peek(*f) < 0) {
                f->eof = true;
                break;
            }
        }
        return got / size;
    }
    got = read_chars(f, out, want, false);
    return got / size;
}

namespace {
bool put_data(FILE* f, const char* data, size_t n) {
    if (!f || !f->open) return false;
    if (!f->write) {
        f->error = true;
        return false;
    }
    bool ok = true;
    if (f->text) {
        // One write of the whole translated text, so that a full drive takes
        // all of the call or none of it. A replaced file ("w") may go in pieces:
        // its old contents stay until a clean close anyway, and a big text then
        // needs no second copy in the small heap.
        size_t lines = 0;
        for (size_t i = 0; i < n; ++i) lines += data[i] == '\n';
        char chunk[1024];
        char* whole = n + lines <= sizeof chunk ? chunk
                      : f->replace              ? nullptr
                                                : static_cast<char*>(std::malloc(n + lines));
        if (whole) {
            size_t k = 0;
            for (size_t i = 0; i < n; ++i) {
                if (data[i] == '\n') whole[k++] = '\r';
                whole[k++] = data[i];
            }
            ok = write_bytes(*f, whole, k);
            if (whole != chunk) std::free(whole);
        } else {
            size_t k = 0;
            for (size_t i = 0; i < n && ok; ++i) {
                if (data[i] == '\n') chunk[k++] = '\r';
                chunk[k++] = data[i];
                if (k >= sizeof chunk - 2 || i + 1 == n) {
                    ok = write_bytes(*f, chunk, k);
                    k = 0;
                }
            }
        }
    } else {
        ok = write_bytes(*f, data, n);
    }
    if (!ok) f->error = f->write_failed = true;
    return ok;
}
}  // namespace

size_t fwrite(const void* p, size_t size, size_t n, FILE* f) {
    if (!p || size == 0 || n == 0) return 0;
    return put_data(f, static_cast<const char*>(p), size * n) ? n : 0;
}

int fputs(const char* s, FILE* f) { return s && put_data(f, s, std::strlen(s)) ? 0 : END; }

int fputc(int c, FILE* f) {
    char ch = char(c);
    return put_data(f, &ch, 1) ? static_cast<unsigned char>(ch) : END;
}

int vfprintf(FILE* f, const char* fmt, va_list ap) {
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return n;
    const char* text = small;
    char* big = nullptr;
    if (size_t(n) >= sizeof small) {
        big = static_cast<char*>(std::malloc(size_t(n) + 1));
        if (!big) return END;
        std::vsnprintf(big, size_t(n) + 1, fmt, ap);
        text = big;
    }
    bool ok = put_data(f, text, size_t(n));
    std::free(big);
    return ok ? n : END;
}

int fprintf(FILE* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(f, fmt, ap);
    va_end(ap);
    return n;
}

int feof(FILE* f) { return f && f->eof ? 1 : 0; }
int ferror(FILE* f) { return f && f->error ? 1 : 0; }
int fflush(FILE* f) { return f && f->error ? END : 0; }

long ftell(FILE* f) {
    if (!f || !f->open) return -1;
    if (f->device) return long(f->written);
    return long(f->pos > uint32_t(f->npush) ? f->pos - uint32_t(f->npush) : 0);
}

int fseek(FILE* f, long off, int whence) {
    if (!f || !f->open) return END;
    if (f->device) return off == 0 ? 0 : END;
    long base;
    if (whence == SEEK_FROM_START) {
        base = 0;
    } else if (whence == SEEK_FROM_CURRENT) {
        base = ftell(f);
    } else if (whence == SEEK_FROM_END) {
        f->at = -1;
        if (!dosrt::seek(f->handle, 0, 2)) return END;
        base = dosrt::last_position();
    } else {
        return END;
    }
    if (base + off < 0) return END;
    f->pos = uint32_t(base + off);
    f->npush = 0;
    f->eof = false;
    return 0;
}

FILE* std_out() {
    if (!out_stream.open) {
        out_stream.open = out_stream.device = out_stream.write = true;
        out_stream.handle = 1;
    }
    return &out_stream;
}

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(std_out(), fmt, ap);
    va_end(ap);
    return n;
}

int puts(const char* s) {
    if (fputs(s, std_out()) == END) return END;
    return fputc('\n', std_out()) == END ? END : 0;
}

int putchar(int c) { return fputc(c, std_out()); }

}  // namespace dos
