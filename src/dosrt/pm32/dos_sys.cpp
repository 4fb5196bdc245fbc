// The kit's DOS services over int 21h: handles, directories, find-first, free
// space, the environment, the command interpreter and the end of the program.
#include <cstdlib>
#include <cstring>

#include "dosrt/pm32/dos.h"
#include "pc/api.h"
#include "pc/dos/program.h"
#include "pc/tail_words.h"

using pm32::RmRegs;

namespace dosrt {

namespace {
// Each call here loads a register image, raises a real-mode interrupt 21h through int21 and turns
// the carry flag or a result register into a C-style return value. Pointers travel as segment and
// offset pairs, since DOS runs in real mode. Above these handle calls sit the directory, search
// and environment services, and the Program object built from the PSP. The environment is copied
// once, on first use, and that same pass finds the program's path, so from_psp loads it before
// filling its arguments. The seek position, the environment list and the search slots are shared
// state that lasts from call to call.
long position = 0;

void set_ds_dx(RmRegs& r, const void* p) {
    r.ds = pm32::seg_of(p);
    r.edx = pm32::off_of(p);
}
}  // namespace

// Returns its argument so that a caller can test carry or a register in the same expression.
RmRegs& int21(RmRegs& r) {
    pm32::realmode_int(0x21, r);
    return r;
}

int open(const char* path, int access) {
    RmRegs r;
    // The function number goes in AH and the access mode in AL, so a mode must fit in the low
    // byte.
    r.eax = 0x3D00 | unsigned(access);
    set_ds_dx(r, path);
    int21(r);
    return r.carry() ? -1 : int(r.eax & 0xFFFF);
}

int create(const char* path, bool new_only) {
    RmRegs r;
    // Function 5Bh fails when the file already exists, while 3Ch empties an existing file.
    r.eax = new_only ? 0x5B00 : 0x3C00;
    set_ds_dx(r, path);
    int21(r);
    return r.carry() ? -1 : int(r.eax & 0xFFFF);
}

bool close(uint16_t handle) {
    RmRegs r;
    r.eax = 0x3E00;
    r.ebx = handle;
    return !int21(r).carry();
}

int read(uint16_t handle, void* p, size_t n) {
    RmRegs r;
    r.eax = 0x3F00;
    r.ebx = handle;
    r.ecx = uint32_t(n);
    set_ds_dx(r, p);
    int21(r);
    // The count may be smaller than n, and 0 means end of file; only a DOS error gives -1.
    return r.carry() ? -1 : int(r.eax & 0xFFFF);
}

int write(uint16_t handle, const void* p, size_t n) {
    RmRegs r;
    r.eax = 0x4000;
    r.ebx = handle;
    r.ecx = uint32_t(n);
    set_ds_dx(r, p);
    int21(r);
    // A full disk shows up as a count below n with carry clear, so callers must compare the count
    // and not just look for -1.
    return r.carry() ? -1 : int(r.eax & 0xFFFF);
}

bool seek(uint16_t handle, uint32_t off, int whence) {
    RmRegs r;
    r.eax = 0x4200 | unsigned(whence);
    r.ebx = handle;
    // DOS takes the offset in two halves, CX high and DX low: 0x12345 goes out as 1 and 0x2345.
    // The new position comes back the same way in DX:AX.
    r.ecx = off >> 16;
    r.edx = off & 0xFFFF;
    int21(r);
    if (r.carry()) return false;
    // Stored only on success, so last_position() keeps the result of the last seek that worked,
    // whichever handle it was for.
    position = long((r.edx & 0xFFFF) << 16 | (r.eax & 0xFFFF));
    return true;
}

long last_position() { return position; }

bool remove(const char* path) {
    RmRegs r;
    r.eax = 0x4100;
    set_ds_dx(r, path);
    return !int21(r).carry();
}

bool rename(const char* from, const char* to) {
    RmRegs r;
    r.eax = 0x5600;
    set_ds_dx(r, from);
    // The new name goes in ES:DI, the old one in DS:DX.
    r.es = pm32::seg_of(to);
    r.edi = pm32::off_of(to);
    return !int21(r).carry();
}

}  // namespace dosrt

namespace {

// The environment: a copy of the PSP's block, as strings the program may change.
char** env_list = nullptr;
char program_file[dosrt::PATH_MAX_DOS] = "";

// Runs once; a non-null env_list marks it done. A PSP without an environment segment still gets a
// list, holding just the closing null, so walkers need no special case.
void load_environment() {
    if (env_list) return;
    const uint16_t seg = *reinterpret_cast<uint16_t*>(pm32::linear(pm32::psp_segment(), 0x2C));
    const char* block = reinterpret_cast<const char*>(pm32::linear(seg, 0));
    int count = 0;
    const char* p = block;
    if (seg != 0) {
        // The strings lie end to end and an empty one closes them: "A=1", "B=2", "" counts 2 and
        // leaves p on the closing zero byte.
        for (; *p; p += std::strlen(p) + 1) ++count;
    }
    env_list = static_cast<char**>(std::malloc(sizeof(char*) * size_t(count + 1)));
    if (!env_list) pm32::fatal("Not enough memory.");
    p = block;
    for (int k = 0; k < count; ++k, p += std::strlen(p) + 1) {
        env_list[k] = static_cast<char*>(std::malloc(std::strlen(p) + 1));
        if (!env_list[k]) pm32::fatal("Not enough memory.");
        std::strcpy(env_list[k], p);
    }
    env_list[count] = nullptr;
    // After the strings: a count word, then the program's full path.
    if (seg != 0 && *reinterpret_cast<const uint16_t*>(p + 1) >= 1) {
        // From the closing zero at p, the count word is at p + 1 and the path at p + 3. The copy
        // stops one byte short of the array, whose last byte stays zero and ends the string.
        std::strncpy(program_file, p + 3, sizeof program_file - 1);
    }
}

// DOS fills this layout itself, so it must stay packed: size sits at offset 26, where normal
// alignment would move it to 28.
struct Dta {
    uint8_t reserved[21];
    uint8_t attrib;
    uint16_t time, date;
    uint32_t size;
    char name[13];
} __attribute__((packed));

// Each search needs its own area, because DOS keeps the state for the next step in the reserved
// bytes.
constexpr int SEARCHES = 8;
Dta searches[SEARCHES];
int next_search = 0;

void set_dta(Dta* d) {
    RmRegs r;
    r.eax = 0x1A00;
    r.ds = pm32::seg_of(d);
    r.edx = pm32::off_of(d);
    dosrt::int21(r);
}

void copy_found(const Dta& d, dos::ffblk* blk) {
    std::memcpy(blk->name, d.name, sizeof blk->name);
    blk->name[12] = '\0';
    blk->attrib = d.attrib;
    blk->time = d.time;
    blk->date = d.date;
    blk->size = d.size;
}

bool simple(uint32_t ax, const char* path) {
    RmRegs r;
    r.eax = ax;
    r.ds = pm32::seg_of(path);
    r.edx = pm32::off_of(path);
    return !dosrt::int21(r).carry();
}

}  // namespace

namespace pc {

Program& Program::from_psp() {
    static Program p;
    // argc_ is above zero once the program path is stored, so later calls return the finished
    // object.
    if (p.argc_ > 0) return p;
    load_environment();
    p.argv_[p.argc_++] = program_file;
    // The command tail: a length byte, the text, CR; its words as every build
    // of the kit splits them.
    const uint8_t* tail = pm32::linear(pm32::psp_segment(), 0x80);
    static char args[128];
    p.argc_ = split_tail_words([tail](int i) { return tail[1 + i]; }, tail[0] > 126 ? 126 : tail[0],
                               args, p.argv_, p.argc_, MAX_ARGS);
    return p;
}

Program& current() { return Program::from_psp(); }

}  // namespace pc

namespace dos {

int remove(const char* path) { return path && dosrt::remove(path) ? 0 : -1; }
int rename(const char* from, const char* to) {
    return from && to && dosrt::rename(from, to) ? 0 : -1;
}
int mkdir(const char* path) { return path && simple(0x3900, path) ? 0 : -1; }
int chdir(const char* path) { return path && simple(0x3B00, path) ? 0 : -1; }
int rmdir(const char* path) { return path && simple(0x3A00, path) ? 0 : -1; }

int getdisk() {
    RmRegs r;
    r.eax = 0x1900;
    return int(dosrt::int21(r).eax & 0xFF);
}

void setdisk(int drive) {
    RmRegs r;
    r.eax = 0x0E00;
    r.edx = uint32_t(drive) & 0xFF;
    dosrt::int21(r);
}

int getcurdir(int drive, char* dir) {
    if (!dir) return -1;
    char buf[64];
    RmRegs r;
    r.eax = 0x4700;
    r.edx = uint32_t(drive) & 0xFF;
    r.ds = pm32::seg_of(buf);
    r.esi = pm32::off_of(buf);
    if (dosrt::int21(r).carry()) return -1;
    // DOS gives the path without drive or leading backslash, in at most 64 bytes; dir must have
    // room for that much.
    buf[63] = '\0';
    std::strcpy(dir, buf);
    return 0;
}

char* getcwd(char* buf, int n) {
    char dir[65];
    if (!buf || getcurdir(0, dir) != 0) return nullptr;
    // Three characters for the drive and root, then up to 64 with the terminator, fit in 68.
    char full[68] = {char('A' + getdisk()), ':', '\\'};
    std::strcpy(full + 3, dir);
    // The terminator needs a place too: "C:\GAMES" has 8 characters, so n must be at least 9.
    if (int(std::strlen(full)) >= n) return nullptr;
    std::strcpy(buf, full);
    return buf;
}

int findfirst(const char* pattern, ffblk* blk, int attrib) {
    if (!pattern || !blk) return -1;
    const int slot = next_search;
    // Slots are handed out in turn, failed searches included. The ninth findfirst takes the first
    // slot again, so a search must be finished before eight more begin.
    next_search = (next_search + 1) % SEARCHES;
    Dta* d = &searches[slot];
    set_dta(d);
    RmRegs r;
    r.eax = 0x4E00;
    r.ecx = uint32_t(attrib) & 0xFF;
    r.ds = pm32::seg_of(pattern);
    r.edx = pm32::off_of(pattern);
    blk->handle = slot;
    if (dosrt::int21(r).carry()) return -1;
    copy_found(*d, blk);
    return 0;
}

int findnext(ffblk* blk) {
    if (!blk || blk->handle < 0 || blk->handle >= SEARCHES) return -1;
    Dta* d = &searches[blk->handle];
    // Another search may have moved the DTA since, so it is pointed back at this one before DOS
    // continues.
    set_dta(d);
    RmRegs r;
    r.eax = 0x4F00;
    if (dosrt::int21(r).carry()) return -1;
    copy_found(*d, blk);
    return 0;
}

int getdfree(int drive, dfree* d) {
    if (!d) return -1;
    RmRegs r;
    r.eax = 0x3600;
    r.edx = uint32_t(drive) & 0xFF;
    dosrt::int21(r);
    // This function reports a bad drive with FFFFh in AX, not with carry.
    if ((r.eax & 0xFFFF) == 0xFFFF) return -1;
    d->sectors_per_cluster = uint16_t(r.eax);
    d->avail_clusters = uint16_t(r.ebx);
    d->bytes_per_sector = uint16_t(r.ecx);
    d->total_clusters = uint16_t(r.edx);
    return 0;
}

char** environ() {
    load_environment();
    return env_list;
}

const char* getenv(const char* name) {
    if (!name) return nullptr;
    const size_t n = std::strlen(name);
    // The '=' test after the prefix keeps "PATH" from matching "PATHEXT=...". The result points
    // into the list's own string and is not the caller's to free.
    for (char** e = environ(); *e; ++e)
        if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

int system(const char* command) {
    if (!command) return 1;
    const char* shell = getenv("COMSPEC");
    if (!shell || !*shell) shell = "C:\\COMMAND.COM";
    static char path[dosrt::PATH_MAX_DOS];
    std::strncpy(path, shell, sizeof path - 1);

    // The command tail: " /C command" and CR, at most 126 characters.
    static uint8_t tail[128];
    size_t n = std::strlen(command);
    // A longer command is cut: 4 characters of " /C " and 122 of text make 126. "DIR" gives a
    // length byte of 7 and the CR at index 8.
    if (n > 122) n = 122;
    std::memcpy(tail + 1, " /C ", 4);
    std::memcpy(tail + 5, command, n);
    tail[0] = uint8_t(n + 4);
    tail[n + 5] = '\r';

    // The child gets the environment as the program has it now.
    size_t size = 1;
    for (char** e = environ(); *e; ++e) size += std::strlen(*e) + 1;
    auto* raw = static_cast<char*>(std::malloc(size + 15));
    if (!raw) return -1;
    // The child receives the environment as a bare segment, so the block must start on a 16-byte
    // boundary; the 15 spare bytes allow the shift. raw is kept for free().
    char* block = reinterpret_cast<char*>((uintptr_t(raw) + 15) & ~uintptr_t(15));
    char* w = block;
    for (char** e = environ(); *e; ++e) {
        std::strcpy(w, *e);
        w += std::strlen(*e) + 1;
    }
    *w = '\0';

    static uint8_t fcb[2][16] = {};
    struct __attribute__((packed)) {
        uint16_t env;
        uint16_t tail_off, tail_seg;
        uint16_t fcb1_off, fcb1_seg, fcb2_off, fcb2_seg;
    } static params;
    // The environment is given by segment alone, the tail and both FCBs as offset then segment.
    params = {pm32::seg_of(block),  pm32::off_of(tail),   pm32::seg_of(tail),  pm32::off_of(fcb[0]),
              pm32::seg_of(fcb[0]), pm32::off_of(fcb[1]), pm32::seg_of(fcb[1])};

    RmRegs r;
    r.eax = 0x4B00;
    r.ds = pm32::seg_of(path);
    r.edx = pm32::off_of(path);
    r.es = pm32::seg_of(&params);
    r.ebx = pm32::off_of(&params);
    dosrt::int21(r);
    std::free(raw);
    if (r.carry()) return -1;
    RmRegs q;
    q.eax = 0x4D00;
    // Function 4Dh returns the child's exit code in AL; -1 above means the shell never ran.
    return int(dosrt::int21(q).eax & 0xFF);
}

void exit(int status) { pm32::terminate(status); }

void at_exit(void (*fn)(void*), void* arg) {
    // A full table ends the program, so callers have no result to check.
    if (!pm32::add_cleanup(fn, arg)) pm32::fatal("Too many clean-ups.");
}

void at_exit_cancel(void (*fn)(void*), void* arg) { pm32::remove_cleanup(fn, arg); }

const char* program_path() { return pc::current().path(); }

}  // namespace dos
