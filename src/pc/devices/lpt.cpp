/*
 * Puts printer ports on the bus and builds them from the [lpt] section. A program's access to a
 * register arrives in read() or write(), which keep the data and control bytes here and pass
 * writes on to the peer; the status is asked of the peer, if there is one, at each read.
 * install_lpt() first gathers the whole section, then adds a printer for listed ports without an
 * entry, creates the ports in address order and last writes the BIOS list into memory. Settings it
 * cannot accept end in an IniError.
 */
#include "pc/devices/lpt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pc/devices/cdboard.h"
#include "pc/devices/printer.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"
#include "pc/machine/text.h"

namespace pc {

using namespace lpt;

// The handlers capture this, so a port must stay at its address once built; install_lpt() keeps it
// behind a unique_ptr.
LptPort::LptPort(Bus& bus, uint16_t base, std::unique_ptr<LptPeer> peer)
    : base_(base), peer_(std::move(peer)) {
    // The peer starts in the port's power-on state: data 0, CONTROL_POWER_ON.
    ports_ = bus.claim_ports(
        base_, REGISTERS, [this](uint16_t port) { return read(port); },
        [this](uint16_t port, uint8_t v) { write(port, v); });
}

LptPort::~LptPort() = default;

uint8_t LptPort::read(uint16_t port) {
    switch (port - base_) {
        case DATA:
            return data_;
        case STATUS: {
            uint8_t s = peer_ ? peer_->status_read() : STATUS_OPEN;
            // The three unused bits read as ones whatever the peer returns, so a peer's 70h is
            // seen as 77h.
            return uint8_t((s & ~STATUS_RESERVED) | STATUS_RESERVED);
        }
        default:
            return uint8_t(control_ | CONTROL_UNUSED);
    }
}

void LptPort::write(uint16_t port, uint8_t value) {
    switch (port - base_) {
        case DATA:
            data_ = value;
            if (peer_) peer_->data_written(value);
            return;
        case STATUS:
            return;  // read-only
        default:
            // Bits 5-7 are dropped before the peer sees the value; a write of FFh is kept as 1Fh
            // and reads back as FFh.
            control_ = value & CONTROL_LINES;
            if (peer_) peer_->control_written(control_);
            return;
    }
}

namespace {

using text::lower;
using text::trim;

std::string hex_word(uint16_t w) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", unsigned(w));
    return text;
}

enum class Hangs { none, printer, board_id, board_logic_1, board_logic_2 };

Hangs parse_kind(const Ini::Entry& e) {
    static const std::map<std::string, Hangs> kinds = {
        {"none", Hangs::none},
        {"printer", Hangs::printer},
        {"cdboard-id", Hangs::board_id},
        {"cdboard-logic-1", Hangs::board_logic_1},
        {"cdboard-logic-2", Hangs::board_logic_2},
    };
    auto it = kinds.find(lower(trim(e.value)));
    if (it == kinds.end())
        throw IniError(e.line, "[lpt] " + e.key + ": expected none, printer, cdboard-id, " +
                                   "cdboard-logic-1 or cdboard-logic-2, not '" + e.value + "'");
    return it->second;
}

std::vector<uint16_t> parse_bios(const Ini::Entry& e) {
    std::vector<uint16_t> words;
    std::string v = trim(e.value);
    // An empty value is allowed and lists no ports; install_lpt() then fills the BIOS list with
    // zeros.
    if (v.empty()) return words;
    size_t start = 0;
    for (;;) {
        size_t comma = v.find(',', start);
        std::string item = v.substr(start, comma == std::string::npos ? comma : comma - start);
        const std::optional<uint16_t> w = text::parse_hex_word(item);
        if (!w)
            throw IniError(e.line, "[lpt] bios: '" + trim(item) +
                                       "' is no port address (hexadecimal, e.g. 378)");
        words.push_back(*w);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (int(words.size()) > BIOS_LIST_WORDS)
        throw IniError(e.line, "[lpt] bios: the BIOS lists at most three printer ports");
    return words;
}

uint16_t parse_port_key(const Ini::Entry& e) {
    const std::optional<uint16_t> base = text::parse_hex_word(e.key);
    // The highest base is FFFDh, so that the control register at base + 2 still lies at FFFFh.
    if (!base || *base == 0 || *base > 0x10000 - REGISTERS)
        throw IniError(e.line, "[lpt] unknown key '" + e.key +
                                   "' (expected bios, or a port address such as 378)");
    return *base;
}

// A null result is valid: the LptPort then reads its status as STATUS_OPEN and keeps writes to
// itself.
std::unique_ptr<LptPeer> make_peer(Hangs h) {
    switch (h) {
        case Hangs::none:
            return nullptr;
        case Hangs::printer:
            return std::make_unique<Printer>();
        case Hangs::board_id:
            return std::make_unique<CdBoard>(CdBoard::Kind::identification);
        case Hangs::board_logic_1:
            return std::make_unique<CdBoard>(CdBoard::Kind::logic_autofeed);
        case Hangs::board_logic_2:
            return std::make_unique<CdBoard>(CdBoard::Kind::logic_strobe);
    }
    return nullptr;
}

}  // namespace

void install_lpt(Machine& m, DeviceList& out) {
    std::vector<uint16_t> bios;
    std::map<uint16_t, std::pair<Hangs, int>> ports;  // base -> what hangs there, its line
    if (const Ini::Section* sec = m.ini().section("lpt")) {
        for (const Ini::Entry& e : sec->entries) {
            if (lower(trim(e.key)) == "bios") {
                bios = parse_bios(e);
                continue;
            }
            // Assigning into the map lets a later entry for the same base replace an earlier one.
            ports[parse_port_key(e)] = {parse_kind(e), e.line};
        }
    }
    // A port the BIOS lists and nobody describes has a printer on it.
    for (uint16_t w : bios)
        if (w != 0 && !ports.count(w)) ports[w] = {Hangs::printer, 0};

    uint16_t previous_end = 0;
    for (const auto& [base, what] : ports) {
        // The map runs in rising order of base, so comparing with the previous port is enough. A
        // port at 378h ends before 37Bh, so one at 37Ah is refused.
        if (base < previous_end)
            throw IniError(what.second, "[lpt] the port at " + hex_word(base) +
                                            " overlaps the registers of the port before it");
        previous_end = uint16_t(base + REGISTERS);
        out.push_back(std::make_unique<LptPort>(m.bus(), base, make_peer(what.first)));
    }

    uint8_t* ram = m.bus().ram();
    // All three words are written, low byte first, with 0 for a slot that lists no port: 378h goes
    // in as 78h, 03h.
    for (int i = 0; i < BIOS_LIST_WORDS; ++i) {
        uint16_t w = i < int(bios.size()) ? bios[size_t(i)] : 0;
        uint32_t at = Bus::physical(BIOS_LIST_SEGMENT, uint16_t(BIOS_LIST_OFFSET + 2 * i));
        ram[at] = uint8_t(w);
        ram[at + 1] = uint8_t(w >> 8);
    }
}

}  // namespace pc
