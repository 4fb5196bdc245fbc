// The smallest programs of the DOS build: they print a greeting with their
// arguments, so a run shows the start-up, the tail split and printf at work.
#include "dosrt/dos.h"

extern "C" int main(int argc, char** argv) {
    dosrt::printf("Hello from %s (%d args)\n", HELLO_KIND, argc - 1);
    for (int i = 1; i < argc; ++i) dosrt::printf("arg %d: [%s] %04X\n", i, argv[i], i * 0x1A2B);
    return argc - 1;
}
