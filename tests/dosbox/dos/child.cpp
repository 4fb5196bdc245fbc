// The child of EXECPAR: prints its path, its command tail as DOS passed it and
// the VX variables of its environment, and ends with 40 plus its word count
// ("/20" ends it through int 20h instead, which a COM may use).
#include "dosrt/dos.h"

using namespace dosrt;

namespace {

bool starts_with(const char* s, const char* prefix) {
    while (*prefix)
        if (*s++ != *prefix++) return false;
    return true;
}

void print_vx_variables() {
    const uint16_t env = peekw(dosrt_psp, 0x2C);
    char var[128];
    for (uint16_t at = 0; peekb(env, at) != 0;) {
        int n = 0;
        for (uint8_t c; (c = peekb(env, at)) != 0; ++at)
            if (n < int(sizeof var) - 1) var[n++] = char(c);
        var[n] = 0;
        ++at;
        if (starts_with(var, "VX")) printf("child env: %s\n", var);
    }
}

}  // namespace

extern "C" int main(int argc, char** argv) {
    const int len = peekb(dosrt_psp, 0x80);
    char tail[128];
    int i = 0;
    for (; i < len && i < 127; ++i) tail[i] = char(peekb(dosrt_psp, uint16_t(0x81 + i)));
    tail[i] = 0;
    printf("child %s: tail %d [%s]%s\n", argv[0], len, tail,
           peekb(dosrt_psp, uint16_t(0x81 + len)) == '\r' ? " CR" : " no CR");
    print_vx_variables();
    if (argc > 1 && argv[1][0] == '/' && argv[1][1] == '2' && argv[1][2] == '0') {
        puts("child: int 20h\r\n");
        asm volatile("int $0x20");
    }
    return 40 + argc - 1;
}
