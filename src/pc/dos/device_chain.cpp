/*
 * Keeps the linked list of device driver headers in the emulated machine's own memory, where
 * running programs can reach it too. init writes the NUL header that heads the list and has to
 * come before link, which hands NUL's next pointer on to the new header. has walks the list afresh
 * on each call, as no copy is held on this side.
 */
#include "pc/dos/device_chain.h"

#include "pc/bus/bus.h"
#include "pc/dos/devhdr.h"
#include "pc/dos/dos_data.h"

namespace pc::device_chain {

namespace {

constexpr int max_links = 64;  // a chain a program broke into a loop ends here
constexpr uint16_t attr_nul = 0x0004;

uint16_t word(Bus& bus, uint32_t at) { return uint16_t(bus.read(at) | bus.read(at + 1) << 8); }

void put_word(Bus& bus, uint32_t at, uint16_t v) {
    bus.write(at, uint8_t(v & 0xFF));
    bus.write(at + 1, uint8_t(v >> 8));
}

char up(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

void init(Bus& bus) {
    const uint32_t nul = Bus::physical(dos_data::segment, dos_data::nul_device);
    put_word(bus, nul + devhdr::next, 0xFFFF);
    put_word(bus, nul + devhdr::next + 2, 0xFFFF);
    put_word(bus, nul + devhdr::attribute, devhdr::attr_character | attr_nul);
    put_word(bus, nul + devhdr::strategy, 0);
    put_word(bus, nul + devhdr::interrupt, 0);
    const char name[] = "NUL     ";
    for (uint16_t i = 0; i < devhdr::name_length; ++i)
        bus.write(nul + devhdr::name + i, uint8_t(name[i]));
}

void link(Bus& bus, uint16_t seg) {
    const uint32_t nul = Bus::physical(dos_data::segment, dos_data::nul_device);
    const uint32_t hdr = Bus::physical(seg, 0);
    // NUL's old pointer goes into the new header before it is overwritten below; the other way
    // round the header would point at itself and the older drivers would be lost.
    put_word(bus, hdr + devhdr::next, word(bus, nul + devhdr::next));
    put_word(bus, hdr + devhdr::next + 2, word(bus, nul + devhdr::next + 2));
    put_word(bus, nul + devhdr::next, 0);
    put_word(bus, nul + devhdr::next + 2, seg);
}

bool has(Bus& bus, std::string_view name) {
    size_t len = name.size();
    if (len > 0 && name[len - 1] == ':') --len;
    const size_t dot = name.find('.');
    if (dot < len) len = dot;
    // "con.txt:" is cut to 3 characters; ":" or ".txt" leaves none and matches nothing.
    if (len == 0 || len > devhdr::name_length) return false;
    const uint32_t nul = Bus::physical(dos_data::segment, dos_data::nul_device);
    // The walk starts behind NUL, so NUL's own name is not compared.
    uint16_t off = word(bus, nul + devhdr::next), seg = word(bus, nul + devhdr::next + 2);
    // Before DOS laid the chain the word reads 0: nothing is loaded.
    for (int n = 0; n < max_links && off != 0xFFFF && (off | seg) != 0; ++n) {
        const uint32_t hdr = Bus::physical(seg, off);
        // Block devices are passed over: their name field holds no device name.
        if (word(bus, hdr + devhdr::attribute) & devhdr::attr_character) {
            size_t i = 0;
            while (i < len && up(name[i]) == char(bus.read(hdr + devhdr::name + uint32_t(i)))) ++i;
            bool same = i == len;
            // The rest of the field must be blank, so "CO" does not match "CON".
            for (; same && i < devhdr::name_length; ++i)
                same = bus.read(hdr + devhdr::name + uint32_t(i)) == ' ';
            if (same) return true;
        }
        off = word(bus, hdr + devhdr::next);
        seg = word(bus, hdr + devhdr::next + 2);
    }
    return false;
}

}  // namespace pc::device_chain
