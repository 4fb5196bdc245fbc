// The dos:: file services of the running program, on its machine's DOS.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/api.h"
#include "pc/dos/dos.h"
#include "pc/dos/program.h"
#include "pc/formatted.h"
#include "pc/machine/machine.h"

namespace {

// Gives the running program its C-style file calls by passing them to the DOS of its machine. That
// DOS is found through the current program, and the lookup throws std::logic_error when none is
// running. Reads, writes and seeks first exchange the stream pointer for null unless DOS knows it
// as open, and null then gives the function's failure value. Path calls turn down a null path
// before reaching DOS.
pc::Dos& the_dos() { return pc::current().machine().dos(); }

// A stream the program may use: open, and not a stale or made-up pointer.
dos::FILE* live(dos::FILE* f) { return the_dos().is_open(f) ? f : nullptr; }

// Callers count 0 as the current drive and 1 as the first one, while DOS counts from 0: 3 becomes
// 2.
int drive_of(int drive) { return drive == 0 ? the_dos().current_drive() : drive - 1; }

}  // namespace

namespace dos {

FILE* fopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return the_dos().open(path, mode, &pc::current());
}

int fclose(FILE* f) { return the_dos().close(f); }

int fcloseall() {
    pc::Program& p = pc::current();
    return p.machine().dos().close_all(&p, p.std_out());
}

char* fgets(char* buf, int n, FILE* f) {
    f = live(f);
    return f ? f->gets(buf, n) : nullptr;
}

int fgetc(FILE* f) {
    f = live(f);
    return f ? f->getc() : END;
}

int ungetc(int c, FILE* f) {
    f = live(f);
    return f ? f->ungetc(c) : END;
}

int fputs(const char* s, FILE* f) {
    f = live(f);
    return f && s && f->write(s, std::strlen(s)) ? 0 : END;
}

int fputc(int c, FILE* f) {
    f = live(f);
    char ch = char(c);
    // The byte comes back unsigned, so writing FFh returns 255 and not a negative number.
    return f && f->write(&ch, 1) ? static_cast<unsigned char>(ch) : END;
}

int vfprintf(FILE* f, const char* fmt, va_list ap) {
    f = live(f);
    if (!f || !fmt) return -1;
    return pc::with_formatted(
        fmt, ap, [f](std::string_view text) { return f->write(text.data(), text.size()); });
}

int fprintf(FILE* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(f, fmt, ap);
    va_end(ap);
    return n;
}

size_t fread(void* p, size_t size, size_t n, FILE* f) {
    f = live(f);
    return f ? f->read(p, size, n) : 0;
}

size_t fwrite(const void* p, size_t size, size_t n, FILE* f) {
    f = live(f);
    // The division keeps size * n from overflowing. Success is all or nothing: 10 items of 4 bytes
    // go out as one 40-byte write, and the result is 10 or 0.
    if (!f || !p || size == 0 || n == 0 || n > SIZE_MAX / size) return 0;
    return f->write(static_cast<const char*>(p), size * n) ? n : 0;
}

// A stream that is not open reads as ended and failed, so loops on them end.
int feof(FILE* f) {
    f = live(f);
    return f ? f->eof() : 1;
}

int ferror(FILE* f) {
    f = live(f);
    return f ? f->error() : 1;
}

long ftell(FILE* f) {
    f = live(f);
    return f ? f->tell() : -1;
}

int fseek(FILE* f, long off, int whence) {
    f = live(f);
    return f ? f->seek(off, whence) : -1;
}

int fflush(FILE* f) {
    if (!f) return 0;  // all streams: nothing is held back
    f = live(f);
    return f ? f->flush() : END;
}

int remove(const char* path) { return path ? the_dos().remove(path) : -1; }

int rename(const char* from, const char* to) {
    return from && to ? the_dos().rename(from, to) : -1;
}

int mkdir(const char* path) { return path ? the_dos().mkdir(path) : -1; }

int chdir(const char* path) { return path ? the_dos().chdir(path) : -1; }

int rmdir(const char* path) { return path ? the_dos().rmdir(path) : -1; }

int getdisk() { return the_dos().current_drive(); }

void setdisk(int drive) { the_dos().set_current_drive(drive); }

// No length is passed, so the caller's buffer must hold the whole path and its end byte.
int getcurdir(int drive, char* dir) {
    auto d = the_dos().current_dir(drive_of(drive));
    if (!d || !dir) return -1;
    std::memcpy(dir, d->c_str(), d->size() + 1);  // at most 64 bytes with the end
    return 0;
}

char* getcwd(char* buf, int n) {
    std::string s = the_dos().getcwd();
    // The end byte counts too: a path of 6 characters needs n of at least 7. A negative n is ruled
    // out before the cast, which would make it huge.
    if (!buf || n <= 0 || s.size() + 1 > size_t(n)) return nullptr;
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return buf;
}

int findfirst(const char* pattern, ffblk* blk, int attrib) {
    return pattern ? the_dos().findfirst(pattern, blk, attrib) : -1;
}

int findnext(ffblk* blk) { return the_dos().findnext(blk); }

int getdfree(int drive, dfree* d) { return the_dos().getdfree(drive, d); }

}  // namespace dos
