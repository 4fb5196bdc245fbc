#include "pc/dos/images.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/program.h"

namespace pc {

namespace {

// The length is given because the marker starts with a NUL: built from the bare literal, the
// string would be empty.
const std::string tag_marker = std::string("\0VXPC-TAG:", 10);
constexpr size_t max_tag_length = 64;

// MZ header fields (byte offsets).
namespace mz {
constexpr size_t last_page_bytes = 0x02;
constexpr size_t pages = 0x04;
constexpr size_t relocations = 0x06;
constexpr size_t header_paragraphs = 0x08;
constexpr size_t min_extra = 0x0A;
constexpr size_t max_extra = 0x0C;
constexpr size_t ss = 0x0E;
constexpr size_t sp = 0x10;
constexpr size_t ip = 0x14;
constexpr size_t cs = 0x16;
constexpr size_t relocation_table = 0x18;
constexpr size_t fields_end = 0x1C;
constexpr size_t header_size = 0x20;  // two paragraphs
constexpr size_t page = 512;
}  // namespace mz

// Little-endian: bytes 34h 12h read as 1234h. The offset is not checked, so the caller makes sure
// that off + 1 lies inside the vector.
uint16_t word_at(const std::vector<uint8_t>& b, size_t off) {
    return uint16_t(b[off] | (b[off + 1] << 8));
}

void put_word(std::vector<uint8_t>& b, size_t off, uint16_t v) {
    b[off] = uint8_t(v & 0xFF);
    b[off + 1] = uint8_t(v >> 8);
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

std::vector<uint8_t> tag_bytes(const std::string& tag) {
    std::vector<uint8_t> b(tag_marker.begin(), tag_marker.end());
    b.insert(b.end(), tag.begin(), tag.end());
    b.push_back(0);
    return b;
}

std::optional<std::string> find_tag(const std::vector<uint8_t>& file) {
    // Every program a machine starts is searched: the marker begins with a
    // NUL, of which code and data hold many, so the C library's search of
    // the whole marker does it.
    const uint8_t* const end = file.data() + file.size();
    const uint8_t* at = file.data();
    while (at < end) {
        const void* hit = memmem(at, size_t(end - at), tag_marker.data(), tag_marker.size());
        if (!hit) return std::nullopt;
        const uint8_t* start = static_cast<const uint8_t*>(hit) + tag_marker.size();
        const uint8_t* stop = std::find(start, end, uint8_t(0));
        const auto length = size_t(stop - start);
        // An empty tag, one longer than 64 bytes or one without its closing NUL does not count.
        // The search then goes on one byte after the hit, so a valid tag further on is still
        // found.
        if (stop != end && length > 0 && length <= max_tag_length) {
            return std::string(start, stop);
        }
        at = static_cast<const uint8_t*>(hit) + 1;
    }
    return std::nullopt;
}

bool is_mz(const std::vector<uint8_t>& file) {
    return file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
}

std::optional<ExeHeader> exe_header(const std::vector<uint8_t>& file) {
    if (!is_mz(file) || file.size() < mz::fields_end) return std::nullopt;
    const uint32_t pages = word_at(file, mz::pages);
    const uint32_t last = word_at(file, mz::last_page_bytes);
    if (pages == 0 || last >= mz::page) return std::nullopt;
    const uint32_t total = pages * mz::page - (last == 0 ? 0 : mz::page - last);
    ExeHeader h;
    h.image_start = uint32_t(word_at(file, mz::header_paragraphs)) * 16;
    // A file shorter than its header says was cut (a copy that broke off):
    // half a program is never run.
    if (total > file.size() || h.image_start > total) return std::nullopt;
    h.image_size = total - h.image_start;
    h.relocations = word_at(file, mz::relocations);
    h.reloc_table = word_at(file, mz::relocation_table);
    if (size_t(h.reloc_table) + size_t(h.relocations) * 4 > file.size()) return std::nullopt;
    h.min_extra = word_at(file, mz::min_extra);
    h.max_extra = word_at(file, mz::max_extra);
    h.ss = word_at(file, mz::ss);
    h.sp = word_at(file, mz::sp);
    h.ip = word_at(file, mz::ip);
    h.cs = word_at(file, mz::cs);
    return h;
}

std::optional<std::vector<uint8_t>> exe_load_image(const std::vector<uint8_t>& file) {
    const auto h = exe_header(file);
    if (!h) return std::nullopt;
    const auto from = file.begin() + long(h->image_start);
    return std::vector<uint8_t>(from, from + long(h->image_size));
}

std::vector<uint8_t> make_exe_around(const std::vector<uint8_t>& image, uint16_t ip, uint16_t cs,
                                     uint16_t sp, uint16_t ss, uint16_t min_extra,
                                     uint16_t max_extra) {
    std::vector<uint8_t> exe(mz::header_size, 0);
    exe[0] = 'M';
    exe[1] = 'Z';
    // The size fields cover header and load image.
    const size_t total = mz::header_size + image.size();
    // A 1000-byte image makes a total of 1032: 8 bytes in the last of 3 pages, from which
    // exe_load_image gets 1032 again. A total of exactly 512 gives 0 and 1 page.
    put_word(exe, mz::last_page_bytes, uint16_t(total % mz::page));
    put_word(exe, mz::pages, uint16_t((total + mz::page - 1) / mz::page));
    put_word(exe, mz::relocations, 0);
    put_word(exe, mz::header_paragraphs, uint16_t(mz::header_size / 16));
    put_word(exe, mz::min_extra, min_extra);
    put_word(exe, mz::max_extra, max_extra);
    put_word(exe, mz::ss, ss);
    put_word(exe, mz::sp, sp);
    put_word(exe, mz::ip, ip);
    put_word(exe, mz::cs, cs);
    put_word(exe, mz::relocation_table, uint16_t(mz::fields_end));
    append(exe, image);
    return exe;
}

std::vector<uint8_t> make_exe(const std::string& tag, const std::vector<uint8_t>& image,
                              uint16_t ip, uint16_t cs, uint16_t sp, uint16_t ss,
                              uint16_t min_extra, uint16_t max_extra) {
    // The tag trails the load image as extra data.
    std::vector<uint8_t> exe = make_exe_around(image, ip, cs, sp, ss, min_extra, max_extra);
    append(exe, tag_bytes(tag));
    return exe;
}

std::vector<uint8_t> exit_stub() { return {0xB8, 0x00, 0x4C, 0xCD, 0x21}; }

std::vector<uint8_t> strategy_routine() {
    // Each offset is encoded as a low byte followed by a zero high byte, so both saved-request
    // fields must lie below 100h in the driver.
    constexpr uint8_t off = uint8_t(devhdr::saved_request);
    constexpr uint8_t seg = uint8_t(devhdr::saved_request_seg);
    return {0x2E, 0x89, 0x1E, off, 0x00, 0x2E, 0x8C, 0x06, seg, 0x00, 0xCB};
}

std::vector<uint8_t> make_sys(const std::string& tag, const std::string& device_name) {
    // Header, the saved request pointer, a strategy routine that stores ES:BX
    // there and returns far, and an interrupt routine that only returns.
    constexpr uint16_t strategy_code = devhdr::saved_request_seg + 2;
    const std::vector<uint8_t> strategy = strategy_routine();
    const uint16_t interrupt_code = uint16_t(strategy_code + strategy.size());

    // The zero-filled part ends exactly where the strategy routine begins, so the append below
    // puts the code at the offset stored in the header. The order and sizes of the parts must keep
    // matching strategy_code and interrupt_code.
    std::vector<uint8_t> sys(strategy_code, 0);
    put_word(sys, devhdr::next, 0xFFFF);
    put_word(sys, devhdr::next + 2, 0xFFFF);
    put_word(sys, devhdr::attribute, devhdr::attr_character);
    put_word(sys, devhdr::strategy, strategy_code);
    put_word(sys, devhdr::interrupt, interrupt_code);
    for (size_t i = 0; i < devhdr::name_length; ++i) {
        sys[devhdr::name + i] = i < device_name.size() ? uint8_t(device_name[i]) : ' ';
    }
    append(sys, strategy);
    sys.push_back(0xCB);  // interrupt routine: the registered code does the work
    append(sys, tag_bytes(tag));
    return sys;
}

}  // namespace pc
