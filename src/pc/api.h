// The services a program of the virtual PC calls: DOS files and directories, the
// command interpreter, the console and screen, the keyboard, the clock, the speaker,
// ports, far memory and the interrupt services the kit uses.
//
// Every function acts on the program that is running now (pc::current()); the
// loader sets it for the duration of each run, nested runs included.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pc {
class Program;
Program& current();  // the running program; only valid inside a run
}  // namespace pc

// ---------------------------------------------------------------------------
// DOS: streams, files, directories, find-first, free space, environment.
// Paths are DOS paths: optional drive letter, '\' or '/', '.', '..', any case.
// Results follow the C library: 0 / pointer on success, -1 / nullptr on failure.
namespace dos {

struct FILE;  // a DOS stream; opaque

constexpr int END = -1;  // end of file / error result of the character functions
constexpr int SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2;

// Modes "r", "w", "a", "r+", "w+", "a+", each optionally with "t" (text, the
// default) or "b" (binary). Text mode turns CR LF into "\n" on reading and back
// on writing, and reading ends at Ctrl-Z. "w" replaces the file atomically at
// close: a failed write (full drive) keeps the old contents and fclose fails.
FILE* fopen(const char* path, const char* mode);
int fclose(FILE* f);  // 0, or END when a write or the final replace failed
int fcloseall();      // closes every stream of the running program; the count closed
char* fgets(char* buf, int n, FILE* f);  // at most n-1 chars, line end kept
int fgetc(FILE* f);
int ungetc(int c, FILE* f);
int fputs(const char* s, FILE* f);  // END on a failed write
int fputc(int c, FILE* f);
int fprintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* f, const char* fmt, va_list ap);
size_t fread(void* p, size_t size, size_t n, FILE* f);
size_t fwrite(const void* p, size_t size, size_t n, FILE* f);
int feof(FILE* f);
int ferror(FILE* f);
long ftell(FILE* f);
int fseek(FILE* f, long off, int whence);
int fflush(FILE* f);

// Standard output of the running program: the screen (teletype, scrolls) or the
// file it was redirected to. In headless runs it is also copied to the host.
FILE* std_out();
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* s);  // appends "\n"
int putchar(int c);

int remove(const char* path);
int rename(const char* from, const char* to);
int mkdir(const char* path);
int chdir(const char* path);  // may name another drive: changes that drive's directory
int rmdir(const char* path);  // fails on a non-empty directory

int getdisk();            // current drive, 0 = A:
void setdisk(int drive);  // 0 = A:; an unknown drive is ignored
// Current directory of a drive (0 = current, 1 = A:) without drive and leading
// '\': "" at the root, "VX\SUB" below it. Returns 0, or -1 for an unknown drive.
int getcurdir(int drive, char* dir /* at least 65 bytes */);
char* getcwd(char* buf, int n);  // "C:\" or "C:\VX"

enum : uint8_t {
    FA_RDONLY = 0x01,
    FA_HIDDEN = 0x02,
    FA_SYSTEM = 0x04,
    FA_LABEL = 0x08,
    FA_DIREC = 0x10,
    FA_ARCH = 0x20,
};

struct ffblk {
    char name[13];   // 8.3 name, upper case
    uint8_t attrib;  // FA_* bits
    uint16_t time;   // DOS time: hours << 11 | minutes << 5 | seconds / 2
    uint16_t date;   // DOS date: (year - 1980) << 9 | month << 5 | day
    uint32_t size;
    int handle;  // search state, used by findnext
};
// Wildcards * and ?; normal files always match, hidden/system/directory entries
// only when their bit is in attrib. Returns 0 when found, -1 when none (more).
int findfirst(const char* pattern, ffblk* blk, int attrib);
int findnext(ffblk* blk);

// Free space as DOS function 36h gives it: 16-bit fields, so at most about 2 GB.
struct dfree {
    uint16_t avail_clusters;
    uint16_t total_clusters;
    uint16_t bytes_per_sector;
    uint16_t sectors_per_cluster;
};
int getdfree(int drive /* 0 = current, 1 = A: */, dfree* d);  // 0, or -1 (carry)

// The command interpreter (COPY, DEL, VER, ECHO, CD, DIR, TYPE, redirection,
// programs on PATH). Returns the exit status of the command.
int system(const char* command);

// The environment of the running program, "NAME=value" strings ending with a
// null entry. The strings may be changed in place; children inherit them.
char** environ();
const char* getenv(const char* name);

// Ends the running program from any depth with its exit status; its objects are
// destroyed in reverse order of construction while the stack unwinds.
[[noreturn]] void exit(int status);

// For a platform where exit cannot unwind the stack (the DOS build has no
// exceptions): an object that must not outlive the program registers its own
// clean-up, which exit runs (latest first), and withdraws it when it goes the
// ordinary way. Where exit unwinds, registering does nothing.
void at_exit(void (*fn)(void*), void* arg);
void at_exit_cancel(void (*fn)(void*), void* arg);

// The running program's own path ("A:\VXINST.EXE"), argument 0.
const char* program_path();

}  // namespace dos

// ---------------------------------------------------------------------------
// Console: the text screen (direct console writes) and the keyboard.
// Coordinates are 1-based, column 1..80, row 1..rows (25, or 43/50).
namespace con {

void text_colour(int c);      // attribute := (attribute & 0x70) | (c & 0x8F)
void text_background(int c);  // attribute bits 4-6 := c & 7
void text_attr(int a);
int attr();
void go_to(int x, int y);
int where_x();
int where_y();
// Direct console write at the cursor in the current attribute: wraps to the next
// row after column 80, never scrolls. "\n" moves down a row, "\r" to column 1.
void put_string(const char* s);
void put_char(int c);
int print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void clear_screen();  // blanks in the current attribute, cursor to (1, 1)
enum class Cursor { off, normal, solid };
void cursor(Cursor shape);
int rows();  // 25, 43 or 50

// Video memory: the segment of the text page (B800h, or B000h when the word at
// 0040:0063 is 03B4h), and block copies of it from offset 0 (n <= 2 * 80 * rows).
uint16_t video_segment();
void read_video(uint8_t* dst, size_t n);
void write_video(const uint8_t* src, size_t n);

// Keyboard (BIOS codes: scan code in the high byte, character in the low byte).
uint16_t bios_key_wait();  // waits for a key and reads it
uint16_t bios_key_peek();  // the next key without reading it, 0 when none
int get_key();             // character; an extended key gives 0, then its scan code
int key_ready();           // 1 when a key (or the second half of one) is waiting
void flush_keys();

// Speaker and timing.
void sound(unsigned hz);
void nosound();
void delay(unsigned ms);

// Text mode: 25 lines, or 43 (EGA) / 50 (VGA) through the BIOS font switch.
void set_lines(int lines);

}  // namespace con

// ---------------------------------------------------------------------------
// Hardware: ports, physical memory, interrupts, the timer.
namespace hw {

uint8_t in(uint16_t port);  // an unclaimed port reads FFh
void out(uint16_t port, uint8_t value);

uint8_t peek(uint16_t seg, uint16_t off);
void poke(uint16_t seg, uint16_t off, uint8_t value);
uint16_t peekw(uint16_t seg, uint16_t off);
void pokew(uint16_t seg, uint16_t off, uint16_t value);

void disable();  // interrupts off: timer ticks in that time are lost
void enable();

// Interrupt vectors as handlers. Vector 08h is called on every timer tick while
// interrupts are enabled; the BIOS handler counts the tick at 0040:006C.
using Vector = std::function<void()>;
Vector get_vector(int n);
void set_vector(int n, Vector v);

uint32_t ticks();  // BIOS tick count (18.2 per second)
// One pass of a busy loop: costs the machine's loop time (machine file
// [cpu] loop_ns) in virtual time, and lets due timer ticks fire.
void spin();

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;
};
// 2Fh: Windows checks (1600h, 4680h, 1605h, 1606h) from the machine file;
// 21h: function 36h (free space), 30h (version); 10h: mode switch.
void interrupt(int n, Regs& r);

}  // namespace hw
