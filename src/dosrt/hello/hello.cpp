// The smallest programs of the DOS build: they print a greeting with their
// arguments, so a run shows the start-up, the tail split and printf at work.
// With /BREAK it then waits for a key: Ctrl-C or Ctrl-Break there ends it
// through exit, so its clean-up says so.
#include "dosrt/dos.h"

namespace {
void clean_up() { dosrt::printf("clean-up ran\n"); }

bool is_break(const char* a) {
    const char* want = "/BREAK";
    for (; *a && *want; ++a, ++want)
        if (*a != *want) return false;
    return !*a && !*want;
}
}  // namespace

extern "C" int main(int argc, char** argv) {
    dosrt::printf("Hello from %s (%d args)\n", HELLO_KIND, argc - 1);
    for (int i = 1; i < argc; ++i) dosrt::printf("arg %d: [%s] %04X\n", i, argv[i], i * 0x1A2B);
    if (argc == 2 && is_break(argv[1])) {
        dosrt::atexit(clean_up);
        dosrt::printf("key %02X\n", dosrt::getkey());
    }
    return argc - 1;
}
