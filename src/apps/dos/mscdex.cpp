// The demo C:'s MSCDEX.EXE: it stands for the user's own MSCDEX. vxpc's DOS
// has the CD-ROM extensions built in (as DOSBox's DOS has); this program hands
// them its command line (/D:name /L:letter /M:buffers /E /V /S /K) and prints
// what they answer: the drive letters given, or why none could be.
#include "dosrt/dos.h"

namespace {
constexpr uint16_t INSTALL_AX = 0x15FF, INSTALL_KEY = 0x5658, INSTALL_ANSWER = 0x5856;
constexpr uint16_t PSP_AND_SEGMENT = 0x10 + 0x1000;  // paragraphs
char tail[130];
char answer[1024];
}  // namespace

extern "C" int main(int, char**) {
    // The command tail as DOS keeps it in the PSP.
    const uint16_t psp = dosrt::dosrt_psp;
    const uint8_t n = dosrt::peekb(psp, 0x80);
    for (uint8_t i = 0; i < n && i < sizeof tail - 1; ++i)
        tail[i] = char(dosrt::peekb(psp, uint16_t(0x81 + i)));
    // An EXE holds all free memory: keep the PSP and the program's segment, so
    // that the extensions find room for their buffers.
    dosrt::resize_segment(psp, PSP_AND_SEGMENT);
    dosrt::Regs r{};
    r.ax = INSTALL_AX;
    r.bx = INSTALL_KEY;
    r.cx = sizeof answer;
    r.si = uint16_t(uintptr_t(tail));
    r.di = uint16_t(uintptr_t(answer));
    dosrt::int2f(r);
    if (r.bx != INSTALL_ANSWER) {
        dosrt::printf(
            "MSCDEX stand-in of the demo PC: this DOS does not offer its CD-ROM "
            "extensions here; run your own MSCDEX\n");
        return 1;
    }
    dosrt::puts(answer);
    return r.ax & 0xFF;
}
