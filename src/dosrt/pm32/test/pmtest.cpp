// PMTEST.EXE: exercises the DOS run-time from protected mode; writes what it
// finds to standard output, one result a line.
#include <cstring>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/dos/program.h"

namespace {
struct Noisy {
    ~Noisy() { dos::printf("static object destroyed\n"); }
} noisy;

// A long computation in protected mode: the CPU's slices end inside it.
__attribute__((noinline)) unsigned mix(unsigned h, unsigned k) { return (h ^ k) * 16777619u; }
unsigned spin(unsigned n) {
    unsigned h = 2166136261u;
    for (unsigned k = 0; k < n; ++k) h = mix(h, k);
    return h;
}

// exit from a few calls down: the static object above still goes.
volatile int depth = 5;
int deep(int n) {
    if (n >= depth) dos::exit(7);
    return deep(n + 1) + 1;
}
}  // namespace

namespace dosrt {
int program_main() {
    pc::Program& p = pc::Program::from_psp();
    dos::printf("argc=%d argv0=%s\n", p.argc(), p.argv()[0]);
    for (int k = 1; k < p.argc(); ++k) dos::printf("arg%d=%s\n", k, p.argv()[k]);
    const char* path = dos::getenv("PATH");
    dos::printf("PATH=%s\n", path ? path : "(none)");
    std::vector<std::string> v;
    for (int k = 0; k < 100; ++k) v.push_back("item " + std::to_string(k));
    dos::printf("vector %u last=%s fmt=[%5d|%-4s|%04x|%ld]\n", unsigned(v.size()), v.back().c_str(),
                42, "ab", 0xbeef, -123456L);
    dos::FILE* f = dos::fopen("PMTEST.TXT", "w");
    dos::fputs("line one\nline two\n", f);
    dos::fprintf(f, "n=%d\n", 3);
    dos::printf("close=%d\n", dos::fclose(f));
    f = dos::fopen("PMTEST.TXT", "rb");
    char buf[64];
    size_t n = dos::fread(buf, 1, sizeof buf, f);
    dos::fclose(f);
    dos::printf("binary size=%u crlf=%d\n", unsigned(n), buf[8] == '\r' && buf[9] == '\n');
    f = dos::fopen("PMTEST.TXT", "r");
    while (dos::fgets(buf, sizeof buf, f)) dos::printf("text: %s", buf);
    dos::printf("tell=%ld\n", dos::ftell(f));
    dos::fclose(f);
    dos::ffblk blk;
    int found = dos::findfirst("*.TXT", &blk, 0);
    dos::printf("find=%d %s %lu\n", found, found == 0 ? blk.name : "",
                found == 0 ? (unsigned long)blk.size : 0ul);
    char cwd[80];
    dos::printf("cwd=%s disk=%d\n", dos::getcwd(cwd, sizeof cwd), dos::getdisk());
    dos::dfree d;
    dos::printf("dfree=%d bps=%u\n", dos::getdfree(0, &d), d.bytes_per_sector);
    dos::printf("mkdir=%d rmdir=%d\n", dos::mkdir("PMDIR"), dos::rmdir("PMDIR"));
    dos::printf("rename=%d remove=%d\n", dos::rename("PMTEST.TXT", "PMTEST2.TXT"),
                dos::remove("PMTEST2.TXT"));
    con::go_to(1, 1);
    con::text_attr(0x1E);
    con::put_string("direct video");
    dos::printf("where=%d,%d ticks>0=%d\n", con::where_x(), con::where_y(), hw::ticks() > 0);
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "sys") == 0)
        dos::printf("system=%d\n", dos::system("echo child ran"));
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "key") == 0)
        dos::printf("key=%04x\n", con::bios_key_wait());
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "spin") == 0)
        dos::printf("spin=%08x\n", spin(3000000));
    deep(0);
    return 0;
}
}  // namespace dosrt
