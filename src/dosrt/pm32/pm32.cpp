// The program's start in protected mode, its end, its faults.
#include "dosrt/pm32/pm32.h"

#include <cstring>

// The start-up's code passes and takes these in registers, whatever the
// program's own calling convention.
extern "C" {
__attribute__((regparm(2))) void __realmode_int(int n, pm32::RmRegs* r);
extern uint32_t __rm_base;
extern uint16_t __rm_psp, __rm_seg, __rm_int8_off, __rm_env, __dpmi_env_sel;
extern uint16_t __pm_sel_code;
extern uint8_t __rm_mode;
extern uint8_t __dpmi_fault_stubs[];
extern volatile uint32_t __rm_ticks;
extern volatile uint8_t __rm_break;
extern uint32_t __rm_old_int8;
extern uint8_t __pm_idt[];
extern uint8_t __pm_fault_stubs[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
int __pm32_main();
[[noreturn]] __attribute__((regparm(1))) void __pm32_terminate(int status);
[[noreturn]] __attribute__((regparm(1))) void __pm32_fault(const uint32_t* frame);
void* __dso_handle = nullptr;
int __cxa_atexit(void (*fn)(void*), void* arg, void*);
}

// The heap, the run-time's view of the command line and its streams start here.
namespace dosrt {
void heap_init();
int program_main();  // the program's own main, in its entry file
void close_streams();
bool writing_replacement();
void console_restore();
}  // namespace dosrt

namespace pm32 {

namespace {

struct Cleanup {
    void (*fn)(void*);
    void* arg;
};
constexpr int MAX_CLEANUPS = 64;
Cleanup cleanups[MAX_CLEANUPS];
int cleanup_count = 0;
bool terminating = false;
bool hooked = false;

void dos_print(const char* s) {
    for (; *s; ++s) {
        RmRegs r;
        r.eax = 0x0200;
        r.edx = uint8_t(*s);
        realmode_int(0x21, r);
    }
}

// A DPMI service; false when the host refused it.
bool dpmi(uint32_t ax, uint32_t bx, uint32_t cx, uint32_t dx) {
    uint32_t failed;
    __asm__ volatile("int $0x31\n\tsbb %0, %0"
                     : "=r"(failed), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                     :
                     : "memory", "cc");
    return !failed;
}

[[noreturn]] void dos_end(int status) {
    timer_hook(false);
    if (mode() == Mode::dpmi) {
        // The host ends its client when the program ends from protected mode;
        // the environment's selector goes back where the host put it.
        *reinterpret_cast<uint16_t*>(linear(__rm_psp, 0x2C)) = __dpmi_env_sel;
        for (;;) __asm__ volatile("int $0x21" : : "a"(0x4C00 | (status & 0xFF)) : "memory");
    }
    for (;;) {
        RmRegs r;
        r.eax = 0x4C00 | (status & 0xFF);
        realmode_int(0x21, r);
    }
}

}  // namespace

char* hex(char* p, uint32_t v) {
    for (int k = 7; k >= 0; --k) *p++ = "0123456789ABCDEF"[(v >> (4 * k)) & 15];
    return p;
}

namespace {

int cursor_pending = -1;  // row << 8 | column, or -1
int shape_set = -1;       // the cursor shape set last, while nothing else may have changed it

// DOS services that neither show nor read the cursor nor wait.
bool leaves_cursor(int n, const RmRegs& r) {
    if (n != 0x21) return n == 0x1A;
    switch ((r.eax >> 8) & 0xFF) {
        case 0x0E:
        case 0x19:
        case 0x1A:
        case 0x25:
        case 0x2A:
        case 0x2C:
        case 0x2F:
        case 0x30:
        case 0x35:
        case 0x36:
        case 0x39:
        case 0x3A:
        case 0x3B:
        case 0x3C:
        case 0x3D:
        case 0x3E:
        case 0x41:
        case 0x42:
        case 0x43:
        case 0x47:
        case 0x48:
        case 0x49:
        case 0x4A:
        case 0x4E:
        case 0x4F:
        case 0x56:
        case 0x57:
        case 0x59:
        case 0x5A:
        case 0x5B:
            return true;
        case 0x3F:
        case 0x40:
            return (r.ebx & 0xFFFF) > 4;  // a file of the program's, not a standard handle
        default:
            return false;
    }
}

}  // namespace

void realmode_int(int n, RmRegs& r) {
    // The console sets the cursor's shape far more often than it changes it;
    // the same shape again is left out. A video service other than the
    // cursor's and a child program (EXEC) may change it.
    const unsigned ah = (r.eax >> 8) & 0xFF;
    int shape = -1;
    if (n == 0x10 && ah == 0x01) {
        shape = int(r.ecx & 0xFFFF);
        if (shape == shape_set) return;
    } else if ((n == 0x10 && ah != 0x02 && ah != 0x03 && ah != 0x0F) || (n == 0x21 && ah == 0x4B)) {
        shape_set = -1;
    }
    if (cursor_pending >= 0 && !leaves_cursor(n, r)) {
        RmRegs c;
        c.eax = 0x0200;
        c.edx = uint32_t(cursor_pending);
        cursor_pending = -1;
        __realmode_int(0x10, &c);
    }
    __realmode_int(n, &r);
    if (shape >= 0) shape_set = shape;
    if (__rm_break && n == 0x21) end_on_break();
}

void end_on_break() {
    if (!__rm_break || terminating) return;
    // A "w" stream takes its file's place when it is closed: the program
    // ends once no such file is half written.
    if (dosrt::writing_replacement()) return;
    __rm_break = 0;
    terminate(break_status);
}

void take_break_key() {
    // The console call is where DOS checks for the break and runs int 23h.
    RmRegs r;
    r.eax = 0x0B00;
    realmode_int(0x21, r);
    end_on_break();
}

void defer_cursor(int x, int y) { cursor_pending = (y & 0xFF) << 8 | (x & 0xFF); }

int deferred_cursor() { return cursor_pending; }

uint16_t psp_segment() { return __rm_psp; }

Mode mode() { return Mode(__rm_mode); }

const char* mode_name() {
    switch (mode()) {
        case Mode::vcpi:
            return "VCPI";
        case Mode::dpmi:
            return "DPMI";
        default:
            return "real mode";
    }
}

bool add_cleanup(void (*fn)(void*), void* arg) {
    if (cleanup_count == MAX_CLEANUPS) return false;
    cleanups[cleanup_count++] = {fn, arg};
    return true;
}

void remove_cleanup(void (*fn)(void*), void* arg) {
    for (int k = cleanup_count - 1; k >= 0; --k) {
        if (cleanups[k].fn == fn && cleanups[k].arg == arg) {
            for (int j = k; j + 1 < cleanup_count; ++j) cleanups[j] = cleanups[j + 1];
            --cleanup_count;
            return;
        }
    }
}

void terminate(int status) {
    // A clean-up that ends the program itself finishes the ones left.
    terminating = true;
    while (cleanup_count > 0) {
        Cleanup c = cleanups[--cleanup_count];
        c.fn(c.arg);
    }
    dosrt::close_streams();
    dos_end(status);
}

void fatal(const char* message) {
    dosrt::console_restore();
    dos_print(message);
    dos_print("\r\n");
    if (!terminating) terminate(255);
    dos_end(255);
}

uint32_t take_ticks() {
    uint32_t n = __rm_ticks;
    __rm_ticks = 0;
    return n;
}

void timer_hook(bool on) {
    if (on == hooked) return;
    RmRegs r;
    if (on) {
        r.eax = 0x3508;
        realmode_int(0x21, r);
        __rm_old_int8 = uint32_t(r.es) << 16 | uint16_t(r.ebx);
        __rm_ticks = 0;
        r = RmRegs{};
        r.eax = 0x2508;
        r.ds = __rm_seg;
        r.edx = __rm_int8_off;
    } else {
        r.eax = 0x2508;
        r.ds = uint16_t(__rm_old_int8 >> 16);
        r.edx = uint16_t(__rm_old_int8);
    }
    realmode_int(0x21, r);
    hooked = on;
}

}  // namespace pm32

extern "C" int __cxa_atexit(void (*fn)(void*), void* arg, void*) {
    return pm32::add_cleanup(fn, arg) ? 0 : -1;
}

extern "C" int __pm32_main() {
    // Exceptions of the processor go to the fault handler (interrupt gates).
    for (int n = 0; n < 32; ++n) {
        uint32_t handler = uint32_t(uintptr_t(__pm_fault_stubs)) + 8 * n;
        uint8_t* g = __pm_idt + 8 * n;
        g[0] = uint8_t(handler);
        g[1] = uint8_t(handler >> 8);
        g[2] = 0x08;
        g[3] = 0;
        g[4] = 0;
        g[5] = 0x8E;
        g[6] = uint8_t(handler >> 16);
        g[7] = uint8_t(handler >> 24);
    }
    if (pm32::mode() == pm32::Mode::dpmi) {
        // The host's exception handlers would end the program without its
        // message. Ctrl-C and critical errors stay with the real-mode
        // handlers of the start-up: DOS calls them in real mode, where every
        // service call of the program runs.
        const uint32_t code = __pm_sel_code;
        for (uint32_t n = 0; n < 15; ++n)
            pm32::dpmi(0x0203, n, code, uint32_t(uintptr_t(__dpmi_fault_stubs)) + 8 * n);
    }
    dosrt::heap_init();
    for (auto** f = __init_array_start; f != __init_array_end; ++f) (*f)();
    int status = dosrt::program_main();
    pm32::terminate(status);
}

extern "C" void __pm32_terminate(int status) { pm32::terminate(status); }

extern "C" void __pm32_fault(const uint32_t* frame) {
    // frame[0] is the exception number; then the error code for those that push
    // one, then EIP.
    const uint32_t n = frame[0];
    const bool code = n == 8 || (n >= 10 && n <= 14) || n == 17;
    const uint32_t eip = frame[code ? 2 : 1];
    char msg[96] = "Processor exception 00 at 00000000 (base 00000000, stack 00000000)";
    msg[20] = "0123456789ABCDEF"[n >> 4];
    msg[21] = "0123456789ABCDEF"[n & 15];
    pm32::hex(msg + 26, eip - __rm_base);
    pm32::hex(msg + 41, __rm_base);
    pm32::hex(msg + 57, uint32_t(uintptr_t(frame)) - __rm_base);
    pm32::fatal(msg);
}
