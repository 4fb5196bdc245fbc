// The C++ side of a program's start-up: static constructors, the command tail
// split into argv, main, and exit with its clean-ups.
#include "dosrt/dos.h"
#include "pc/tail_words.h"

extern "C" int main(int argc, char** argv);
extern "C" volatile uint8_t dosrt_break_noted;  // set by the int 23h entry
volatile uint8_t dosrt_break_noted = 0;
extern "C" void (*__init_array_start[])();
extern "C" void (*__init_array_end[])();

namespace dosrt {

namespace {

constexpr int MAX_ARGS = 32;
constexpr int MAX_EXIT = 8;

char arg_store[130 + 80];
int break_holds;
bool exiting;
char* arg_vec[MAX_ARGS + 1];
void (*exit_fns[MAX_EXIT])();
int exit_count;

}  // namespace

// argv[0] is the program's path from the end of its environment block.
void program_path(uint16_t psp, char* out, int n) {
    out[0] = 0;
    const uint16_t env = peekw(psp, 0x2C);
    if (env == 0) return;
    uint16_t at = 0;
    while (at < 0x7FF0 && !(peekb(env, at) == 0 && peekb(env, uint16_t(at + 1)) == 0)) ++at;
    at = uint16_t(at + 4);  // both NULs and the string count
    int i = 0;
    for (uint8_t c; i < n - 1 && (c = peekb(env, uint16_t(at + i))) != 0; ++i) out[i] = char(c);
    out[i] = 0;
}

// The tail at PSP:0080h split at blanks and tabs; double quotes group words.
int split_tail(uint16_t seg, char* store, char** argv, int max_args) {
    const int len = peekb(seg, 0x80);
    return pc::split_tail_words([seg](int i) { return peekb(seg, uint16_t(0x81 + i)); },
                                len < 127 ? len : 127, store, argv, 1, max_args);
}

uint32_t get_vector(uint8_t n) {
    Regs r{};
    r.ax = uint16_t(0x3500 | n);
    int21(r);
    return uint32_t(r.es) << 16 | r.bx;
}

void set_vector(uint8_t n, uint32_t seg_off) {
    Regs r{};
    r.ax = uint16_t(0x2500 | n), r.dx = uint16_t(seg_off), r.ds = uint16_t(seg_off >> 16);
    int21(r);
}

int atexit(void (*fn)()) {
    if (exit_count == MAX_EXIT) return -1;
    exit_fns[exit_count++] = fn;
    return 0;
}

void run_exit_handlers() {
    while (exit_count > 0) exit_fns[--exit_count]();
}

void exit(int code) {
    exiting = true;  // a break during the clean-ups waits for the end
    run_exit_handlers();
    Regs r{};
    r.ax = uint16_t(0x4C00 | (code & 0xFF));
    int21(r);
    for (;;) {
    }
}

void hold_break(bool on) {
    if (on) {
        ++break_holds;
        return;
    }
    if (break_holds > 0) --break_holds;
    break_point();
}

void break_point() {
    if (dosrt_break_noted && break_holds == 0 && !exiting) exit(break_status);
}

void run_constructors() {
    for (auto* f = __init_array_start; f != __init_array_end; ++f) (*f)();
}

}  // namespace dosrt

// Ctrl-C or Ctrl-Break (DOS's int 23h): the program's normal end, with the
// status of a run that did not finish; while the break is held it is noted
// and the call goes on.
extern "C" void dosrt_on_break() {
    if (dosrt::break_holds > 0 || dosrt::exiting) {
        dosrt_break_noted = 1;
        return;
    }
    dosrt::exit(dosrt::break_status);
}

extern "C" [[noreturn]] void dosrt_start() {
    using namespace dosrt;
    run_constructors();
    char* path = arg_store + 130;
    program_path(dosrt_psp, path, 80);
    arg_vec[0] = path;
    int argc = split_tail(dosrt_psp, arg_store, arg_vec, MAX_ARGS);
    exit(main(argc, arg_vec));
}

// What the compiler's C++ support expects from a run time.
extern "C" {
void* __dso_handle = nullptr;
int atexit(void (*fn)()) { return dosrt::atexit(fn); }
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }  // statics live until the end
void __cxa_pure_virtual() { dosrt::exit(0xFF); }
}
void operator delete(void*) noexcept {}
void operator delete(void*, unsigned) noexcept {}
