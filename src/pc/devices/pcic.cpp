/*
 * Guest port accesses become socket state here: a byte written to the base port picks a register,
 * and the port after it reads or writes that register. The register bytes are the one source from
 * which card power, reset, IRQ routing and bus windows are derived, so a stored write is followed
 * by recomputing what depends on it. Each socket also remembers what is mapped and routed now,
 * which lets a recomputation leave an unchanged claim alone. install_pcic builds the cards from
 * the settings, hands them to the controller and then ties their drives to the clock, trace and
 * interrupt line.
 */
#include "pc/devices/pcic.h"

#include <string>

#include "pc/bios/clock.h"
#include "pc/machine/ini.h"
#include "pc/machine/machine.h"
#include "pc/machine/text.h"

namespace pc {

using namespace pcic;

// The registers start at zero, so the first apply_signals gives each card power off, outputs off
// and reset asserted before the guest can reach the ports.
Pcic::Pcic(Bus& bus, uint16_t base, std::unique_ptr<PcCard> a, std::unique_ptr<PcCard> b)
    : bus_(bus), base_(base) {
    sockets_[0].card = std::move(a);
    sockets_[1].card = std::move(b);
    for (Socket& s : sockets_) apply_signals(s);
    ports_ = bus_.claim_ports(
        base_, 2, [this](uint16_t port) { return port == base_ ? index_ : read_reg(index_); },
        [this](uint16_t port, uint8_t v) {
            if (port == base_)
                index_ = v;
            else
                write_reg(index_, v);
        });
}

Pcic::~Pcic() = default;

// Computed afresh on each read. A full card with power on and reset released reads 6Fh (03h + 04h
// + 08h + 20h + 40h); while still held in reset it reads 4Fh, without READY.
uint8_t Pcic::status(const Socket& s) const {
    if (!s.card) return 0;
    if (s.card->presence() == Presence::half) return STATUS_CD1;
    uint8_t v = STATUS_CD1 | STATUS_CD2;
    if (s.regs[POWER] & POWER_VCC) {
        v |= STATUS_POWER_ON | STATUS_BVD;
        if (s.regs[INTCTL] & INTCTL_RESET_OFF) v |= STATUS_READY;
    }
    return v;
}

uint8_t Pcic::read_reg(uint8_t index) {
    if (index >= SOCKETS * SOCKET_REGS) return 0xFF;  // no second controller behind these ports
    // Index 46h gives 46h / 40h = 1, socket B, and 46h % 40h = 06h, its ADDRWIN register.
    Socket& s = sockets_[index / SOCKET_REGS];
    uint8_t r = index % SOCKET_REGS;
    switch (r) {
        case IDENT:
            return IDENT_VALUE;
        case STATUS:
            return status(s);
        case CSC:
            return 0;  // change events are not kept
        case EXT_DATA:
            // The extension index is a byte and ext has 256 entries, so no value the guest stores
            // can run past the array.
            return s.ext[s.regs[EXT_INDEX]];
        default:
            return s.regs[r];
    }
}

void Pcic::write_reg(uint8_t index, uint8_t value) {
    if (index >= SOCKETS * SOCKET_REGS) return;
    int socket = index / SOCKET_REGS;
    Socket& s = sockets_[socket];
    uint8_t r = index % SOCKET_REGS;
    switch (r) {
        case IDENT:
        case STATUS:
        case CSC:
            return;  // read-only
        case EXT_DATA:
            s.ext[s.regs[EXT_INDEX]] = value;
            return;
        default:
            s.regs[r] = value;
            break;
    }
    // The helpers read s.regs, so the new value has to be stored before they run.
    if (r == POWER || r == INTCTL) apply_signals(s);
    if (r == INTCTL) route_interrupt(s);
    map_windows(socket);
}

void Pcic::card_interrupt(int socket, bool level) {
    Socket& s = sockets_[socket];
    // The level is kept even while no IRQ is routed, so a later INTCTL write can carry a line that
    // is already high to its new IRQ.
    s.card_irq = level;
    route_interrupt(s);
}

void Pcic::route_interrupt(Socket& s) {
    const int irq = (s.regs[INTCTL] & INTCTL_IO_CARD) ? (s.regs[INTCTL] & INTCTL_IRQ) : 0;
    // The old IRQ is lowered before the switch, or it would stay raised with nobody left to drop
    // it. Going from 25h to 2Ah in INTCTL lowers IRQ 5, then puts the card's level on IRQ 10.
    if (irq != s.routed && s.routed != 0) bus_.set_irq(s.routed, false);
    s.routed = irq;
    if (irq != 0) bus_.set_irq(irq, s.card_irq);
}

void Pcic::apply_signals(Socket& s) {
    if (!s.card) return;
    s.card->set_power((s.regs[POWER] & POWER_VCC) != 0);
    s.card->set_outputs((s.regs[POWER] & POWER_OUTPUTS) != 0);
    s.card->set_reset((s.regs[INTCTL] & INTCTL_RESET_OFF) == 0);
}

void Pcic::map_windows(int socket) {
    map_io(socket, 0);
    map_io(socket, 1);
    map_memory(socket);
}

void Pcic::map_io(int socket, int window) {
    Socket& s = sockets_[socket];
    const uint8_t* r = s.regs;
    // Bytes 70h and 01h make start 0170h; with stop 0177h, which is inclusive, the window covers 8
    // ports.
    uint16_t start = uint16_t(r[io_start(window)] | r[io_start(window) + 1] << 8);
    uint16_t stop = uint16_t(r[io_stop(window)] | r[io_stop(window) + 1] << 8);
    // I/O windows decode only for a socket set to an I/O card.
    bool on = (r[ADDRWIN] & addrwin_io(window)) && (r[INTCTL] & INTCTL_IO_CARD) && start <= stop;
    IoMap want = on ? IoMap{true, start, stop} : IoMap{};
    // A window that is off compares as a default IoMap, so address writes to a disabled window
    // change nothing on the bus.
    if (want == s.io_map[window]) return;
    s.io_map[window] = want;
    s.io[window].release();
    if (!on) return;
    // A window from 0000h to FFFFh counts 10000h ports, which the cast to 16 bits would turn into
    // 0, hence the limit below.
    uint32_t count = uint32_t(stop) - start + 1;
    if (count > 0xFFFF) count = 0xFFFF;
    s.io[window] = bus_.claim_ports(
        start, uint16_t(count),
        [this, socket](uint16_t port) -> uint8_t {
            PcCard* c = sockets_[socket].card.get();
            return c ? c->read_io(port) : 0xFF;
        },
        [this, socket](uint16_t port, uint8_t v) {
            if (PcCard* c = sockets_[socket].card.get()) c->write_io(port, v);
        },
        [this, socket](uint16_t port) -> uint16_t {
            PcCard* c = sockets_[socket].card.get();
            return c ? c->read_io16(port) : 0xFFFF;
        },
        [this, socket](uint16_t port, uint16_t v) {
            if (PcCard* c = sockets_[socket].card.get()) c->write_io16(port, v);
        });
}

void Pcic::map_memory(int socket) {
    Socket& s = sockets_[socket];
    const uint8_t* r = s.regs;
    // Window addresses are in 4 KB pages: start bytes D0h and 00h mean page D0h, address D0000h.
    uint32_t start = r[MEM0_START] | uint32_t(r[MEM0_START + 1] & MEM_HIGH_BITS) << 8;
    uint32_t stop = r[MEM0_STOP] | uint32_t(r[MEM0_STOP + 1] & MEM_HIGH_BITS) << 8;
    uint32_t offset = r[MEM0_OFFSET] | uint32_t(r[MEM0_OFFSET + 1] & OFFSET_HIGH_BITS) << 8;
    bool attribute = (r[MEM0_OFFSET + 1] & OFFSET_ATTRIBUTE) != 0;
    constexpr uint32_t first_mb_pages = Bus::memory_size / PAGE;
    // Only the part of the window below 1 MB is visible to a real-mode PC.
    bool on = (r[ADDRWIN] & ADDRWIN_MEM0) && start <= stop && start < first_mb_pages;
    // The stop is cut before the comparison below, so two stops beyond the limit count as the same
    // mapping.
    if (stop >= first_mb_pages) stop = first_mb_pages - 1;
    MemMap want = on ? MemMap{true, attribute, start, stop, offset} : MemMap{};
    if (want == s.mem_map) return;
    s.mem_map = want;
    s.mem.release();
    if (!on) return;
    // Card address: the system page plus the offset, modulo the card's space.
    auto card_address = [start, offset](uint32_t within) {
        // The modulo lets an offset act as a negative one: page D0h with offset 3F30h adds up to
        // 4000h, which wraps to card page 0.
        uint32_t page = (start + within / PAGE + offset) % CARD_PAGES;
        return page * PAGE + within % PAGE;
    };
    s.mem = bus_.map_memory(
        start * PAGE, (stop - start + 1) * PAGE,
        [this, socket, attribute, card_address](uint32_t within) -> uint8_t {
            PcCard* c = sockets_[socket].card.get();
            if (!c) return 0xFF;
            uint32_t a = card_address(within);
            return attribute ? c->read_attribute(a) : c->read_common(a);
        },
        [this, socket, attribute, card_address](uint32_t within, uint8_t v) {
            PcCard* c = sockets_[socket].card.get();
            if (!c) return;
            uint32_t a = card_address(within);
            if (attribute)
                c->write_attribute(a, v);
            else
                c->write_common(a, v);
        });
}

namespace {

uint16_t parse_base(const Ini::Entry& e) {
    // FFFFh is refused because the data port sits at base + 1.
    const std::optional<uint16_t> base = text::parse_hex_word(e.value);
    if (!base || *base > 0xFFFE)
        throw IniError(e.line, "base must be a hexadecimal port address (e.g. 3E0), or none");
    return *base;
}

}  // namespace

void install_pcic(Machine& m, DeviceList& out) {
    const Ini& ini = m.ini();
    uint16_t base = DEFAULT_BASE;
    if (const Ini::Section* sec = ini.section("pcic")) {
        for (const Ini::Entry& e : sec->entries) {
            if (text::lower(e.key) != "base")
                throw IniError(e.line, "unknown key \"" + e.key + "\" in [pcic]");
            if (text::lower(e.value) == "none") return;  // a PC without a socket controller
            base = parse_base(e);
        }
    }
    std::unique_ptr<PcCard> cards[SOCKETS];
    const char letters[SOCKETS] = {'A', 'B'};
    for (int i = 0; i < SOCKETS; ++i) {
        CardDesc desc = card_from_ini(ini, letters[i]);
        // A half-inserted card gets an object too, since status has to report its single card
        // detect.
        if (desc.presence != Presence::none) cards[i] = std::make_unique<PcCard>(desc);
    }
    auto pcic = std::make_unique<Pcic>(m.bus(), base, std::move(cards[0]), std::move(cards[1]));
    for (int i = 0; i < SOCKETS; ++i) {
        PcCard* c = pcic->card(i);
        if (!c) continue;
        // The links hold plain pointers. The controller stays at the same address when its
        // unique_ptr moves into the device list, so ctl remains good.
        Pcic* ctl = pcic.get();
        Bus* bus = &m.bus();
        Clock* clock = &m.clock();
        c->drive().set_links({[clock] { return clock->now_ns(); },
                              [bus](const std::string& line) {
                                  if (std::ostream* t = bus->trace()) *t << line << '\n';
                              },
                              [ctl, i](bool level) { ctl->card_interrupt(i, level); }});
        // The first card found becomes the machine's disc drive, unless one was set earlier.
        if (m.disc_drive() == nullptr) m.set_disc_drive(&c->drive());
    }
    out.push_back(std::move(pcic));
}

}  // namespace pc
