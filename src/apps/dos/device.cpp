// DEVICE.COM: loads the device driver its command line names, as a DEVICE=
// line of CONFIG.SYS would: the file (a flat driver or an EXE with a device
// header) goes into a memory block sized from the file, the INIT request
// points at the rest of the command line, the strategy and interrupt routines
// run, and the driver's status is reported. The driver keeps exactly what its
// break address says: nothing, and the block goes; some, and the block shrinks
// to it, passes to DOS and the device joins DOS's device chain.
#include "dosrt/dos.h"

namespace {

using namespace dosrt;

// What INIT may use above the image: a small-model driver keeps code, data
// and stack in one 64 KB segment from its load address (the enabler's stack
// is at the top of it), and any driver gets 4 KB past its image at least.
constexpr uint16_t SEGMENT_PARAS = 0x1000;
constexpr uint16_t INIT_EXTRA_PARAS = 0x100;
constexpr unsigned STACK_BYTES = 2048;     // DEVICE's own stack, in its image
constexpr uint16_t SYSTEM_OWNER = 0x0008;  // MCB owner of DOS's own blocks
constexpr unsigned VECTOR_BYTES = 0x400;
constexpr unsigned HEADER_SIZE = 0x12;
constexpr unsigned REQUEST_SIZE = 0x17;
constexpr uint16_t STATUS_ERROR = 0x8000;

char line[130];  // the text after "DEVICE": path and parameters, then CR LF NUL
char path[80];   // the path as given
char full[80];   // the path as DOS names it, in capitals
uint8_t request[REQUEST_SIZE + 9];
uint8_t header[0x20];
uint8_t vectors[VECTOR_BYTES];  // as they were before INIT: a driver that goes takes its hooks
alignas(16) uint8_t stack[STACK_BYTES];

// Where the driver's load image lies in its file.
struct Image {
    long offset = 0, size = 0;
    bool exe = false;
    uint16_t relocs = 0, reloc_at = 0;
};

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

// Where the image is and how big (the EXE header's load size, or the whole
// file); false with the message printed.
bool measure(int h, Image& im) {
    const long size = seek(h, 0, 2);
    if (size < 0 || seek(h, 0, 0) != 0) return fail("Error reading driver file"), false;
    const int got = read(h, header, sizeof header);
    if (got < 0) return fail("Error reading driver file"), false;
    if (got >= 2 && header[0] == 'M' && header[1] == 'Z') {
        if (got < 0x1C) return fail("Error in EXE file"), false;
        const uint16_t last = word(header + 2), pages = word(header + 4);
        const uint16_t head_paras = word(header + 8);
        const long file_len = long(pages) * 512 - (last ? 512 - last : 0);
        im.exe = true;
        im.offset = long(head_paras) * 16;
        im.size = file_len - im.offset;
        im.relocs = word(header + 6);
        im.reloc_at = word(header + 0x18);
        if (pages == 0 || im.size <= 0 || file_len > size || im.size > 0xFFF0)
            return fail("Error in EXE file"), false;
        return true;
    }
    if (size > 0xFFF0) return fail("Insufficient memory for driver"), false;
    im.size = size;
    return true;
}

// The image into `seg`, with the segment fix-ups DOS applies to a driver in an EXE.
bool load(int h, const Image& im, uint16_t seg) {
    if (seek(h, im.offset, 0) != im.offset || !read_all(h, seg, uint32_t(im.size)))
        return fail(im.exe ? "Error in EXE file" : "Error reading driver file"), false;
    for (uint16_t i = 0; i < im.relocs; ++i) {
        uint8_t e[4];
        if (seek(h, long(im.reloc_at) + 4L * i, 0) < 0 || read(h, e, 4) != 4)
            return fail("Error in EXE file"), false;
        const uint32_t at = uint32_t(word(e + 2)) * 16 + word(e);
        if (at + 2 > uint32_t(im.size)) return fail("Error in EXE file"), false;
        const uint16_t s = uint16_t(seg + (at >> 4)), o = uint16_t(at & 15);
        pokew(s, o, uint16_t(peekw(s, o) + seg));
    }
    return true;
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

// The driver joins DOS's chain right after NUL (int 21h 52h: NUL's header
// is 22h bytes into DOS's lists), as DOS links a driver of CONFIG.SYS.
void link_device(uint16_t seg) {
    Regs r = {};
    r.ax = 0x5200;
    int21(r);
    const uint16_t lists = r.es, nul = uint16_t(r.bx + 0x22);
    pokew(seg, 0, peekw(lists, nul));
    pokew(seg, 2, peekw(lists, uint16_t(nul + 2)));
    pokew(lists, nul, 0);
    pokew(lists, uint16_t(nul + 2), seg);
}

// What the driver keeps after INIT; false (block freed, hooks undone) when
// it answered an error, kept nothing, or named memory beyond its block.
// A driver that does not stay leaves no vector pointing into its freed block.
void unhook(uint16_t seg, uint16_t block_paras) {
    const uint32_t first = uint32_t(seg) << 4, end = first + (uint32_t(block_paras) << 4);
    for (uint16_t v = 0; v < VECTOR_BYTES; v += 4) {
        const uint32_t at = (uint32_t(peekw(0, uint16_t(v + 2))) << 4) + peekw(0, v);
        if (at >= first && at < end)
            for (uint16_t i = v; i < v + 4; ++i) pokeb(0, i, vectors[i]);
    }
}

bool keep(uint16_t seg, uint16_t block_paras, uint32_t resident, uint16_t status) {
    if ((status & STATUS_ERROR) || resident == 0) {
        unhook(seg, block_paras);
        return false;
    }
    const uint32_t paras = (resident + 15) / 16;
    if (paras > block_paras) {
        printf("Break address %04X:%04X is past the driver's memory: %s\n", word(request + 0x10),
               word(request + 0x0E), full);
        for (unsigned i = 0; i < VECTOR_BYTES; ++i) pokeb(0, uint16_t(i), vectors[i]);
        return false;
    }
    resize_segment(seg, uint16_t(paras));
    pokew(uint16_t(seg - 1), 1, SYSTEM_OWNER);  // DOS's now: DEVICE's end does not free it
    if (peekw(seg, 4) & 0x8000) link_device(seg);
    return true;
}

int run(uint16_t seg, uint16_t block_paras, long image) {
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
    // A Ctrl-C while the driver initialises waits until DEVICE has kept or
    // freed its block (and undone its hooks): an end in between would free
    // the memory of a driver that DOS or the vectors still point to.
    hold_break(true);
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
    const bool kept = keep(seg, block_paras, resident, status);
    if (!kept) free_segment(seg);
    hold_break(false);
    return status & STATUS_ERROR || (resident > 0 && !kept) ? 1 : 0;
}

}  // namespace

extern "C" char _end[];  // the end of DEVICE's image, its data and stack

// Loads and initialises the driver named in `line` and ends DEVICE.
extern "C" [[noreturn]] void device_work() {
    // A COM program owns all free memory: keep what DEVICE is, give the rest away.
    resize_segment(dosrt_psp, uint16_t((uintptr_t(_end) + 15) / 16));
    const int h = open(path, 0);
    if (h < 0) exit(fail("Driver file not found"));
    Image im;
    if (!measure(h, im)) {
        close(h);
        exit(1);
    }
    const uint16_t image_paras = uint16_t((im.size + 15) / 16);
    const uint16_t least = uint16_t(image_paras + INIT_EXTRA_PARAS);
    uint16_t block_paras = least > SEGMENT_PARAS ? least : SEGMENT_PARAS;
    uint16_t largest = 0;
    uint16_t seg = alloc_paragraphs(block_paras, &largest);
    if (seg == 0 && largest >= least) seg = alloc_paragraphs(block_paras = largest);
    if (seg == 0) {
        close(h);
        exit(fail("Insufficient memory for driver"));
    }
    const uint32_t clear = block_paras >= SEGMENT_PARAS ? 0x10000 : uint32_t(block_paras) * 16;
#ifdef DEVICE_STACK_PROBE
    for (uint32_t a = 0; a < clear; a += 2) pokew(seg, uint16_t(a), FILL * 0x101);
#else
    for (uint32_t a = 0; a < clear; a += 2) pokew(seg, uint16_t(a), 0);
#endif
    const bool loaded = load(h, im, seg);
    close(h);
    for (unsigned i = 0; i < VECTOR_BYTES; ++i) vectors[i] = peekb(0, uint16_t(i));
    const int rc = loaded ? run(seg, block_paras, im.size) : 1;
    if (!loaded) free_segment(seg);
    exit(rc);
}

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

    // From here on on a stack inside DEVICE's image: the block DEVICE keeps
    // ends there.
    asm volatile("movl %0, %%esp\n\tcalll device_work"
                 :
                 : "r"(uint32_t(uintptr_t(stack + sizeof stack)))
                 : "memory");
    __builtin_unreachable();
}
