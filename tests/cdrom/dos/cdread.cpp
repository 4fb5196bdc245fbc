// A real-mode test program for a CD's drive letter: asks the CD-ROM
// extensions for their drives (int 2Fh AX=1500h, 150Bh, 150Ch), lists a
// pattern with find-first/next (4Eh/4Fh), reads a file through 3Fh with a
// seek (42h) in between and prints a sum of its bytes, and tries a write.
//   CDREAD pattern file
#include "dosrt/dos.h"

namespace {

dosrt::Regs call(uint16_t ax, const char* path = nullptr, uint16_t cx = 0) {
    dosrt::Regs r{};
    r.ax = ax;
    r.cx = cx;
    r.dx = uint16_t(uintptr_t(path));
    r.ds = r.es = dosrt::data_segment();
    dosrt::int21(r);
    return r;
}

uint8_t dta[43];
uint8_t buf[4096];

}  // namespace

extern "C" int main(int argc, char** argv) {
    if (argc < 3) {
        dosrt::printf("usage: CDREAD pattern file\n");
        return 1;
    }
    dosrt::Regs m{};
    m.ax = 0x1500;
    dosrt::int2f(m);
    const uint16_t drives = m.bx, first = m.cx;
    m = dosrt::Regs{};
    m.ax = 0x150B;
    m.cx = first;
    dosrt::int2f(m);
    const bool is_cd = m.ax != 0 && m.bx == 0xADAD;
    m = dosrt::Regs{};
    m.ax = 0x150C;
    dosrt::int2f(m);
    dosrt::printf("drives %u first %c: cd %s version %u.%02u\n", drives, 'A' + first,
                  is_cd ? "yes" : "no", m.bx >> 8, m.bx & 0xFF);

    dosrt::Regs r = call(0x1A00, reinterpret_cast<const char*>(dta));
    r = call(0x4E00, argv[1], 0x10);
    while (!r.carry) {
        const uint32_t size =
            dta[26] | dta[27] << 8 | uint32_t(dta[28]) << 16 | uint32_t(dta[29]) << 24;
        dosrt::printf("%-12s %02X %lu\n", reinterpret_cast<const char*>(dta + 30), dta[21],
                      static_cast<unsigned long>(size));
        r = call(0x4F00);
    }
    dosrt::printf("find ends %u\n", r.ax);

    r = call(0x3D00, argv[2]);
    if (r.carry) {
        dosrt::printf("open %s: error %u\n", argv[2], r.ax);
        return 2;
    }
    const uint16_t h = r.ax;
    uint32_t sum = 0, total = 0;
    bool sought = false;
    while (true) {
        dosrt::Regs rd{};
        rd.ax = 0x3F00;
        rd.bx = h;
        rd.cx = sizeof buf;
        rd.dx = uint16_t(uintptr_t(buf));
        dosrt::int21(rd);
        if (rd.carry || rd.ax == 0) break;
        for (uint16_t i = 0; i < rd.ax; ++i) sum = sum * 31 + buf[i];
        total += rd.ax;
        if (!sought) {
            // Back to the start once: the bytes come again.
            sought = true;
            dosrt::Regs sk{};
            sk.ax = 0x4200;
            sk.bx = h;
            dosrt::int21(sk);
            sum = total = 0;
        }
    }
    dosrt::printf("read %lu sum %08lX\n", static_cast<unsigned long>(total),
                  static_cast<unsigned long>(sum));
    dosrt::Regs wr{};
    wr.ax = 0x4000;
    wr.bx = h;
    wr.cx = 1;
    wr.dx = uint16_t(uintptr_t(buf));
    dosrt::int21(wr);
    dosrt::printf("write %s %u\n", wr.carry ? "refused" : "done", wr.ax);
    dosrt::Regs cl{};
    cl.ax = 0x3E00;
    cl.bx = h;
    dosrt::int21(cl);
    char made[] = "?:\\NEW.TXT";
    made[0] = argv[2][0];
    r = call(0x3C00, made);
    dosrt::printf("create %s %u\n", r.carry ? "refused" : "done", r.ax);
    r = call(0x4100, argv[2]);
    dosrt::printf("delete %s %u\n", r.carry ? "refused" : "done", r.ax);
    return 0;
}
