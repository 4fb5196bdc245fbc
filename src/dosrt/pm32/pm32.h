// The 32-bit protected-mode side of the kit's DOS programs: real-mode calls,
// the program's memory and its end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pm32 {

// The registers of a real-mode call; `flags` comes back from the call.
struct RmRegs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
    uint16_t ds = 0, es = 0, flags = 0, pad = 0;
    bool carry() const { return flags & 1; }
};

// Switches to real mode, runs interrupt n with the registers (interrupts on for
// the call), comes back and stores the registers the call left.
void realmode_int(int n, RmRegs& r);

// The console's cursor goes to the BIOS only before a call that may show it,
// read it or wait with it on the screen (anything but the file and memory
// services): one way to real mode less for each piece of text put on the
// screen. Columns and rows count from 0.
void defer_cursor(int x, int y);
int deferred_cursor();  // the position not yet told as row << 8 | column, or -1

// A buffer of the program as a real-mode address (everything lies below 1 MB).
inline uint16_t seg_of(const void* p) { return uint16_t(uintptr_t(p) >> 4); }
inline uint16_t off_of(const void* p) { return uint16_t(uintptr_t(p) & 15); }
// The byte at seg:off as the program addresses it.
inline uint8_t* linear(uint16_t seg, uint16_t off) {
    uintptr_t a = uintptr_t(seg) * 16 + off;
    __asm__("" : "+r"(a));  // a real address, also where the compiler would see a null page
    return reinterpret_cast<uint8_t*>(a);
}

uint16_t psp_segment();

// How protected mode was entered: the program's own switch in real mode, the
// VCPI server of a memory manager, or a DPMI host.
enum class Mode { raw, vcpi, dpmi };
Mode mode();
const char* mode_name();

// Clean-ups run by exit, the latest first (C++ objects of static storage
// register theirs through __cxa_atexit).
bool add_cleanup(void (*fn)(void*), void* arg);
void remove_cleanup(void (*fn)(void*), void* arg);  // the latest such entry, if any
// Runs the clean-ups and ends the program with the status.
[[noreturn]] void terminate(int status);
// Ends at once with a message on the screen (the runtime's own faults).
[[noreturn]] void fatal(const char* message);

// Ctrl-C and Ctrl-Break: DOS's int 23h is noted in real mode, and the
// program ends through terminate(break_status) after the DOS call that ran it,
// at once or as soon as no "w" stream is open (its file would be replaced by
// a half-written one). The kit's programs end an abort with status 0.
constexpr int break_status = 0;
void end_on_break();
// The keyboard gave Ctrl-Break's 0000h: a console call lets DOS check for it.
void take_break_key();

// Timer interrupts counted in real mode since the last call; dispatched by the
// hardware layer to the program's timer handler.
uint32_t take_ticks();
void timer_hook(bool on);

}  // namespace pm32
