// The demo PC's MSCDEX.EXE stand-in: it names itself and its drive switches.
#include "dosrt/dos.h"

extern "C" int main(int argc, char** argv) {
    dosrt::printf("MSCDEX stand-in of the demo PC\n");
    dosrt::printf("Drive switches: ");
    if (argc < 2) dosrt::printf("(none)");
    for (int i = 1; i < argc; ++i) dosrt::printf(i > 1 ? " %s" : "%s", argv[i]);
    dosrt::printf("\n");
    return 0;
}
