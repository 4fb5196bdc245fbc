// DEVICE.COM: loads the device driver its command line names, as a DEVICE=
// line of CONFIG.SYS would: the file (a flat driver or an EXE with a device
// header) goes into a memory block of DEVICE's own, the INIT request points
// at the rest of the command line, the strategy and interrupt routines run,
// and the driver's status is reported. The block is freed again afterwards,
// so the driver never stays resident.
#include "dosrt/dos.h"

namespace {

using namespace dosrt;

constexpr uint16_t BLOCK_PARAS = 0x1000;  // one 64 KB segment for the driver
constexpr uint16_t OWN_PARAS = 0x1000;    // DEVICE itself: its one segment
constexpr unsigned HEADER_SIZE = 0x12;
constexpr unsigned REQUEST_SIZE = 0x17;
constexpr uint16_t STATUS_ERROR = 0x8000;

char line[130];  // the text after "DEVICE": path and parameters, then CR LF NUL
char path[80];   // the path as given
char full[80];   // the path as DOS names it, in capitals
uint8_t request[REQUEST_SIZE + 9];
uint8_t header[0x20];

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The full path in capitals: drive and current directory added where missing.
void full_path(const char* given) {
    int at = 0, i = 0;
    int drive;
    if (given[0] && given[1] == ':') {
        drive = upper(given[0]) - 'A';
        i = 2;
    } else {
        drive = current_drive();
    }
    full[at++] = char('A' + drive);
    full[at++] = ':';
    full[at++] = '\\';
    if (given[i] != '\\') {
        char dir[64];
        if (current_dir(drive + 1, dir) && dir[0]) {
            for (int k = 0; dir[k] && at < 76; ++k) full[at++] = upper(dir[k]);
            full[at++] = '\\';
        }
    } else {
        ++i;
    }
    for (; given[i] && at < 79; ++i) full[at++] = upper(given[i]);
    full[at] = 0;
}

int fail(const char* what) {
    printf("%s: %s\n", what, full);
    return 1;
}

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads n bytes of the file into seg:0 onwards, in pieces below 64 KB.
bool read_all(int h, uint16_t seg, uint32_t n) {
    uint32_t done = 0;
    while (done < n) {
        const uint32_t left = n - done;
        const unsigned piece = left > 0x8000 ? 0x8000u : unsigned(left);
        const uint16_t s = uint16_t(seg + (done >> 4));
        if (read_far(h, s, uint16_t(done & 15), piece) != int(piece)) return false;
        done += piece;
    }
    return true;
}

// The image of the driver file in `seg`; its size, or -1 with the message printed.
long load(int h, uint16_t seg) {
    const long size = seek(h, 0, 2);
    if (size < 0 || seek(h, 0, 0) != 0) return fail("Error reading driver file"), -1;
    const int got = read(h, header, sizeof header);
    if (got < 0) return fail("Error reading driver file"), -1;
    if (got >= 2 && header[0] == 'M' && header[1] == 'Z') {
        if (got < 0x1C) return fail("Error in EXE file"), -1;
        const uint16_t last = word(header + 2), pages = word(header + 4);
        const uint16_t relocs = word(header + 6), head_paras = word(header + 8);
        const uint16_t reloc_at = word(header + 0x18);
        long file_len = long(pages) * 512 - (last ? 512 - last : 0);
        const long image = file_len - long(head_paras) * 16;
        if (pages == 0 || image <= 0 || file_len > size || image > 0xFFF0)
            return fail("Error in EXE file"), -1;
        if (seek(h, long(head_paras) * 16, 0) < 0 || !read_all(h, seg, uint32_t(image)))
            return fail("Error in EXE file"), -1;
        // Segment fix-ups, as DOS applies them to a driver in an EXE.
        for (uint16_t i = 0; i < relocs; ++i) {
            uint8_t e[4];
            if (seek(h, long(reloc_at) + 4L * i, 0) < 0 || read(h, e, 4) != 4)
                return fail("Error in EXE file"), -1;
            const uint32_t at = uint32_t(word(e + 2)) * 16 + word(e);
            if (at + 2 > uint32_t(image)) return fail("Error in EXE file"), -1;
            const uint16_t s = uint16_t(seg + (at >> 4)), o = uint16_t(at & 15);
            pokew(s, o, uint16_t(peekw(s, o) + seg));
        }
        return image;
    }
    if (size > 0xFFF0) return fail("Insufficient memory for driver"), -1;
    if (seek(h, 0, 0) != 0 || !read_all(h, seg, uint32_t(size)))
        return fail("Error reading driver file"), -1;
    return size;
}

#ifdef DEVICE_STACK_PROBE
constexpr uint8_t FILL = 0xA5;  // the block's fill, so that a stack's reach shows

// The test build: how much of the enabler's "DrvStack" area (0100h-04FFh) and
// of the zeroed top of its segment the driver-mode run used.
void probe_stacks(uint16_t seg, long image) {
    static const char PATTERN[] = "DrvStack";
    unsigned drv = 0;
    for (unsigned off = 0x100; off < 0x500; ++off)
        if (peekb(seg, uint16_t(off)) != uint8_t(PATTERN[off % 8])) {
            drv = 0x500 - off;
            break;
        }
    // The top stack: above the image its data (with small alignment gaps), then
    // a long run of untouched fill, then the deepest byte the stack reached.
    unsigned low = unsigned(image), run = 0;
    for (; low < 0xFFF0 && run < 64; ++low) run = peekb(seg, uint16_t(low)) == FILL ? run + 1 : 0;
    while (low < 0xFFF0 && peekb(seg, uint16_t(low)) == FILL) ++low;
    printf("DrvStack used: %u bytes; top stack used: %u bytes\n", drv, 0xFFF0u - low);
}
#endif

int run(uint16_t seg, long image) {
    if (image < long(HEADER_SIZE)) return fail("Not a device driver");
    // Both routines must lie in the image after the header, or this is no driver.
    const uint16_t strategy = peekw(seg, 6), interrupt = peekw(seg, 8);
    if (strategy < HEADER_SIZE || strategy >= image || interrupt < HEADER_SIZE ||
        interrupt >= image)
        return fail("Not a device driver");
    memset(request, 0, sizeof request);
    request[0] = REQUEST_SIZE;
    const uint16_t ds = data_segment();
    const uint16_t line_off = uint16_t(uintptr_t(line));
    request[0x12] = uint8_t(line_off), request[0x13] = uint8_t(line_off >> 8);
    request[0x14] = uint8_t(ds), request[0x15] = uint8_t(ds >> 8);
    const uint16_t rq = uint16_t(uintptr_t(request));
    call_far(seg, strategy, ds, rq);
    call_far(seg, interrupt, ds, rq);
#ifdef DEVICE_STACK_PROBE
    probe_stacks(seg, image);
#endif
    char name[9];
    for (int i = 0; i < 8; ++i) {
        const uint8_t c = peekb(seg, uint16_t(0x0A + i));
        name[i] = c < 0x20 || c == 0x7F ? ' ' : char(c);
    }
    name[8] = 0;
    const uint16_t status = word(request + 3);
    const uint32_t start = uint32_t(seg) << 4;
    const uint32_t end = (uint32_t(word(request + 0x10)) << 4) + word(request + 0x0E);
    const uint32_t resident = end > start ? end - start : 0;
    printf("%-8s  status %04Xh  resident %lu bytes\n", name, status, (unsigned long)resident);
    return status & STATUS_ERROR ? 1 : 0;
}

}  // namespace

extern "C" int main(int, char**) {
    // The rest of the command line, as CONFIG.SYS would give it after "DEVICE=".
    const uint16_t psp = dosrt_psp;
    const int len = peekb(psp, 0x80);
    int i = 0;
    while (i < len &&
           (peekb(psp, uint16_t(0x81 + i)) == ' ' || peekb(psp, uint16_t(0x81 + i)) == '\t'))
        ++i;
    int n = 0;
    for (; i < len && n < 126; ++i) {
        const char c = char(peekb(psp, uint16_t(0x81 + i)));
        if (c == '\r') break;
        line[n++] = c;
    }
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
    if (n == 0) {
        printf("Loads a device driver as a DEVICE= line of CONFIG.SYS does.\n\n");
        printf("DEVICE [drive:][path]filename [parameters]\n");
        return 1;
    }
    line[n] = '\r', line[n + 1] = '\n', line[n + 2] = 0;
    int p = 0;
    while (p < n && p < 79 && line[p] != ' ' && line[p] != '\t') path[p] = line[p], ++p;
    path[p] = 0;
    full_path(path);

    const int h = open(path, 0);
    if (h < 0) return fail("Driver file not found");
    // A COM program owns all free memory: keep one segment, give the driver another.
    resize_segment(psp, OWN_PARAS);
    const uint16_t seg = alloc_paragraphs(BLOCK_PARAS);
    if (seg == 0) {
        close(h);
        return fail("Insufficient memory for driver");
    }
#ifdef DEVICE_STACK_PROBE
    for (uint32_t a = 0; a < 0x10000; a += 2) pokew(seg, uint16_t(a), FILL * 0x101);
#else
    for (uint32_t a = 0; a < 0x10000; a += 2) pokew(seg, uint16_t(a), 0);
#endif
    const long image = load(h, seg);
    close(h);
    const int rc = image < 0 ? 1 : run(seg, image);
    free_segment(seg);
    return rc;
}
