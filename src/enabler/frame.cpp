#include "enabler/frame.h"

#include <algorithm>
#include <cstddef>

#include "enabler/vxpoint.h"
#include "pc/dos/program.h"
#include "pc/tail_words.h"

namespace vxpoint {

namespace {

// The interrupt routine's area; in the file it only returns far.
constexpr uint8_t RETF = 0xCB;
const char DEVICE_NAME[9] = "VXPCCARD";
const char STACK_TEXT[9] = "DrvStack";

constexpr int TAIL_SEARCH = 126;  // characters searched for the blank
constexpr int TAIL_MAX = 127;     // characters kept from the blank on
constexpr int MAX_ARGS = 64;
constexpr uint8_t CR = 0x0D;

void put_word(std::vector<uint8_t>& b, size_t off, uint16_t v) {
    b[off] = uint8_t(v & 0xFF);
    b[off + 1] = uint8_t(v >> 8);
}

uint16_t peekw(Platform& io, uint16_t seg, uint16_t off) {
    return uint16_t(io.peekb(seg, off) | io.peekb(seg, uint16_t(off + 1)) << 8);
}

void pokew(Platform& io, uint16_t seg, uint16_t off, uint16_t v) {
    io.pokeb(seg, off, uint8_t(v & 0xFF));
    io.pokeb(seg, uint16_t(off + 1), uint8_t(v >> 8));
}

// Step 3: the DEVICE= text from its first blank on goes into the tail at 0080h.
// Only a blank separates the path from the options; a tab does not.
void capture_tail(Platform& io, uint16_t seg, uint16_t rq_seg, uint16_t rq_off) {
    const uint16_t p_off = peekw(io, rq_seg, uint16_t(rq_off + request::ARGS));
    const uint16_t p_seg = peekw(io, rq_seg, uint16_t(rq_off + request::ARGS + 2));
    int blank = -1;
    for (int i = 0; i < TAIL_SEARCH; ++i) {
        uint8_t c = io.peekb(p_seg, uint16_t(p_off + i));
        if (c == CR || c == 0) break;
        if (c == ' ') {
            blank = i;
            break;
        }
    }
    if (blank < 0) return;  // the tail stays empty, as in the file
    int n = 0;
    for (; n < TAIL_MAX; ++n) {
        uint8_t c = io.peekb(p_seg, uint16_t(p_off + blank + n));
        if (c == CR || c == 0) break;
        io.pokeb(seg, uint16_t(image::TAIL + 1 + n), c);
    }
    io.pokeb(seg, image::TAIL, uint8_t(n));
    io.pokeb(seg, uint16_t(image::TAIL + 1 + n), CR);
}

// Start-up step 5: the tail's words, split at blanks and tabs; a pair of
// double quotes groups words into one. argv[0] is empty: no path in driver mode.
int split_tail(Platform& io, uint16_t seg, char* store, char** argv) {
    const int len = io.peekb(seg, image::TAIL);
    store[0] = 0;
    argv[0] = store;
    return pc::split_tail_words([&](int i) { return io.peekb(seg, uint16_t(image::TAIL + 1 + i)); },
                                len < TAIL_MAX ? len : TAIL_MAX, store + 1, argv, 1, MAX_ARGS);
}

}  // namespace

std::vector<uint8_t> load_image(const std::vector<uint8_t>& tag) {
    std::vector<uint8_t> b(image::TAG, 0);
    put_word(b, image::NEXT_DRIVER, 0xFFFF);
    put_word(b, image::NEXT_DRIVER + 2, 0xFFFF);
    put_word(b, image::ATTRIBUTE, image::DEVICE_ATTRIBUTE);
    put_word(b, image::STRATEGY_PTR, image::STRATEGY);
    put_word(b, image::INTERRUPT_PTR, image::INTERRUPT);
    for (int i = 0; i < pc::devhdr::name_length; ++i) b[image::NAME + i] = uint8_t(DEVICE_NAME[i]);
    // The strategy routine stores ES:BX at image::REQUEST, where DOS's drivers keep it.
    static_assert(image::REQUEST == pc::devhdr::saved_request);
    const std::vector<uint8_t> strategy = pc::strategy_routine();
    std::copy(strategy.begin(), strategy.end(), b.begin() + image::STRATEGY);
    b[image::TAIL] = 0;
    b[image::TAIL + 1] = CR;
    for (int i = 0; i < image::STACK_TOP - image::STACK; ++i)
        b[image::STACK + i] = uint8_t(STACK_TEXT[i % 8]);
    b[image::INTERRUPT] = RETF;
    // Program entry: it only exits (the logic itself is registered code).
    const std::vector<uint8_t> entry = pc::exit_stub();
    std::copy(entry.begin(), entry.end(), b.begin() + image::ENTRY);
    b[image::DRIVER_FLAG] = 0;
    b.insert(b.end(), tag.begin(), tag.end());
    return b;
}

std::vector<uint8_t> exe_file(const std::vector<uint8_t>& load) {
    // The tag lies inside the load image, so nothing trails it.
    return pc::make_exe_around(load, image::ENTRY);
}

void driver_interrupt(Platform& io, const Build& build, uint16_t seg) {
    const uint16_t rq_off = peekw(io, seg, image::REQUEST);
    const uint16_t rq_seg = peekw(io, seg, uint16_t(image::REQUEST + 2));
    uint16_t result = request::UNKNOWN_COMMAND;
    if (io.peekb(rq_seg, uint16_t(rq_off + request::COMMAND)) == 0) {
        capture_tail(io, seg, rq_seg, rq_off);
        io.pokeb(seg, image::DRIVER_FLAG, 0xFF);
        char store[2 * TEXT_LEN];
        char* argv[MAX_ARGS + 1];
        int argc = split_tail(io, seg, store, argv);
        result = vxpoint(io, build, argc, argv, (signed char)io.peekb(seg, image::DRIVER_FLAG));
    }
    pokew(io, rq_seg, uint16_t(rq_off + request::STATUS), uint16_t(result | request::DONE));
    // Nothing stays resident: the break address is the image itself.
    pokew(io, rq_seg, uint16_t(rq_off + request::BREAK), 0x0000);
    pokew(io, rq_seg, uint16_t(rq_off + request::BREAK + 2), seg);
}

}  // namespace vxpoint
