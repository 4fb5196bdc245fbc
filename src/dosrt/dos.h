// The real-mode run time's view of the machine: DOS and BIOS services through
// their interrupts, ports through IN/OUT and far memory through FS. Programs
// built for DOS run in one 64 KB segment with DS = ES = SS = the image, so a
// near pointer is an offset in it.
#pragma once

#include <stdarg.h>
#include <stdint.h>

namespace dosrt {

// The segment of the program's PSP (the image segment for a driver).
extern "C" uint16_t dosrt_psp;

inline uint16_t data_segment() {
    uint16_t s;
    asm volatile("movw %%ds, %0" : "=r"(s));
    return s;
}

// Ports.
inline uint8_t inb(uint16_t port) {
    uint8_t v;
    asm volatile("inb %1, %0" : "=a"(v) : "d"(port));
    return v;
}
inline void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %1" : : "a"(v), "d"(port)); }
inline uint16_t inw(uint16_t port) {
    uint16_t v;
    asm volatile("inw %1, %0" : "=a"(v) : "d"(port));
    return v;
}
inline void outw(uint16_t port, uint16_t v) { asm volatile("outw %0, %1" : : "a"(v), "d"(port)); }

// Far memory.
inline uint8_t peekb(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(v)
                 : "r"(seg), "r"(uint32_t(off))
                 : "memory");
    return v;
}
inline void pokeb(uint16_t seg, uint16_t off, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
                 :
                 : "r"(seg), "r"(uint32_t(off)), "q"(v)
                 : "memory");
}
inline uint16_t peekw(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                 : "=r"(v)
                 : "r"(seg), "r"(uint32_t(off))
                 : "memory");
    return v;
}
inline void pokew(uint16_t seg, uint16_t off, uint16_t v) {
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
                 :
                 : "r"(seg), "r"(uint32_t(off)), "r"(v)
                 : "memory");
}

// Registers for a service call; the carry flag comes back in `carry`, ES as
// the service left it. DS and ES of 0 mean the program's own segment.
struct Regs {
    uint16_t ax, bx, cx, dx, si, di;
    uint16_t ds, es;
    bool carry;
};
// int 21h, 10h, 16h, 1Ah, 2Fh with the registers given.
void int21(Regs& r);
void int10(Regs& r);
void int16(Regs& r);
void int1a(Regs& r);
void int2f(Regs& r);

// Standard output through function 02h, one character at a time: what a
// driver may use while DOS initialises it (no handles are open then).
extern bool char_output;

// Console and handles (DOS handles: 0 in, 1 out, 2 error).
int write(int handle, const void* buf, unsigned n);  // bytes written, -1 on error
int read(int handle, void* buf, unsigned n);         // bytes read, -1 on error
int open(const char* name, uint8_t mode);            // handle, -1 on error
int create(const char* name);                        // handle, -1 on error
int close(int handle);
int read_far(int handle, uint16_t seg, uint16_t off, unsigned n);  // into seg:off
long seek(int handle, long pos, uint8_t whence);                   // new position, -1 on error
void putch(char c);                                                // standard output
void puts(const char* s);  // as it stands, no line end added or translated
int getkey();  // one key from standard input, no echo (0 then the scan code for extended keys)

// Memory blocks: a segment (0 when refused; `largest` gets the biggest free
// block in paragraphs), free, and resizing (false when refused).
uint16_t alloc_paragraphs(uint16_t n, uint16_t* largest = nullptr);
void free_segment(uint16_t seg);
bool resize_segment(uint16_t seg, uint16_t paragraphs);

// The current drive (0 = A:) and the current directory of a drive (1 = A:),
// without drive and leading backslash; false for an invalid drive.
int current_drive();
bool current_dir(int drive, char* buf64);

// A far call to seg:off with ES:BX as given; every register and the stack
// are the caller's again afterwards, whatever the callee leaves.
void call_far(uint16_t seg, uint16_t off, uint16_t es, uint16_t bx);

// printf over standard output in text mode ('\n' goes out as CR LF); format/vformat into a buffer
// (always ends in NUL). Conversions: d i u x X c s %, flags - 0 + blank, width and precision (also
// *), length l and h.
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char* fmt, va_list ap);
int format(char* buf, unsigned size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int vformat(char* buf, unsigned size, const char* fmt, va_list ap);

// The BIOS tick count at 0040:006C and a delay that waits on it.
uint32_t ticks();
void delay_ms(unsigned ms);

// 43 lines on EGA, 50 on VGA (the 8x8 font in the current text mode).
void lines_43_50();

// A text file read line by line (CR LF or LF; Ctrl-Z ends it).
class TextFile {
  public:
    bool open(const char* name);
    char* read_line(char* buf, int n);  // at most n - 1 characters; null at the end
    void close();
    bool is_open() const { return handle_ >= 0; }

  private:
    int fill();
    int handle_ = -1;
    uint16_t pos_ = 0, len_ = 0;
    bool eof_ = false;
    char buf_[256];
};

// Interrupt vectors: read (35h) and set (25h).
uint32_t get_vector(uint8_t n);  // segment << 16 | offset
void set_vector(uint8_t n, uint32_t seg_off);

// The start-up's pieces, for programs with a start-up of their own: the
// program's path from its environment ("" without one), and the command tail
// at seg:0080h split into argv[1] on (blanks and tabs separate, double quotes
// group); returns argc, argv[argc] is null.
void program_path(uint16_t psp, char* out, int n);
int split_tail(uint16_t seg, char* store, char** argv, int max_args);

// Ends the program with the exit code (clean-ups run first).
[[noreturn]] void exit(int code);
// The status of a program that Ctrl-C or Ctrl-Break ended (through exit).
constexpr int break_status = 1;
// While held (holds nest), Ctrl-C and Ctrl-Break wait: the program ends when
// the last hold is released. A break noted while other code ran on its own
// stack (a driver called with call_far) ends the program when that returns.
void hold_break(bool on);
void break_point();       // ends the program for a break noted and no longer held
void run_constructors();  // the static constructors, once, from the start-up
int atexit(void (*fn)());

}  // namespace dosrt

extern "C" {
void* memcpy(void* d, const void* s, unsigned n);
void* memmove(void* d, const void* s, unsigned n);
void* memset(void* d, int c, unsigned n);
int memcmp(const void* a, const void* b, unsigned n);
unsigned strlen(const char* s);
}
