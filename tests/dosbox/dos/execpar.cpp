// EXEC (4Bh 00h) with a command tail, an inherited or a given environment, and
// the child's return code through 4Dh; a child that is missing; the parent's
// own memory shrunk first, as a COM must before it runs another program.
#include "dosrt/dos.h"

using namespace dosrt;

struct ParamBlock {
    uint16_t env;
    uint16_t tail_off, tail_seg;
    uint16_t fcb1_off, fcb1_seg;
    uint16_t fcb2_off, fcb2_seg;
} __attribute__((packed));

// DOS may leave every register but CS:IP changed after EXEC: the stack is
// kept in cells reached through CS.
extern "C" {
uint16_t execpar_ss, execpar_path, execpar_block, execpar_ax;
uint32_t execpar_esp;
uint8_t execpar_carry;
}

namespace {

bool exec(const char* path, ParamBlock* pb, uint16_t* code) {
    execpar_path = uint16_t(uintptr_t(path));
    execpar_block = uint16_t(uintptr_t(pb));
    asm volatile(
        "pushal\n\tpushw %%ds\n\tpushw %%es\n\tpushw %%fs\n\tpushw %%gs\n\t"
        "movw %%ss, %%cs:execpar_ss\n\tmovl %%esp, %%cs:execpar_esp\n\t"
        "movw %%cs:execpar_path, %%dx\n\tmovw %%cs:execpar_block, %%bx\n\t"
        "pushw %%cs\n\tpopw %%es\n\tpushw %%cs\n\tpopw %%ds\n\t"
        "movw $0x4B00, %%ax\n\tint $0x21\n\t"
        "setc %%cs:execpar_carry\n\tmovw %%ax, %%cs:execpar_ax\n\t"
        "cli\n\tmovw %%cs:execpar_ss, %%ss\n\tmovl %%cs:execpar_esp, %%esp\n\tsti\n\t"
        "popw %%gs\n\tpopw %%fs\n\tpopw %%es\n\tpopw %%ds\n\tpopal\n\tcld"
        :
        :
        : "memory", "cc");
    *code = execpar_ax;
    return !execpar_carry;
}

void run(const char* path, const char* tail, uint16_t env) {
    static char tail_buf[130];
    int n = 0;
    while (tail[n] && n < 126) {
        tail_buf[1 + n] = tail[n];
        ++n;
    }
    tail_buf[0] = char(n);
    tail_buf[1 + n] = '\r';
    static ParamBlock pb;
    const uint16_t seg = data_segment();
    pb = ParamBlock{env, uint16_t(uintptr_t(tail_buf)), seg, 0x5C, dosrt_psp, 0x6C, dosrt_psp};
    uint16_t code = 0;
    if (!exec(path, &pb, &code)) {
        printf("exec %s: carry 1 code %u\n", path, code);
        return;
    }
    Regs r{};
    r.ax = 0x4D00;
    int21(r);
    printf("exec %s: return code %u type %u\n", path, r.ax & 0xFF, r.ax >> 8);
}

}  // namespace

extern "C" int main(int, char**) {
    // A COM owns all memory: keep its one segment and give back the rest.
    printf("shrink to 64 KB: %s\n", resize_segment(dosrt_psp, 0x1000) ? "ok" : "refused");
    run("CHILD.COM", " alpha  beta", 0);
    run("CHILD.COM", "", 0);
    run("CHILD.COM", " /20 x", 0);
    run("CHILDEXE.EXE", " one two three", 0);

    // An environment of our own: DOS copies it and adds the child's path.
    const uint16_t env = alloc_paragraphs(4);
    static const char vars[] = "VXONE=1\0VXTWO=two words\0";
    for (unsigned i = 0; i < sizeof vars; ++i) pokeb(env, uint16_t(i), uint8_t(vars[i]));
    run("CHILD.COM", " with env", env);
    free_segment(env);

    run("NOCHILD.COM", "", 0);
    run("NODIR\\CHILD.COM", "", 0);
    return 7;
}
