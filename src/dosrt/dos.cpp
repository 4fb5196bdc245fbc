/*
 * Raises the DOS and BIOS interrupts and builds console, handle, memory-block and delay calls on
 * them, with a buffered line reader and the C memory routines at the end. A typical wrapper zeroes
 * a Regs, fills in the function number and arguments, calls int21 and turns a set carry into its
 * failure value. State that must outlive a change of DS or of the stack sits in fixed cells, read
 * back through CS, which is the program's own segment. TextFile sits on top, pulling blocks
 * through read and handing out lines.
 */
#include "dosrt/dos.h"

namespace dosrt {

extern "C" {
// A zero initialiser alone would place this in .bss, and the later clearing would wipe the stored
// value.
__attribute__((section(".data"))) uint16_t dosrt_psp = 0;  // set before .bss is cleared
}

// The services take their arguments in registers. DS and ES are set for the
// call from fixed cells (the stack moves while they are pushed) and the
// caller's restored, since the code relies on DS = ES = SS.
namespace {
uint16_t call_ds, call_es;
}

// ES is loaded before DS because both cells are addressed through DS. After the interrupt DS may
// be anything, so the returned ES is stored through CS. The moves and pops leave the flags alone,
// so the carry read at the end is still the service's. EBP is saved by hand because it is not
// among the operands.
#define DOSRT_INT(name, vec)                                                           \
    void name(Regs& r) {                                                               \
        uint16_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;     \
        call_ds = r.ds ? r.ds : data_segment();                                        \
        call_es = r.es ? r.es : data_segment();                                        \
        bool c;                                                                        \
        asm volatile(                                                                  \
            "pushw %%ds\n\tpushw %%es\n\tpushl %%ebp\n\t"                              \
            "movw %[ces], %%es\n\tmovw %[cds], %%ds\n\t"                               \
            "int $" #vec                                                               \
            "\n\t"                                                                     \
            "movw %%es, %%cs:%[ces]\n\tpopl %%ebp\n\tpopw %%es\n\tpopw %%ds"           \
            : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di), "=@ccc"(c)   \
            : [cds] "m"(call_ds), [ces] "m"(call_es)                                   \
            : "memory");                                                               \
        r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx, r.si = si, r.di = di, r.carry = c; \
        r.es = call_es;                                                                \
    }

DOSRT_INT(int21, 0x21)
DOSRT_INT(int10, 0x10)
DOSRT_INT(int16, 0x16)
DOSRT_INT(int1a, 0x1A)
DOSRT_INT(int2f, 0x2F)

bool char_output = false;

// With char_output set, handle 1 bypasses the handle call and the full count is reported without
// an error check. Other handles still go through function 40h.
int write(int handle, const void* buf, unsigned n) {
    Regs r{};
    if (handle == 1 && char_output) {
        const char* p = static_cast<const char*>(buf);
        for (unsigned i = 0; i < n; ++i) {
            r.ax = 0x0200, r.dx = uint8_t(p[i]);
            int21(r);
        }
        return int(n);
    }
    r.ax = 0x4000, r.bx = uint16_t(handle), r.cx = uint16_t(n), r.dx = uint16_t(uintptr_t(buf));
    int21(r);
    // int is wider than 16 bits here, so a count such as 40000 stays positive and cannot be
    // mistaken for -1.
    return r.carry ? -1 : r.ax;
}

int read(int handle, void* buf, unsigned n) {
    Regs r{};
    r.ax = 0x3F00, r.bx = uint16_t(handle), r.cx = uint16_t(n), r.dx = uint16_t(uintptr_t(buf));
    int21(r);
    return r.carry ? -1 : r.ax;
}

int open(const char* name, uint8_t mode) {
    Regs r{};
    r.ax = uint16_t(0x3D00 | mode), r.dx = uint16_t(uintptr_t(name));
    int21(r);
    return r.carry ? -1 : r.ax;
}

int create(const char* name) {
    Regs r{};
    r.ax = 0x3C00, r.cx = 0, r.dx = uint16_t(uintptr_t(name));
    int21(r);
    return r.carry ? -1 : r.ax;
}

int close(int handle) {
    Regs r{};
    r.ax = 0x3E00, r.bx = uint16_t(handle);
    int21(r);
    return r.carry ? -1 : 0;
}

// Differs from read only in DS, which DOS pairs with DX as the buffer address. A seg of 0 would
// select the program's own segment.
int read_far(int handle, uint16_t seg, uint16_t off, unsigned n) {
    Regs r{};
    r.ax = 0x3F00, r.bx = uint16_t(handle), r.cx = uint16_t(n), r.dx = off, r.ds = seg;
    int21(r);
    return r.carry ? -1 : r.ax;
}

long seek(int handle, long pos, uint8_t whence) {
    Regs r{};
    r.ax = uint16_t(0x4200 | whence), r.bx = uint16_t(handle);
    // The position travels as CX:DX, high word first: -2 becomes FFFFh:FFFEh. The new one returns
    // in DX:AX, so DX = 1 and AX = 2 give 10002h.
    r.cx = uint16_t(uint32_t(pos) >> 16), r.dx = uint16_t(pos);
    int21(r);
    return r.carry ? -1 : long(uint32_t(r.ax) | uint32_t(r.dx) << 16);
}

uint16_t alloc_paragraphs(uint16_t n, uint16_t* largest) {
    Regs r{};
    r.ax = 0x4800, r.bx = n;
    int21(r);
    // DOS reports the largest free block in BX only when it refuses; after a success the caller
    // just gets n back.
    if (largest != nullptr) *largest = r.carry ? r.bx : n;
    return r.carry ? 0 : r.ax;
}

void free_segment(uint16_t seg) {
    Regs r{};
    r.ax = 0x4900, r.es = seg;
    int21(r);
}

bool resize_segment(uint16_t seg, uint16_t paragraphs) {
    Regs r{};
    r.ax = 0x4A00, r.bx = paragraphs, r.es = seg;
    int21(r);
    return !r.carry;
}

int current_drive() {
    Regs r{};
    r.ax = 0x1900;
    int21(r);
    return r.ax & 0xFF;
}

// DOS writes the path at DS:SI, so the buffer must lie in the program's segment and hold 64 bytes.
bool current_dir(int drive, char* buf64) {
    Regs r{};
    r.ax = 0x4700, r.dx = uint16_t(drive), r.si = uint16_t(uintptr_t(buf64));
    int21(r);
    return !r.carry;
}

extern "C" {
uint16_t dosrt_fc_target[2];
uint16_t dosrt_fc_es, dosrt_fc_bx, dosrt_fc_ss;
uint32_t dosrt_fc_esp;
}

// The target is stored offset first, the layout an indirect far call reads. SS and ESP are kept in
// cells because the callee may return on another stack; interrupts stay off while the pair is
// reloaded, so none lands on a half-switched stack. The final CLD restores the direction flag that
// compiled code expects to be clear.
void call_far(uint16_t seg, uint16_t off, uint16_t es, uint16_t bx) {
    dosrt_fc_target[0] = off, dosrt_fc_target[1] = seg;
    dosrt_fc_es = es, dosrt_fc_bx = bx;
    asm volatile(
        "pushal\n\tpushw %%ds\n\tpushw %%es\n\tpushw %%fs\n\tpushw %%gs\n\t"
        "movw %%ss, %%cs:dosrt_fc_ss\n\tmovl %%esp, %%cs:dosrt_fc_esp\n\t"
        "movw dosrt_fc_bx, %%bx\n\tmovw dosrt_fc_es, %%es\n\t"
        "lcallw *%%cs:dosrt_fc_target\n\t"
        "cli\n\tmovw %%cs:dosrt_fc_ss, %%ss\n\tmovl %%cs:dosrt_fc_esp, %%esp\n\tsti\n\t"
        "popw %%gs\n\tpopw %%fs\n\tpopw %%es\n\tpopw %%ds\n\tpopal\n\tcld"
        :
        :
        : "memory", "cc");
    break_point();
}

void putch(char c) { write(1, &c, 1); }

void puts(const char* s) { write(1, s, strlen(s)); }

int getkey() {
    Regs r{};
    r.ax = 0x0800;
    int21(r);
    return r.ax & 0xFF;
}

uint32_t ticks() { return peekw(0x40, 0x6C) | uint32_t(peekw(0x40, 0x6E)) << 16; }

// For 100 ms the sum is (182100 + 99999) / 100000 = 2 ticks. The product and rounding fit 32 bits
// up to 2,358,521 ms.
void delay_ms(unsigned ms) {
    // 18.2065 ticks a second; a started tick counts, so the wait is never short.
    const uint32_t want = (uint32_t(ms) * 1821u + 99999u) / 100000u;
    constexpr uint32_t DAY = 0x1800B0;  // ticks from midnight to midnight
    const uint32_t start = ticks();
    for (;;) {
        uint32_t now = ticks();
        // The count restarts at midnight: from 1800A0h to 5 gives 5 + 1800B0h - 1800A0h = 15h, or
        // 21 ticks.
        uint32_t gone = now >= start ? now - start : now + DAY - start;
        if (gone >= want) break;
        // Sleep until the next interrupt (the timer's at the latest) instead of
        // spinning: the PC idles, and a virtual PC moves its clock straight on.
        asm volatile("sti\n\thlt" ::: "memory");
    }
}

void lines_43_50() {
    Regs r{};
    r.ax = 0x1112, r.bx = 0;  // the 8x8 font: 43 rows on EGA, 50 on VGA
    int10(r);
}

// Closing first lets one object be reused for several files. After a failed open handle_ is
// negative, so read_line returns null.
bool TextFile::open(const char* name) {
    close();
    handle_ = dosrt::open(name, 0);
    pos_ = len_ = 0;
    eof_ = false;
    return handle_ >= 0;
}

// Called only when the buffer is used up. A read error counts as the end of the file, and eof_
// keeps later calls from asking DOS again.
int TextFile::fill() {
    if (eof_) return 0;
    int n = dosrt::read(handle_, buf_, sizeof buf_);
    if (n <= 0) {
        eof_ = true;
        return 0;
    }
    pos_ = 0, len_ = uint16_t(n);
    return n;
}

// A line too long for buf is continued by the next call: with n = 5, "abcdef" and its newline come
// back as "abcd", then "ef" with the newline.
char* TextFile::read_line(char* buf, int n) {
    if (handle_ < 0 || n <= 0) return nullptr;
    int at = 0;
    bool any = false;
    while (at < n - 1) {
        if (pos_ == len_ && fill() == 0) break;
        char c = buf_[pos_];
        if (c == 0x1A) {  // Ctrl-Z: the end of a text file
            eof_ = true;
            // Dropping the rest of the buffer makes the next call go to fill, which returns 0
            // because eof_ is set.
            len_ = pos_;
            break;
        }
        ++pos_;
        // Set even for a CR that is then skipped, so a file ending in a lone CR yields an empty
        // string before the null.
        any = true;
        if (c == '\r') continue;
        buf[at++] = c;
        if (c == '\n') break;
    }
    buf[at] = 0;
    return any ? buf : nullptr;
}

// The class has no destructor, so the owner must call this to give the handle back. Repeating it
// does nothing.
void TextFile::close() {
    if (handle_ >= 0) dosrt::close(handle_);
    handle_ = -1;
}

}  // namespace dosrt

extern "C" {

// C linkage matters for this group: the compiler may emit calls to these names itself, for
// instance to copy or zero a struct.
void* memcpy(void* d, const void* s, unsigned n) {
    char* dp = static_cast<char*>(d);
    const char* sp = static_cast<const char*>(s);
    while (n--) *dp++ = *sp++;
    return d;
}

void* memmove(void* d, const void* s, unsigned n) {
    char* dp = static_cast<char*>(d);
    const char* sp = static_cast<const char*>(s);
    // Copying upward is right when the target lies lower. With the target one byte above the
    // source, it would smear the first byte over the rest, so that case runs from the end.
    if (dp < sp) {
        while (n--) *dp++ = *sp++;
    } else {
        while (n--) dp[n] = sp[n];
    }
    return d;
}

void* memset(void* d, int c, unsigned n) {
    char* dp = static_cast<char*>(d);
    while (n--) *dp++ = char(c);
    return d;
}

// Bytes compare as unsigned, so 80h ranks above 7Fh; a length of 0 counts as equal.
int memcmp(const void* a, const void* b, unsigned n) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (; n; --n, ++x, ++y)
        if (*x != *y) return *x - *y;
    return 0;
}

unsigned strlen(const char* s) {
    unsigned n = 0;
    while (s[n]) ++n;
    return n;
}
}
