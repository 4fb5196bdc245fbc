/*
 * Builds a throwaway virtual PC in a temporary folder, loads a CD-ROM driver into it and talks to
 * that driver through raw DOS request headers. The order matters: build makes the machine,
 * enable_card sets up the socket so that the drive answers, load takes the driver's segment and
 * entry points, and only then can request, read_long and ioctl reach it. Requests and their
 * answers lie in guest memory at request_seg, and the text the driver prints gathers in out_ until
 * the next build.
 */
#include "cd_rig.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "pc/bus/bus.h"
#include "pc/dos/dos.h"
#include "pc/dos/driver.h"
#include "pc/dos/kernel.h"
#include "pc/dos/stream.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"

namespace cdtest {

CdRig::CdRig() {
    char tmpl[] = "/tmp/vx_cdrom_XXXXXX";
    // mkdtemp writes the final name into its argument, so the template has to be a writable array.
    dir_ = ::mkdtemp(tmpl);
    fs::create_directories(c());
    fs::copy_file(fs::path(VX_BUILD_DIR) / "dos" / "VXCDROM.sys", c() / "VXCDROM.SYS");
}

CdRig::~CdRig() {
    // The machine goes first, because its drive C is a folder inside dir_.
    m_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void CdRig::build(const std::vector<fs::path>& discs, const std::string& extra) {
    std::string set;
    // Two discs are joined as "one.iso;two.iso".
    for (const fs::path& d : discs) set += (set.empty() ? "" : ";") + d.string();
    m_.reset();
    m_ = std::make_unique<pc::Machine>(pc::Ini::parse(
        "[drives]\nC = " + c().string() +
        "\n[socket A]\ncard = in\nmodel = VANTREX CD-ROM CDR-8X\ndisc = " + set + "\n" + extra));
    out_.clear();
    // The new machine has no driver yet, so load must run again before the next request.
    seg_ = 0;
}

namespace {
void socket_reg(pc::Bus& bus, uint8_t i, uint8_t v) {
    // The index port picks the register that the data port then writes, so these two writes must
    // keep their order.
    bus.out(0x3E0, i);
    bus.out(0x3E1, v);
}
}  // namespace

void CdRig::enable_card() {
    pc::Bus& bus = m_->bus();
    socket_reg(bus, 0x02, 0xF0);
    socket_reg(bus, 0x03, 0x6B);
    // Addresses are split into low and high bytes: 70h in register 08h and 01h in 09h give the
    // start 0170h. Register 06h comes last, so the windows are switched on only when their bounds
    // are set.
    const uint8_t regs[][2] = {{0x07, 0x00}, {0x08, 0x70}, {0x09, 0x01}, {0x0A, 0x77},
                               {0x0B, 0x01}, {0x0C, 0x76}, {0x0D, 0x03}, {0x0E, 0x77},
                               {0x0F, 0x03}, {0x10, 0xD0}, {0x11, 0x00}, {0x12, 0xD0},
                               {0x13, 0x00}, {0x14, 0x30}, {0x15, 0x7F}, {0x06, 0xE1}};
    for (auto& r : regs) socket_reg(bus, r[0], r[1]);
    // This write goes through the memory window, so it must come before register 06h is rewritten
    // below.
    bus.write(0xD0200, 0x43);
    socket_reg(bus, 0x06, 0xC0);  // the attribute window is closed again
}

void CdRig::pull_card() { socket_reg(m_->bus(), 0x02, 0x00); }

bool CdRig::load(const std::string& line) {
    dos::FILE* f = m_->dos().open_sink(
        [this](const char* d, size_t n) {
            out_.append(d, n);
            return true;
        },
        nullptr);
    pc::DriverLoad d = pc::load_driver(*m_, line, f);
    m_->dos().close(f);
    // Kept before the check, so that a refused load can still be tested for leaving nothing
    // resident.
    resident_ = d.resident_bytes;
    if (!d.loaded || (d.status & 0x8000)) return false;
    seg_ = d.segment;
    // The device header holds the strategy offset at 6 and the interrupt offset at 8, low byte
    // first.
    strategy_ = uint16_t(peek(seg_, 6) | peek(seg_, 7) << 8);
    interrupt_ = uint16_t(peek(seg_, 8) | peek(seg_, 9) << 8);
    return true;
}

uint8_t CdRig::peek(uint16_t seg, uint16_t off) {
    return m_->bus().read(pc::Bus::physical(seg, off));
}
void CdRig::poke(uint16_t seg, uint16_t off, uint8_t v) {
    m_->bus().write(pc::Bus::physical(seg, off), v);
}
std::vector<uint8_t> CdRig::bytes(uint16_t seg, uint16_t off, size_t n) {
    std::vector<uint8_t> v(n);
    // The address is linear, so a long range runs on past offset FFFFh instead of wrapping within
    // the segment.
    const uint32_t base = (uint32_t(seg) << 4) + off;
    for (size_t i = 0; i < n; ++i) v[i] = m_->bus().read(uint32_t(base + i));
    return v;
}

uint16_t CdRig::request(uint8_t command, const std::vector<uint8_t>& body, uint8_t unit) {
    // Clearing 40h bytes wipes the previous status word but spares the control block that ioctl
    // has put at 80h.
    for (uint16_t i = 0; i < 0x40; ++i) poke(request_seg, i, 0);
    // The length byte counts the header too: the 14-byte body of read_long gives 27.
    poke(request_seg, 0, uint8_t(13 + body.size()));
    poke(request_seg, 1, unit);
    poke(request_seg, 2, command);
    for (size_t i = 0; i < body.size(); ++i) poke(request_seg, uint16_t(13 + i), body[i]);
    dos::FILE* f = m_->dos().open_sink(
        [this](const char* d, size_t n) {
            out_.append(d, n);
            return true;
        },
        nullptr);
    m_->kernel().call_driver(seg_, strategy_, interrupt_, request_seg, 0, f);
    m_->dos().close(f);
    return uint16_t(peek(request_seg, 3) | peek(request_seg, 4) << 8);
}

uint16_t CdRig::read_long(uint32_t start, uint16_t count, uint16_t buf_seg, uint16_t buf_off,
                          uint8_t mode, uint8_t read_mode) {
    std::vector<uint8_t> body = {mode,
                                 uint8_t(buf_off),
                                 uint8_t(buf_off >> 8),
                                 uint8_t(buf_seg),
                                 uint8_t(buf_seg >> 8),
                                 uint8_t(count),
                                 uint8_t(count >> 8),
                                 uint8_t(start),
                                 uint8_t(start >> 8),
                                 uint8_t(start >> 16),
                                 uint8_t(start >> 24),
                                 read_mode,
                                 0,
                                 0};
    return request(128, body);
}

uint16_t CdRig::ioctl(bool input, std::vector<uint8_t>* block) {
    constexpr uint16_t cb_off = 0x0080;
    for (size_t i = 0; i < block->size(); ++i) poke(request_seg, uint16_t(cb_off + i), (*block)[i]);
    const uint16_t n = uint16_t(block->size());
    const uint16_t status = request(
        input ? 3 : 12, {0, uint8_t(cb_off), uint8_t(cb_off >> 8), uint8_t(request_seg),
                         uint8_t(request_seg >> 8), uint8_t(n), uint8_t(n >> 8), 0, 0, 0, 0, 0, 0});
    *block = bytes(request_seg, cb_off, block->size());
    return status;
}

std::string CdRig::run(const std::string& command_line) {
    pc::RunOptions opt;
    opt.cd = "C:\\";
    return pc::run_headless_on(*m_, command_line, opt).out;
}

bool CdRig::make_iso(const fs::path& tree, const fs::path& iso, const std::string& label,
                     const std::string& extra) {
    if (std::system("command -v genisoimage >/dev/null 2>&1") != 0) return false;
    // The label and the extra options reach the shell unquoted, so extra can hold several options
    // but the label must be a single word.
    const std::string cmd = "genisoimage -quiet -V " + label + " " + extra + " -o '" +
                            iso.string() + "' '" + tree.string() + "'";
    return std::system(cmd.c_str()) == 0;
}

void CdRig::write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void CdRig::pattern_image(const fs::path& p, uint32_t sectors, int disc) {
    std::string b(size_t(sectors) * 2048, '\0');
    for (uint32_t l = 0; l < sectors; ++l)
        for (uint32_t i = 0; i < 2048; ++i) b[l * 2048 + i] = char(pattern(l, i, disc));
    std::ofstream(p, std::ios::binary) << b;
}

std::vector<uint8_t> CdRig::file_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace cdtest
