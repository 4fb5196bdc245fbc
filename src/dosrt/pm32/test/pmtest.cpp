// PMTEST.EXE: exercises the DOS run-time from protected mode; writes what it
// finds to standard output, one result a line.
#include <cstring>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/dos/program.h"
#include "dosrt/pm32/pm32.h"

namespace {
// The line printed by the destructor is the sign in the output that static objects were destroyed
// at exit.
struct Noisy {
    ~Noisy() { dos::printf("static object destroyed\n"); }
} noisy;

// A long computation in protected mode: the CPU's slices end inside it.
__attribute__((noinline)) unsigned mix(unsigned h, unsigned k) { return (h ^ k) * 16777619u; }
// Each step feeds the next, so a register spoilt while the loop is interrupted can show in the
// final value; n = 0 gives the start value.
unsigned spin(unsigned n) {
    unsigned h = 2166136261u;
    for (unsigned k = 0; k < n; ++k) h = mix(h, k);
    return h;
}

// The run-time's string and memory functions against plain byte loops, over
// lengths, offsets and the bytes next to the ends; the first difference is told.
unsigned seed = 12345;
// Gives 0 to 32767, bits 16 to 30 of the new seed. The checks share the seed, so one call more or
// less changes the data of all later draws.
unsigned next_random() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; }

const char* naive_strstr(const char* s, const char* sub) {
    for (;; ++s) {
        size_t k = 0;
        while (sub[k] && s[k] == sub[k]) ++k;
        // The end of sub is tested before the end of s, so an empty sub matches at once, even in
        // an empty text.
        if (!sub[k]) return s;
        if (!*s) return nullptr;
    }
}

// want is the model: plain loops repeat on it what the library did to a, and all 96 bytes are
// compared, so a write before or behind the target shows too. The largest offset and length, 7 +
// 63, end at 70 of the 96 bytes.
bool check_libc() {
    static char text[160], sub[8], a[96], b[96], want[96];
    for (int round = 0; round < 1500; ++round) {
        const int alphabet = 1 + int(next_random() % 4);
        const int off = int(next_random() % 8), len = int(next_random() % 70);
        char* s = text + 8 + off;
        // The text may hold byte 1 but no zero, so len is its true length; 1 is a hard case for
        // code that looks for the zero a word at a time.
        for (int i = 0; i < len; ++i)
            s[i] = char(next_random() % 9 == 0 ? 1 : 'a' + next_random() % alphabet);
        s[len] = '\0';
        // Letters and zeros behind the terminator offer false matches to a search that reads past
        // it.
        for (int i = 1; i < 24; ++i) s[len + i] = char(next_random() % 3 ? 'a' : 0);
        const int sl = int(next_random() % 5);
        for (int i = 0; i < sl; ++i) sub[i] = char('a' + next_random() % alphabet);
        sub[sl] = '\0';
        if (std::strstr(s, sub) != naive_strstr(s, sub)) {
            dos::printf("strstr differs: \"%s\" in \"%s\"\n", sub, s);
            return false;
        }
        if (std::strlen(s) != size_t(len)) {
            dos::printf("strlen differs at %d\n", len);
            return false;
        }
        const int n = int(next_random() % 64), da = int(next_random() % 8),
                  sa = int(next_random() % 8);
        for (int i = 0; i < 96; ++i) a[i] = b[i] = want[i] = char(next_random());
        std::memcpy(a + da, b + sa, size_t(n));
        for (int i = 0; i < n; ++i) want[da + i] = b[sa + i];
        const int c = next_random() % 2 ? 0 : int(next_random() & 0xFF);
        if (std::memcmp(a, want, sizeof a) != 0) {
            dos::printf("memcpy differs: %d bytes\n", n);
            return false;
        }
        std::memset(a + sa, c, size_t(n));
        for (int i = 0; i < n; ++i) want[sa + i] = char(c);
        if (std::memcmp(a, want, sizeof a) != 0) {
            dos::printf("memset differs: %d bytes\n", n);
            return false;
        }
        // Overlapping moves both ways.
        std::memmove(a + da, a + sa, size_t(n));
        // The model copies through tmp because the ranges may overlap: with sa = 2, da = 5 and n =
        // 10, a direct forward loop would read want[5] after overwriting it.
        char tmp[96];
        for (int i = 0; i < n; ++i) tmp[i] = want[sa + i];
        for (int i = 0; i < n; ++i) want[da + i] = tmp[i];
        if (std::memcmp(a, want, sizeof a) != 0) {
            dos::printf("memmove differs: %d bytes\n", n);
            return false;
        }
        // The arrays are equal here, so the raised byte is the only difference and decides the
        // sign. Bytes must compare as unsigned: 7Fh raised to 80h makes a the smaller, while FFh
        // wraps to 00h and makes a the larger.
        if (n > 0 && da < 90) {
            want[da] = char(want[da] + 1);
            if ((std::memcmp(a, want, sizeof a) < 0) != (uint8_t(a[da]) < uint8_t(want[da]))) {
                dos::printf("memcmp differs at %d\n", da);
                return false;
            }
        }
    }
    return true;
}

// Text reading by lines and by blocks gives what reading a character at a time
// gives: CR LF pairs across the buffer's end, lone CRs, the Ctrl-Z end.
bool check_text() {
    static char data[1400];
    for (int i = 0; i < int(sizeof data); ++i) {
        // The draws give CR, LF or the letters C to P, so the 1Ah planted below is the only
        // Ctrl-Z, and no NUL cuts short the strlen of a line.
        const unsigned r = next_random() % 16;
        data[i] = r == 0 ? '\r' : r == 1 ? '\n' : char('A' + r);
    }
    // The first pair ends just before offset 512, the second lies across offset 1024.
    data[510] = '\r', data[511] = '\n';
    data[1023] = '\r', data[1024] = '\n';
    data[1300] = 0x1A;
    dos::FILE* f = dos::fopen("PMTEXT.BIN", "wb");
    dos::fwrite(data, 1, sizeof data, f);
    dos::fclose(f);
    static char one[1400], lines[1400], blocks[1400];
    size_t n1 = 0, n2 = 0, n3 = 0;
    f = dos::fopen("PMTEXT.BIN", "r");
    for (int c; (c = dos::fgetc(f)) != dos::END;) one[n1++] = char(c);
    dos::fclose(f);
    f = dos::fopen("PMTEXT.BIN", "r");
    // At most 36 characters come at a time, so a longer line arrives in pieces, which are joined
    // again at n2.
    char line[37];
    while (dos::fgets(line, sizeof line, f)) {
        const size_t k = std::strlen(line);
        std::memcpy(lines + n2, line, k);
        n2 += k;
    }
    dos::fclose(f);
    f = dos::fopen("PMTEXT.BIN", "r");
    for (size_t k; (k = dos::fread(blocks + n3, 1, 100, f)) > 0;) n3 += k;
    dos::fclose(f);
    dos::remove("PMTEXT.BIN");
    if (n1 != n2 || n1 != n3 || std::memcmp(one, lines, n1) != 0 ||
        std::memcmp(one, blocks, n1) != 0) {
        dos::printf("text reading differs: %u %u %u\n", unsigned(n1), unsigned(n2), unsigned(n3));
        return false;
    }
    return true;
}

// exit from a few calls down: the static object above still goes.
volatile int depth = 5;
// deep(0) goes down to n = 5 and exits there with 7, so no call returns. The addition after the
// call keeps the frames on the stack, and nothing placed after deep(0) in program_main would run.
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
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "libc") == 0)
        dos::printf("libc %s, text %s\n", check_libc() ? "ok" : "wrong",
                    check_text() ? "ok" : "wrong");
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "full") == 0) {
        // A text append larger than the room left: all of it or nothing.
        dos::FILE* f = dos::fopen("APPEND.TXT", "a");
        dos::fputs("first line\n", f);
        dos::fclose(f);
        static char big[3000];
        for (size_t i = 0; i < sizeof big; ++i) big[i] = i % 50 == 49 ? '\n' : 'x';
        f = dos::fopen("APPEND.TXT", "a");
        const size_t put = dos::fwrite(big, 1, sizeof big, f);
        dos::fclose(f);
        f = dos::fopen("APPEND.TXT", "rb");
        dos::fseek(f, 0, SEEK_END);
        dos::printf("append=%u size=%ld\n", unsigned(put), dos::ftell(f));
        dos::fclose(f);
    }
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "break") == 0) {
        // Ctrl-Break while a "w" stream is written: the program goes on until
        // the new file has taken the old one's place, then ends.
        dos::FILE* w = dos::fopen("WHOLE.TXT", "w");
        dos::fputs("first half\n", w);
        dos::printf("key=%04x\n", con::bios_key_wait());
        dos::fputs("second half\n", w);
        dos::fclose(w);
        dos::printf("closed\n");
        dos::printf("not reached\n");
    }
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "spin") == 0)
        dos::printf("spin=%08x\n", spin(3000000));
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "mode") == 0) dos::printf("mode=%s\n", pm32::mode_name());
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "timer") == 0) {
        // The program's timer handler sees the ticks the BIOS counts.
        static volatile unsigned seen = 0;
        hw::set_vector(8, [] { seen = seen + 1; });
        const uint32_t t0 = hw::ticks();
        while (hw::ticks() - t0 < 18) hw::spin();
        hw::spin();
        hw::set_vector(8, hw::Vector{});
        dos::printf("timer=%u of %u\n", seen, unsigned(hw::ticks() - t0));
    }
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "calls") == 0) {
        // The cost of the way to DOS and back: 10 000 version calls.
        const uint32_t t0 = hw::ticks();
        for (int k = 0; k < 10000; ++k) {
            pm32::RmRegs r;
            r.eax = 0x3000;
            pm32::realmode_int(0x21, r);
        }
        dos::printf("calls=10000 ticks=%u\n", unsigned(hw::ticks() - t0));
    }
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "crit") == 0) {
        // A drive without a disk: the call fails, nobody asks Abort, Retry, Fail.
        dos::FILE* f = dos::fopen("A:\\NODISK.TXT", "r");
        dos::printf("crit=%s\n", f ? "opened" : "failed");
        if (f) dos::fclose(f);
    }
    if (p.argc() > 1 && std::strcmp(p.argv()[1], "ctrlc") == 0) {
        // Ctrl-C while DOS writes to the console ends the program through
        // its clean-ups: the work file goes.
        dos::FILE* f = dos::fopen("BREAK.TMP", "w");
        dos::fclose(f);
        pm32::add_cleanup([](void*) {
            dos::remove("BREAK.TMP");
            dos::printf("clean-up ran\n");
        }, nullptr);
        dos::printf("waiting for Ctrl-C\n");
        const uint32_t t0 = hw::ticks();
        while (hw::ticks() - t0 < 18 * 60) {
            pm32::RmRegs r;
            r.eax = 0x0200;
            r.edx = '.';
            pm32::realmode_int(0x21, r);
        }
        dos::printf("no Ctrl-C came\n");
    }
    deep(0);
    return 0;
}
}  // namespace dosrt
