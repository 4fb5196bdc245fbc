/*
 * Turns a socket section of the machine file into a card description, builds CIS bytes from it,
 * and runs the card that the socket then drives. Power, reset and output enable together decide
 * whether an access gets through at all. The option register in attribute memory holds the
 * configuration index, and that index decides whether common memory or I/O ports reach the drive.
 * Both paths decode an address into a target and then share one read and one write routine.
 * Power-on, reset and soft reset clear the registers, so the index must be written again
 * afterwards.
 */
#include "pc/devices/pccard.h"

#include <cctype>
#include <stdexcept>

#include "pc/machine/ini.h"
#include "pc/machine/text.h"

namespace pc {

namespace {

// Tuple codes.
constexpr uint8_t TPL_DEVICE = 0x01;
constexpr uint8_t TPL_NO_LINK = 0x14;
constexpr uint8_t TPL_VERS_1 = 0x15;
constexpr uint8_t TPL_CONFIG = 0x1A;
constexpr uint8_t TPL_CFTABLE_ENTRY = 0x1B;
constexpr uint8_t TPL_MANFID = 0x20;
constexpr uint8_t TPL_FUNCID = 0x21;
constexpr uint8_t TPL_FUNCE = 0x22;
constexpr uint8_t TPL_END = 0xFF;
constexpr size_t MAX_TUPLE_BODY = 0xFE;  // a link of FFh would end the chain
// One CIS byte sits at each even address, so 4096 bytes of attribute memory hold 2048 of them.
constexpr size_t MAX_CIS = card::ATTRIBUTE_SIZE / 2;

using text::lower;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast matters: tolower is undefined for most negative values, and a char above 7Fh can be
    // negative.
    c = char(std::tolower(uint8_t(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::vector<uint8_t> parse_cis(const Ini::Entry& e) {
    std::vector<uint8_t> out;
    const std::string& s = e.value;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == ',' || s[i] == '\t') {
            ++i;
            continue;
        }
        int value = 0, digits = 0;
        while (i < s.size() && hex_digit(s[i]) >= 0) {
            // Only a byte's two digits count; a longer number is refused below.
            if (digits < 2) value = value * 16 + hex_digit(s[i]);
            ++i;
            ++digits;
        }
        // No digits means a character that is neither hexadecimal nor a separator; throwing here
        // also keeps the outer loop from standing still on it. "123" is refused by its count,
        // "0x15" by the x after the first 0.
        if (digits == 0 || digits > 2 ||
            (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '\t'))
            throw IniError(e.line, "cis must be hexadecimal bytes separated by blanks");
        out.push_back(uint8_t(value));
    }
    if (out.empty()) throw IniError(e.line, "cis is empty");
    if (out.size() > MAX_CIS)
        throw IniError(e.line, "cis is longer than " + std::to_string(MAX_CIS) + " bytes");
    return out;
}

// Reads one or two numbers: "4.1" gives 4 and 1, and "4" alone gives 4 and 0, while "4." and
// "4.1.2" are refused.
void parse_version(const Ini::Entry& e, CardDesc& desc) {
    const std::string& s = e.value;
    int parts[2] = {0, 0};
    int n = 0;
    size_t i = 0;
    bool ok = true;
    while (ok && n < 2) {
        size_t start = i;
        int v = 0;
        while (i < s.size() && std::isdigit(uint8_t(s[i])) && v <= 255) v = v * 10 + (s[i++] - '0');
        // The digit loop stops once v passes 255, so a long number cannot overflow int; a missing
        // number leaves i at start.
        if (i == start || v > 255) ok = false;
        parts[n++] = v;
        if (i == s.size()) break;
        if (n == 1 && s[i] == '.') {
            ++i;
            continue;
        }
        ok = false;
    }
    if (!ok || i != s.size())
        throw IniError(e.line, "version must read major.minor, each 0 to 255 (e.g. 4.1)");
    desc.major = uint8_t(parts[0]);
    desc.minor = uint8_t(parts[1]);
}

void append_string(std::vector<uint8_t>& v, const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    v.push_back(0);
}

}  // namespace

CardDesc card_from_ini(const Ini& ini, char letter) {
    CardDesc desc;
    const std::string name = std::string("socket ") + letter;
    const Ini::Section* sec = ini.section(name);
    if (sec == nullptr) return desc;
    // A section without a card key means a card fully in; the default of CardDesc stands only when
    // the section is missing.
    desc.presence = Presence::in;
    static const char* const known[] = {"card",    "manufacturer", "product", "info",
                                        "version", "model",        "cis",     "disc"};
    // Refuses a misspelt key, which would otherwise leave its default in place unnoticed.
    for (const Ini::Entry& e : sec->entries) {
        bool found = false;
        for (const char* k : known) found = found || lower(e.key) == k;
        if (!found) throw IniError(e.line, "unknown key \"" + e.key + "\" in [" + sec->name + "]");
    }
    if (const Ini::Entry* e = ini.entry(name, "card")) {
        std::string v = lower(e->value);
        if (v == "in")
            desc.presence = Presence::in;
        else if (v == "half")
            desc.presence = Presence::half;
        else if (v == "none")
            desc.presence = Presence::none;
        else
            throw IniError(e->line, "card must be in, half or none");
    }
    if (const Ini::Entry* e = ini.entry(name, "manufacturer")) desc.manufacturer = e->value;
    if (const Ini::Entry* e = ini.entry(name, "product")) desc.product = e->value;
    if (const Ini::Entry* e = ini.entry(name, "info")) desc.info = e->value;
    if (const Ini::Entry* e = ini.entry(name, "version")) parse_version(*e, desc);
    if (const Ini::Entry* e = ini.entry(name, "model")) {
        if (e->value.size() > size_t(ata::MODEL_CHARS))
            throw IniError(e->line, "model is longer than 40 characters");
        desc.model = e->value;
    }
    if (const Ini::Entry* e = ini.entry(name, "cis")) desc.cis = parse_cis(*e);
    if (const Ini::Entry* e = ini.entry(name, "disc")) {
        desc.discs = split_disc_set(e->value);
        try {
            // Built only for its checks and dropped at once, so that a bad image is reported with
            // the line of the disc key.
            DiscSet check(desc.discs);
        } catch (const std::runtime_error& x) {
            throw IniError(e->line, x.what());
        }
    }
    // A trial build whose result is dropped: strings too long for the tuple are reported here and
    // not first by the PcCard constructor. The section's line is given because three keys share
    // the limit. A hand-made cis does not use the strings and skips this.
    if (desc.cis.empty()) {
        try {
            build_cis(desc);
        } catch (const std::invalid_argument& x) {
            throw IniError(sec->line, x.what());
        }
    }
    return desc;
}

std::vector<uint8_t> build_cis(const CardDesc& desc) {
    // The body is built first because its length goes into the link byte. The default strings give
    // 2 version bytes, 8 + 19 + 6 bytes with their terminating zeros, and the end byte, 36 in all.
    std::vector<uint8_t> vers;
    vers.push_back(desc.major);
    vers.push_back(desc.minor);
    append_string(vers, desc.manufacturer);
    append_string(vers, desc.product);
    append_string(vers, desc.info);
    vers.push_back(0xFF);  // end of the string list
    if (vers.size() > MAX_TUPLE_BODY)
        throw std::invalid_argument(
            "manufacturer, product and info do not fit into one CIS tuple (252 bytes)");

    // clang-format off
    std::vector<uint8_t> c = {
        // function-specific device, 250 ns; 2 KB; end of the device list
        TPL_DEVICE, 0x03, 0xD9, 0x01, 0xFF,
    };
    c.push_back(TPL_VERS_1);
    c.push_back(uint8_t(vers.size()));
    c.insert(c.end(), vers.begin(), vers.end());
    const uint8_t rest[] = {
        // manufacturer code 5856h, card code 0001h
        TPL_MANFID, 0x04, 0x56, 0x58, 0x01, 0x00,
        // a fixed disk, set up at power-on self test
        TPL_FUNCID, 0x02, 0x04, 0x01,
        // disk interface: ATA
        TPL_FUNCE, 0x02, 0x01, 0x01,
        // two-byte register base, one-byte mask; last index; registers at 200h; five of them
        TPL_CONFIG, 0x05, 0x01, card::LAST_INDEX, 0x00, 0x02, 0x1F,
        // index 0 (default): memory interface, no features
        TPL_CFTABLE_ENTRY, 0x03, 0xC0, 0x00, 0x00,
        // index 1: I/O interface, I/O space: 8/16 bit, 4 address lines (16 registers anywhere)
        TPL_CFTABLE_ENTRY, 0x04, 0x81, 0x41, 0x08, 0x64,
        // index 2: I/O space, two ranges with 10 address lines: 1F0h (8 ports), 3F6h (2 ports)
        TPL_CFTABLE_ENTRY, 0x0B, 0x82, 0x41, 0x08, 0xEA, 0x61, 0xF0, 0x01, 0x07, 0xF6, 0x03, 0x01,
        // index 3: the same at 170h and 376h
        TPL_CFTABLE_ENTRY, 0x0B, 0x83, 0x41, 0x08, 0xEA, 0x61, 0x70, 0x01, 0x07, 0x76, 0x03, 0x01,
        TPL_NO_LINK, 0x00,
        TPL_END,
    };
    // clang-format on
    c.insert(c.end(), std::begin(rest), std::end(rest));
    return c;
}

// The card starts unpowered, in reset and with its outputs off, so it reads FFh until the socket
// has changed all three.
PcCard::PcCard(const CardDesc& desc)
    : presence_(desc.presence),
      cis_(desc.cis.empty() ? build_cis(desc) : desc.cis),
      drive_(desc.model, desc.discs) {}

void PcCard::set_power(bool on) {
    // A card only half in does not make contact.
    on = on && presence_ == Presence::in;
    // Only the change from off to on resets the card; a repeated "on" keeps the registers and the
    // drive's state.
    if (on && !powered_) card_reset();
    powered_ = on;
}

void PcCard::set_reset(bool asserted) {
    // Only the start of a reset clears the card. Since reset_ is true from construction, asserting
    // the line before its first release does nothing here; the power-on does that reset.
    if (asserted && !reset_) card_reset();
    reset_ = asserted;
}

void PcCard::set_outputs(bool enabled) { outputs_ = enabled; }

bool PcCard::answers() const { return powered_ && outputs_ && !reset_; }

// Zeroing the option register also selects index 0, which is memory mode.
void PcCard::card_reset() {
    for (uint8_t& r : config_) r = 0;
    drive_.reset();
}

// Looks at the index alone, not at power or reset, so the I/O accesses must test answers() as
// well.
bool PcCard::io_configured() const {
    uint8_t i = index();
    return i >= card::INDEX_CONTIGUOUS && i <= card::LAST_INDEX;
}

uint8_t PcCard::read_attribute(uint32_t address) {
    if (!answers()) return 0xFF;
    // Addresses wrap at 4 KB, and the registers are tested before the CIS. Register n sits at 200h
    // + 2n, so 204h reads config_[2].
    address %= card::ATTRIBUTE_SIZE;
    if (address >= card::CONFIG_BASE && address < card::CONFIG_BASE + 2 * card::CONFIG_REGS)
        return (address & 1) ? 0xFF : config_[(address - card::CONFIG_BASE) / 2];
    if ((address & 1) == 0 && address / 2 < cis_.size()) return cis_[address / 2];
    return 0xFF;  // odd addresses and past the CIS: nothing there
}

void PcCard::write_attribute(uint32_t address, uint8_t value) {
    if (!answers()) return;
    address %= card::ATTRIBUTE_SIZE;
    if (address < card::CONFIG_BASE || address >= card::CONFIG_BASE + 2 * card::CONFIG_REGS ||
        (address & 1))
        return;  // the CIS is read-only
    size_t reg = (address - card::CONFIG_BASE) / 2;
    // A write with SRST set keeps that bit alone: C1h leaves 80h, thus index 0. The index has to
    // come in a later write with SRST clear.
    if (reg == 0 && (value & card::COR_SRST)) {
        card_reset();  // soft reset: back to memory mode until SRST is cleared
        config_[0] = value & card::COR_SRST;
        return;
    }
    // For example, 45h asks for index 5, above the last one, so 40h is stored and the card is in
    // memory mode.
    if (reg == 0 && (value & card::COR_INDEX) > card::LAST_INDEX)
        value &= uint8_t(~card::COR_INDEX);  // an unknown index leaves the card unconfigured
    config_[reg] = value;
}

PcCard::Decoded PcCard::decode_contiguous(uint32_t offset) {
    using namespace card;
    // Only the low four bits count, so the block repeats every 16 addresses: 13h is task register
    // 3. Offsets Ah to Ch select nothing.
    offset &= CONTIGUOUS_MASK;
    if (offset < TASK_REGS) return {Target::task, int(offset)};
    switch (offset) {
        case CONTIGUOUS_DATA_EVEN:
        case CONTIGUOUS_DATA_ODD:
            return {Target::task, ata::DATA};  // even/odd data copies
        case CONTIGUOUS_ERROR:
            return {Target::task, ata::ERROR_FEATURES};
        case CONTIGUOUS_ALT_CONTROL:
            return {Target::alt_control, 0};
        case CONTIGUOUS_DRIVE_ADDRESS:
            return {Target::drive_address, 0};
        default:
            return {};
    }
}

PcCard::Decoded PcCard::decode_io(uint16_t port) const {
    using namespace card;
    // Higher address lines are ignored: port 5F0h is taken as 1F0h.
    const uint16_t a = port & ISA_ADDRESS_MASK;
    // Decodes the two separate ranges of an index. With 1F0h and 3F6h, port 1F7h is task register
    // 7, 3F7h is the drive address and 1F8h is nothing.
    auto fixed = [a](uint16_t task, uint16_t control) -> Decoded {
        if (a >= task && a < task + TASK_REGS) return {Target::task, a - task};
        if (a == control) return {Target::alt_control, 0};
        if (a == control + DRIVE_ADDRESS_OF_CONTROL) return {Target::drive_address, 0};
        return {};
    };
    switch (index()) {
        case INDEX_CONTIGUOUS:
            // The control block answers at its usual addresses too, so that
            // two separate windows (task file, control block) work.
            if (a == PRIMARY_CONTROL || a == SECONDARY_CONTROL) return {Target::alt_control, 0};
            // Like the test above, this must come before the contiguous decoding, whose low four
            // bits would turn 3F7h into task register 7.
            if (a == PRIMARY_CONTROL + DRIVE_ADDRESS_OF_CONTROL ||
                a == SECONDARY_CONTROL + DRIVE_ADDRESS_OF_CONTROL)
                return {Target::drive_address, 0};
            return decode_contiguous(a);
        case INDEX_PRIMARY:
            return fixed(PRIMARY_TASK, PRIMARY_CONTROL);
        case INDEX_SECONDARY:
            return fixed(SECONDARY_TASK, SECONDARY_CONTROL);
        default:
            return {};
    }
}

uint8_t PcCard::read_target(Decoded d) {
    switch (d.target) {
        case Target::task:
            return drive_.read_task(d.reg);
        case Target::alt_control:
            return drive_.read_alt_status();
        case Target::drive_address:
            return drive_.read_drive_address();
        default:
            return 0xFF;
    }
}

void PcCard::write_target(Decoded d, uint8_t value) {
    switch (d.target) {
        case Target::task:
            drive_.write_task(d.reg, value);
            break;
        case Target::alt_control:
            drive_.write_device_control(value);
            break;
        // The drive address can only be read, so a write to it is dropped here together with
        // undecoded addresses.
        default:
            break;
    }
}

// Reaches the drive only with index 0 and below 800h, where the 16 registers repeat 128 times.
uint8_t PcCard::read_common(uint32_t address) {
    if (!answers() || index() != card::INDEX_MEMORY || address >= card::COMMON_TASK_FILE)
        return 0xFF;
    return read_target(decode_contiguous(address));
}

void PcCard::write_common(uint32_t address, uint8_t value) {
    if (!answers() || index() != card::INDEX_MEMORY || address >= card::COMMON_TASK_FILE) return;
    write_target(decode_contiguous(address), value);
}

uint8_t PcCard::read_io(uint16_t port) {
    if (!answers() || !io_configured()) return 0xFF;
    return read_target(decode_io(port));
}

uint16_t PcCard::read_io16(uint16_t port) {
    if (!answers() || !io_configured()) return 0xFFFF;
    const Decoded d = decode_io(port);
    // The data register moves a whole word in one drive access; in contiguous mode its copies at
    // offsets 8 and 9 do so too. Elsewhere the port gives the low byte and port + 1 the high byte,
    // so 3F6h gives the alternate status with the drive address above it.
    if (d.target == Target::task && d.reg == ata::DATA) return drive_.read_data16();
    return uint16_t(read_io(port) | read_io(uint16_t(port + 1)) << 8);
}

void PcCard::write_io16(uint16_t port, uint16_t value) {
    if (!answers() || !io_configured()) return;
    const Decoded d = decode_io(port);
    if (d.target == Target::task && d.reg == ata::DATA) return drive_.write_data16(value);
    // The low byte goes first and each byte is decoded by itself: with index 2, 1234h written to
    // 1F2h puts 34h into task register 2 and then 12h into register 3.
    write_io(port, uint8_t(value));
    write_io(uint16_t(port + 1), uint8_t(value >> 8));
}

void PcCard::write_io(uint16_t port, uint8_t value) {
    if (!answers() || !io_configured()) return;
    // A port that the index does not decode gives Target::none, and the write has no effect.
    write_target(decode_io(port), value);
}

}  // namespace pc
