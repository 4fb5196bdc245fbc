// The kit API's hardware part (hw:: of pc/api.h) on a real PC: ports and far
// memory directly, interrupts with CLI/STI, and interrupt vectors as handlers.
// A handler set on a vector runs from a small interrupt stub on a stack of its
// own with DS = ES = SS = the program's segment; a vector read back is a
// handler that chains to whatever the vector held (PUSHF, far call), so a
// program can hook the timer, chain to the BIOS, and put the old vector back.
#include "dosrt/dos.h"
#include "pc/api.h"

namespace hw {

uint8_t in(uint16_t port) { return dosrt::inb(port); }
void out(uint16_t port, uint8_t value) { dosrt::outb(port, value); }
uint8_t peek(uint16_t seg, uint16_t off) { return dosrt::peekb(seg, off); }
void poke(uint16_t seg, uint16_t off, uint8_t value) { dosrt::pokeb(seg, off, value); }
uint16_t peekw(uint16_t seg, uint16_t off) { return dosrt::peekw(seg, off); }
void pokew(uint16_t seg, uint16_t off, uint16_t value) { dosrt::pokew(seg, off, value); }

void disable() { asm volatile("cli" ::: "memory"); }
void enable() { asm volatile("sti" ::: "memory"); }

uint32_t ticks() { return dosrt::ticks(); }

// Out of line and a compiler barrier: a loop around it re-reads what an
// interrupt handler changes.
void spin() { asm volatile("" ::: "memory"); }

}  // namespace hw

namespace {

// A far address to chain to, as a handler.
struct FarChain {
    uint32_t seg_off;
    void operator()() const {
        static uint32_t target;  // one chain at a time: interrupts are off in a handler
        target = seg_off;
        asm volatile("pushfw\n\tlcallw *%0" : : "m"(target) : "memory", "cc");
    }
};

constexpr int SLOTS = 4;
constexpr unsigned HANDLER_STACK = 1024;

}  // namespace

// Per slot: the vector it serves and the handler (read by the stubs below).
extern "C" {
uint8_t dosrt_slot_vector[SLOTS] = {0xFF, 0xFF, 0xFF, 0xFF};
hw::Vector dosrt_slot_handler[SLOTS];
uint8_t dosrt_handler_busy;
uint16_t dosrt_handler_ss;
uint32_t dosrt_handler_esp;
alignas(16) uint8_t dosrt_handler_stack[HANDLER_STACK];
void dosrt_slot_stub0();
void dosrt_slot_stub1();
void dosrt_slot_stub2();
void dosrt_slot_stub3();

// Runs the slot's handler; a nested interrupt on the same stack only chains.
void dosrt_slot_dispatch(uint32_t slot) {
    hw::Vector& v = dosrt_slot_handler[slot];
    if (v) v();
}
}

// Each stub: registers saved (the file is assembled as .code16gcc, so every
// size is spelled out), the program's segments and handler stack, the
// dispatcher, and IRET. A stub entered while a handler runs returns at once.
#define DOSRT_STUB(n)                                               \
    asm(".text\n\t.globl dosrt_slot_stub" #n "\ndosrt_slot_stub" #n \
        ":\n\t"                                                     \
        "pushal\n\tmovl $" #n ", %ecx\n\tjmp dosrt_slot_common\n\t");
DOSRT_STUB(0)
DOSRT_STUB(1)
DOSRT_STUB(2)
DOSRT_STUB(3)
asm(".text\ndosrt_slot_common:\n\t"
    "pushw %ds\n\tpushw %es\n\tpushw %fs\n\tpushw %gs\n\t"
    "movw %cs, %ax\n\tmovw %ax, %ds\n\tmovw %ax, %es\n\t"
    "cmpb $0, dosrt_handler_busy\n\tjne 1f\n\t"
    "movb $1, dosrt_handler_busy\n\t"
    "movw %ss, dosrt_handler_ss\n\tmovl %esp, dosrt_handler_esp\n\t"
    "movw %ax, %ss\n\tmovl $dosrt_handler_stack+1024, %esp\n\t"
    "cld\n\tpushl %ecx\n\tcalll dosrt_slot_dispatch\n\t"
    "movw dosrt_handler_ss, %ss\n\tmovl dosrt_handler_esp, %esp\n\t"
    "movb $0, dosrt_handler_busy\n"
    "1:\tpopw %gs\n\tpopw %fs\n\tpopw %es\n\tpopw %ds\n\tpopal\n\tiretw\n\t");

namespace hw {

namespace {
void (*const STUBS[SLOTS])() = {dosrt_slot_stub0, dosrt_slot_stub1, dosrt_slot_stub2,
                                dosrt_slot_stub3};
}

Vector get_vector(int n) {
    const uint32_t v = dosrt::get_vector(uint8_t(n));
    for (int s = 0; s < SLOTS; ++s) {
        if (dosrt_slot_vector[s] == n &&
            v == (uint32_t(dosrt::data_segment()) << 16 | uint16_t(uintptr_t(STUBS[s]))))
            return dosrt_slot_handler[s];
    }
    return FarChain{v};
}

void set_vector(int n, Vector v) {
    int slot = -1;
    for (int s = 0; s < SLOTS; ++s)
        if (dosrt_slot_vector[s] == n) slot = s;
    if (const FarChain* far = v.target<FarChain>()) {
        // A vector read earlier goes back as it was; the slot is free again.
        dosrt::set_vector(uint8_t(n), far->seg_off);
        if (slot >= 0) {
            disable();
            dosrt_slot_vector[slot] = 0xFF;
            dosrt_slot_handler[slot] = nullptr;
            enable();
        }
        return;
    }
    if (slot < 0)
        for (int s = 0; s < SLOTS && slot < 0; ++s)
            if (dosrt_slot_vector[s] == 0xFF) slot = s;
    if (slot < 0) return;  // every slot in use: the vector stays as it is
    disable();
    dosrt_slot_handler[slot] = v;
    dosrt_slot_vector[slot] = uint8_t(n);
    enable();
    dosrt::set_vector(uint8_t(n),
                      uint32_t(dosrt::data_segment()) << 16 | uint16_t(uintptr_t(STUBS[slot])));
}

void interrupt(int n, Regs& r) {
    dosrt::Regs d{};
    d.ax = r.ax, d.bx = r.bx, d.cx = r.cx, d.dx = r.dx, d.si = r.si, d.di = r.di;
    d.ds = r.ds, d.es = r.es;
    switch (n) {
        case 0x21:
            dosrt::int21(d);
            break;
        case 0x10:
            dosrt::int10(d);
            break;
        case 0x16:
            dosrt::int16(d);
            break;
        case 0x1A:
            dosrt::int1a(d);
            break;
        case 0x2F:
            dosrt::int2f(d);
            break;
        default:
            d.carry = true;
            break;
    }
    r.ax = d.ax, r.bx = d.bx, r.cx = d.cx, r.dx = d.dx, r.si = d.si, r.di = d.di;
    r.es = d.es, r.carry = d.carry;
}

}  // namespace hw

// What std::function needs from a run time without exceptions.
namespace std {
void __throw_bad_function_call() { dosrt::exit(0xFF); }
}  // namespace std
