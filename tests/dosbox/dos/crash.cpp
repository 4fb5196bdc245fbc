// Crashes the CPU on purpose: /UD runs an invalid opcode, /JMP jumps into
// memory where nothing is mapped. Before that it prints where the fault will
// be, and it leaves a file written but not closed.
#include "dosrt/dos.h"

using namespace dosrt;

extern "C" void crash_ud();

// The invalid opcode at a known offset, so the message can be checked.
asm(".text\n"
    "crash_ud:\n"
    "\tud2\n");

extern "C" int main(int argc, char** argv) {
    const int h = create("CRASH.TXT");
    write(h, "not closed\r\n", 12);
    const char* how = argc > 1 && argv[1][0] == '/' ? argv[1] : "/";
    if ((how[1] | 0x20) == 'u') {
        printf("invalid opcode at %04X:%04X\n", data_segment(), unsigned(uintptr_t(&crash_ud)));
        asm volatile("jmp crash_ud");
    }
    if ((how[1] | 0x20) == 'j') {
        printf("jump at E000:1234\n");
        asm volatile("ljmp $0xE000, $0x1234");
    }
    printf("usage: CRASH /UD | /JMP\n");
    close(h);
    return 1;
}
