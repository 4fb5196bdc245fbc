// A real-mode test program for the int 21h file services: prints through 09h
// and 40h, writes a file and reads it back, seeks, finds it with 4Eh/4Fh,
// reports the current directory and a few errors, and ends with code 3.
#include "dosrt/dos.h"

namespace {

const char kText[] = "line one\r\nline two\r\n";

dosrt::Regs call(uint16_t ax, const char* path = nullptr, uint16_t cx = 0) {
    dosrt::Regs r{};
    r.ax = ax;
    r.cx = cx;
    r.dx = uint16_t(uintptr_t(path));
    r.ds = r.es = dosrt::data_segment();
    dosrt::int21(r);
    return r;
}

}  // namespace

extern "C" int main(int, char**) {
    static const char dollar[] = "via 09h$";
    dosrt::Regs r = call(0x0900, dollar);
    dosrt::write(1, "\r\nvia 40h\r\n", 11);

    int h = dosrt::create("FILES.TXT");
    dosrt::printf("create %s\n", h >= 5 ? "ok" : "failed");
    dosrt::printf("wrote %d\n", dosrt::write(h, kText, sizeof kText - 1));
    dosrt::close(h);

    h = dosrt::open("files.txt", 0);
    char buf[64] = {};
    int n = dosrt::read(h, buf, sizeof buf - 1);
    dosrt::printf("read %d: ", n);
    dosrt::write(1, buf, unsigned(n > 0 ? n : 0));
    dosrt::printf("seek %ld\n", dosrt::seek(h, 5, 0));
    char word[4] = {};
    dosrt::read(h, word, 3);
    dosrt::printf("at 5: %s\n", word);
    dosrt::printf("write on read-only handle: %d\n", dosrt::write(h, "x", 1));
    dosrt::close(h);

    // The DTA is the PSP's at 80h until the program sets its own.
    static uint8_t dta[43];
    dosrt::Regs d{};
    d.ax = 0x1A00;
    d.dx = uint16_t(uintptr_t(dta));
    d.ds = dosrt::data_segment();
    dosrt::int21(d);
    r = call(0x4E00, "F?LES.T*", 0);
    while (!r.carry) {
        uint32_t size = uint32_t(dta[0x1A]) | uint32_t(dta[0x1B]) << 8 | uint32_t(dta[0x1C]) << 16 |
                        uint32_t(dta[0x1D]) << 24;
        dosrt::printf("found %s %lu attr %02X\n", reinterpret_cast<char*>(dta + 0x1E),
                      static_cast<unsigned long>(size), dta[0x15]);
        r = call(0x4F00);
    }
    dosrt::printf("find ends with %u\n", r.ax);
    r = call(0x4E00, "NODIR\\*.*", 0);
    dosrt::printf("bad path: carry %d code %u\n", r.carry, r.ax);
    r = call(0x3D00, "NOFILE.TXT");
    dosrt::printf("open missing: carry %d code %u\n", r.carry, r.ax);

    r = call(0x4100, "FILES.TXT");
    dosrt::printf("delete: carry %d\n", r.carry);
    r = call(0x4E00, "FILES.TXT", 0);
    dosrt::printf("after delete: code %u\n", r.ax);
    return 3;
}
