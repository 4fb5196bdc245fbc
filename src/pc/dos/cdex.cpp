/*
 * Gives CD-ROM drives DOS letters and serves their files and the int 2Fh calls of the CD-ROM
 * extensions. install reads the command line, finds the named drivers in the chain of device
 * headers, probes them and makes a Unit for each drive. Disc data comes through the guest's own
 * driver: send builds a request in guest memory and calls the driver, and Iso9660 reads its
 * sectors through that path. The file operations first go through ready, which asks about a disc
 * change and drops stale directory and sector data. Requests and sector transfers use guest memory
 * that install allocates, so it has to run before any of them.
 */
#include "pc/dos/cdex.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/bus/bus.h"
#include "pc/dos/devhdr.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_data.h"
#include "pc/dos/paths.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// Device request commands and fields of the CD-ROM driver interface.
constexpr uint8_t RQ_IOCTL_INPUT = 3, RQ_READ_LONG = 128;
// Request header length: the command-specific bodies built below start at this offset.
constexpr uint16_t RQ_BODY = 13;
constexpr uint8_t ERR_NOT_READY = 0x02, ERR_INVALID_DISK_CHANGE = 0x0F;
constexpr uint16_t ATTR_IOCTL = 0x4000;
constexpr uint16_t HDR_LETTER = 0x14, HDR_UNITS = 0x15;
constexpr uint8_t IOCTL_HEADER = 0, IOCTL_MEDIA_CHANGED = 9;
constexpr uint16_t IOCTL_BLOCK_OFF = cdex::IOCTL_BLOCK_OFF;
// The one answer that keeps cached data; ready takes any other value, "not known" included, for a
// changed disc.
constexpr uint8_t MEDIA_UNCHANGED = 1;
constexpr size_t MAX_BUFFERS = 64;
constexpr uint16_t MULTIPLEX_ERR_INVALID_FUNCTION = 0x01, MULTIPLEX_ERR_INVALID_DRIVE = 0x0F;

// Header names are padded with blanks, which would keep them from matching a name given with /D:.
std::string trimmed(const std::string& name) {
    std::string s = name;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

DirEntry dir_entry(const Iso9660::Entry& e) {
    DirEntry d;
    d.name = e.name;
    // Files on a CD are read-only; the disc's hidden flag shows as DOS's.
    d.attrib = uint8_t(e.directory ? dos::FA_DIREC : dos::FA_RDONLY);
    if (e.hidden) d.attrib |= dos::FA_HIDDEN;
    d.date = e.date;
    d.time = e.time;
    d.size = e.directory ? 0 : e.size;
    return d;
}

}  // namespace

// One drive letter, that is one subunit of one driver. The reader inside iso holds a pointer to
// its Unit, so a Unit must not move; units_ therefore keeps them behind unique_ptr.
struct CdExtensions::Unit {
    int letter = 0;  // 0 = A:
    Device dev;
    uint8_t subunit = 0;
    std::unique_ptr<Iso9660> iso;
    uint8_t last_error = 0;  // the driver's error code of the last failed request
    struct Buffer {
        uint32_t lba = 0;
        // A stamp taken from the unit's clock at the last use. The smallest stamp is the buffer to
        // reuse, so empty ones go first.
        uint64_t used = 0;  // 0: empty
        std::vector<uint8_t> data;
    };
    std::vector<Buffer> buffers;
    uint64_t clock = 0;
};

CdExtensions::CdExtensions(Machine& m) : m_(m) {}
CdExtensions::~CdExtensions() = default;

// ---- requests to the driver ----

uint16_t CdExtensions::send(Unit& u, uint8_t command, const std::vector<uint8_t>& body) {
    cpu::BusMemory mem(m_.bus());
    const uint32_t at = cpu::linear(request_seg(), 0);
    // The first byte of a request is its total length: a long read has 13 + 14 = 27 bytes, an
    // IOCTL request 13 + 13 = 26.
    std::vector<uint8_t> rq(RQ_BODY + body.size(), 0);
    rq[0] = uint8_t(rq.size());
    rq[request::unit] = u.subunit;
    rq[request::command] = command;
    std::copy(body.begin(), body.end(), rq.begin() + RQ_BODY);
    mem.write(at, rq.data(), rq.size());
    ++requests_;
    m_.kernel().call_device(u.dev.seg, u.dev.strategy, u.dev.interrupt, request_seg(), 0);
    const uint16_t status = mem.read16(at + request::status);
    // A request that succeeds leaves last_error as it was, so it means something just after a
    // failure and not otherwise.
    if (status & request::status_error) u.last_error = uint8_t(status);
    return status;
}

// Splits the read into requests of at most MAX_SECTORS. It stops at the first failed request, and
// out may then already hold earlier sectors. With n = 0 it succeeds without calling the driver.
bool CdExtensions::read(Unit& u, uint32_t lba, uint32_t n, uint8_t* out) {
    cpu::BusMemory mem(m_.bus());
    while (n > 0) {
        const uint32_t k = std::min(n, cdex::MAX_SECTORS);
        const std::vector<uint8_t> body = {0,  // HSG
                                           0,
                                           0,
                                           uint8_t(buffer_seg()),
                                           uint8_t(buffer_seg() >> 8),
                                           uint8_t(k),
                                           uint8_t(k >> 8),
                                           uint8_t(lba),
                                           uint8_t(lba >> 8),
                                           uint8_t(lba >> 16),
                                           uint8_t(lba >> 24),
                                           0,  // cooked
                                           0,
                                           0};
        if (send(u, RQ_READ_LONG, body) & request::status_error) return false;
        // The driver fills the same guest buffer for each request, so its sectors are copied out
        // before the next one is sent.
        mem.read(cpu::linear(buffer_seg(), 0), out, size_t(k) * Iso9660::sector_size);
        out += size_t(k) * Iso9660::sector_size;
        lba += k;
        n -= k;
    }
    return true;
}

// Looks for the sector among the unit's buffers and, on a miss, replaces the one used longest ago.
// The unit needs at least one buffer, as the search starts from the first.
bool CdExtensions::read_cached(Unit& u, uint32_t lba, uint8_t* out) {
    Unit::Buffer* victim = &u.buffers.front();
    for (Unit::Buffer& b : u.buffers) {
        if (b.used != 0 && b.lba == lba) {
            b.used = ++u.clock;
            std::memcpy(out, b.data.data(), Iso9660::sector_size);
            return true;
        }
        if (b.used < victim->used) victim = &b;
    }
    // The read goes to the caller's memory first; if it fails, the victim still holds its old
    // sector intact.
    if (!read(u, lba, 1, out)) return false;
    victim->lba = lba;
    victim->used = ++u.clock;
    victim->data.assign(out, out + Iso9660::sector_size);
    return true;
}

// Makes sure the directory data belongs to the disc now in the drive: ask the driver, forget on a
// change, mount if nothing is mounted. On false, *err holds the reason.
bool CdExtensions::ready(Unit& u, DosError* err) {
    // The driver's media-changed answer decides whether what is known holds.
    std::vector<uint8_t> block = {IOCTL_MEDIA_CHANGED, 0};
    cpu::BusMemory mem(m_.bus());
    mem.write(cpu::linear(request_seg(), IOCTL_BLOCK_OFF), block.data(), block.size());
    const std::vector<uint8_t> body = {0,
                                       uint8_t(IOCTL_BLOCK_OFF),
                                       uint8_t(IOCTL_BLOCK_OFF >> 8),
                                       uint8_t(request_seg()),
                                       uint8_t(request_seg() >> 8),
                                       uint8_t(block.size()),
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0};
    const uint16_t st = send(u, RQ_IOCTL_INPUT, body);
    const uint8_t answer = mem.read8(cpu::linear(request_seg(), IOCTL_BLOCK_OFF + 1));
    // A failed request counts as a change. The buffers go together with the directory data,
    // because a mount that found old sectors in them would describe the previous disc.
    if ((st & request::status_error) || answer != MEDIA_UNCHANGED) {
        u.iso->forget();
        for (auto& b : u.buffers) b.used = 0;
    }
    if (u.iso->mounted()) return true;
    // Separates the two ways a mount can fail: sectors that cannot be read end as not_ready, any
    // other failure as access_denied.
    bool unreadable = false;
    if (u.iso->mount(&unreadable)) return true;
    // A change seen by the read itself: once more with the new disc.
    if (unreadable && u.last_error == ERR_INVALID_DISK_CHANGE) {
        // The first mount may have put sectors in the buffers before the change was noticed, so
        // they are emptied again.
        for (auto& b : u.buffers) b.used = 0;
        if (u.iso->mount(&unreadable)) return true;
    }
    *err = unreadable ? DosError::not_ready : DosError::access_denied;
    return false;
}

// Follows the driver chain from the NUL device, whose header is the fixed start. Each header
// begins with the offset and then the segment of the next one.
std::vector<CdExtensions::Device> CdExtensions::chain() {
    std::vector<Device> out;
    cpu::BusMemory mem(m_.bus());
    uint16_t seg = dos_data::segment, off = dos_data::nul_device;
    // A chain that loops back on itself ends after as many drivers as fit.
    for (int guard = 0; guard < 1024; ++guard) {
        const uint32_t at = cpu::linear(seg, off);
        Device d;
        d.seg = seg;
        d.off = off;
        d.attributes = mem.read16(at + devhdr::attribute);
        d.strategy = mem.read16(at + devhdr::strategy);
        d.interrupt = mem.read16(at + devhdr::interrupt);
        for (int i = 0; i < devhdr::name_length; ++i)
            d.name += char(mem.read8(at + devhdr::name + uint32_t(i)));
        d.name = trimmed(d.name);
        // Block drivers are left out: their name field does not hold a device name that /D: could
        // match.
        if (d.attributes & devhdr::attr_character) out.push_back(d);
        const uint16_t next_off = mem.read16(at), next_seg = mem.read16(at + 2);
        // An offset of FFFFh marks the last header, which has been collected by now.
        if (next_off == 0xFFFF) break;
        seg = next_seg;
        off = next_off;
    }
    return out;
}

// d counts from 0 for A:. Null means the letter is not one of these CD drives, and callers have to
// test for it.
CdExtensions::Unit* CdExtensions::unit_of(int d) {
    for (auto& u : units_)
        if (u->letter == d) return u.get();
    return nullptr;
}

// ---- MSCDEX's command line ----

bool CdExtensions::answers_as_cd(const Device& dev) {
    // Both bits must be set; testing for either one would let through block drivers, or character
    // drivers without IOCTL support.
    if ((dev.attributes & (devhdr::attr_character | ATTR_IOCTL)) !=
        (devhdr::attr_character | ATTR_IOCTL))
        return false;
    // IOCTL INPUT 0 gives the header's own address back.
    Unit probe;
    // A throwaway unit with just what send needs: the driver's addresses and subunit 0. It has no
    // iso or buffers, so it must not reach the read functions that use them.
    probe.dev = dev;
    cpu::BusMemory mem(m_.bus());
    // The address bytes start as zero, so a driver that reports success but leaves the block alone
    // does not match its header's address.
    const uint8_t block[5] = {IOCTL_HEADER, 0, 0, 0, 0};
    mem.write(cpu::linear(request_seg(), IOCTL_BLOCK_OFF), block, sizeof block);
    const std::vector<uint8_t> body = {0,
                                       uint8_t(IOCTL_BLOCK_OFF),
                                       uint8_t(IOCTL_BLOCK_OFF >> 8),
                                       uint8_t(request_seg()),
                                       uint8_t(request_seg() >> 8),
                                       5,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0};
    const uint16_t st = send(probe, RQ_IOCTL_INPUT, body);
    const uint32_t a = cpu::linear(request_seg(), IOCTL_BLOCK_OFF + 1);
    // Done must be set and error clear, and the returned offset and segment must both be the
    // header's own.
    return (st & (request::status_error | request::status_done)) == request::status_done &&
           mem.read16(a) == dev.off && mem.read16(a + 2) == dev.seg;
}

// Returns 0 when at least one drive was attached and 1 otherwise, with the messages appended to
// *out. The whole command line is checked before any state changes, so a bad switch leaves
// everything as it was.
int CdExtensions::install(const std::string& tail, std::string* out) {
    auto say = [out](const std::string& line) { *out += line + "\n"; };
    say("MSCDEX stand-in of the demo PC: the CD-ROM extensions of vxpc's DOS, version 2.23");
    std::vector<std::string> names;
    int first_letter = -1;
    bool verbose = false;
    size_t buffers = buffers_;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        if (i >= tail.size()) break;
        size_t end = tail.find_first_of(" \t", i);
        if (end == std::string::npos) end = tail.size();
        std::string w = dospath::upper(tail.substr(i, end - i));
        i = end;
        // "/D:A/M:8" is two switches, as MSCDEX reads them.
        for (size_t p = 0; p < w.size();) {
            // The search starts behind the switch's own slash. In "/D:A/M:8" it finds position 4,
            // giving "/D:A", and the next round takes "/M:8".
            size_t next = w.find('/', p + 1);
            if (next == std::string::npos) next = w.size();
            const std::string s = w.substr(p, next - p);
            p = next;
            // A switch with nothing after its colon, such as "/D:", gets an empty value, fails the
            // tests below and is reported as invalid.
            const std::string value = s.size() > 3 && s[2] == ':' ? s.substr(3) : "";
            if (s.starts_with("/D:") && !value.empty() && value.size() <= 8) {
                // /D: may be repeated; each name is looked up later in the order given.
                names.push_back(value);
            } else if (s.starts_with("/L:") && value.size() == 1 && value[0] >= 'A' &&
                       value[0] <= 'Z') {
                first_letter = value[0] - 'A';
            } else if (s.starts_with("/M:") && !value.empty() && value.size() <= 3 &&
                       value.find_first_not_of("0123456789") == std::string::npos &&
                       std::stoi(value) >= 1) {
                // The tests before this keep std::stoi from throwing: digits only and at most
                // three of them. /M:200 becomes 64, while /M:0 is an invalid switch.
                buffers = std::min<size_t>(MAX_BUFFERS, size_t(std::stoi(value)));
            } else if (s == "/E" || s == "/S" || s == "/K") {
                // Expanded memory, sharing under Windows, Kanji: nothing to do here.
            } else if (s == "/V") {
                verbose = true;
            } else {
                say("Invalid switch - " + s +
                    " (MSCDEX takes /D:name /L:letter /M:buffers /E /V "
                    "/S /K)");
                return 1;
            }
        }
    }
    if (!units_.empty()) {
        say("CD-ROM extensions already installed");
        return 1;
    }
    if (names.empty()) {
        say("No CD-ROM driver named: give its device name, as in MSCDEX /D:MSCD001");
        return 1;
    }
    buffers_ = buffers;
    // The memory of requests and sectors stays DOS's for as long as the PC runs.
    if (block_ == 0) block_ = m_.kernel().allocate_driver(cdex::BLOCK_PARAGRAPHS);
    if (block_ == 0) {
        say("Not enough memory for the CD-ROM extensions (" +
            std::to_string(cdex::BLOCK_PARAGRAPHS * 16 / 1024) + " KB)");
        return 1;
    }
    Dos& dos = m_.dos();
    const std::vector<Device> devices = chain();
    // Letters from the one after the last drive in use (or /L:); every name
    // takes its place in turn, a name without its driver too.
    int letter = 0;
    // Takes the letter after the highest drive, not the first gap: with A:, C: and E: in use,
    // letter becomes 5, which is F:.
    for (int d = 0; d < Drives::kCount; ++d)
        if (dos.drive_exists(d)) letter = d + 1;
    if (letter < 3) letter = 3;  // D: at the earliest: A:, B: and C: are DOS's own
    // /L: replaces the computed letter even when it is lower; next_free then steps over letters
    // already taken.
    if (first_letter >= 0) letter = first_letter;
    auto next_free = [&](int from) {
        while (from < Drives::kCount && dos.drive_exists(from)) ++from;
        return from;
    };
    for (const std::string& name : names) {
        const Device* dev = nullptr;
        for (const Device& d : devices)
            if (d.name == name && !dev) dev = &d;  // the last one loaded is first
        letter = next_free(letter);
        if (!dev) {
            say("Device driver not found: '" + name + "'.");
            // The skipped name uses up its letter: if D: is free and the first of two drivers is
            // missing, the second one gets E:.
            ++letter;
            continue;
        }
        if (!answers_as_cd(*dev)) {
            say("Driver " + name + " does not answer as a CD-ROM driver.");
            ++letter;
            continue;
        }
        cpu::BusMemory mem(m_.bus());
        const uint32_t header = cpu::linear(dev->seg, dev->off);
        // A unit count of 0 in the header is taken as one drive.
        const uint8_t count = std::max<uint8_t>(1, mem.read8(header + HDR_UNITS));
        for (uint8_t sub = 0; sub < count; ++sub) {
            letter = next_free(letter);
            if (letter >= Drives::kCount) {
                say("No drive letter left for " + name + " unit " + std::to_string(sub) + ".");
                break;
            }
            auto u = std::make_unique<Unit>();
            u->letter = letter;
            u->dev = *dev;
            u->subunit = sub;
            // u is moved into units_ further down, which leaves u empty, so the reader captures
            // the address of the Unit itself.
            Unit* raw = u.get();
            u->iso = std::make_unique<Iso9660>([this, raw](uint32_t lba, uint32_t n, uint8_t* o) {
                // Single sectors go through the buffers; longer reads bypass them, so a large
                // transfer does not push out what they hold.
                return n == 1 ? read_cached(*raw, lba, o) : read(*raw, lba, n, o);
            });
            u->buffers.resize(buffers_);
            // The header counts letters from 1 while Unit counts from 0, so D: is 3 in the unit
            // and 4 here. The driver has one such field, and it gets the letter of its first unit.
            if (sub == 0) mem.write8(header + HDR_LETTER, uint8_t(letter + 1));
            // The unit is listed before DOS learns of the drive, because the file calls find it
            // through units_.
            units_.push_back(std::move(u));
            dos.add_cd_drive(letter, this);
            char line[64];
            std::snprintf(line, sizeof line, "Drive %c: = Driver %s unit %u", 'A' + letter,
                          name.c_str(), unsigned(sub));
            say(line);
            ++letter;
        }
    }
    if (verbose && !units_.empty())
        say("Sector buffers: " + std::to_string(buffers_) + " of 2048 bytes");
    return units_.empty() ? 1 : 0;
}

// ---- int 2Fh, AX=15xxh ----

bool CdExtensions::multiplex(cpu::Regs& r, cpu::Memory& mem) {
    // False leaves the call to others on the multiplex interrupt. From here on the answer is true,
    // even for a failed or unknown function, with the error set in the registers.
    if (r.ah() != 0x15) return false;
    // Looked up on demand, since CX holds a drive number in some of the functions and not in
    // others.
    auto drive = [&]() -> Unit* { return unit_of(r.cx()); };
    const uint32_t es_bx = cpu::linear(r.es, r.bx());
    auto bad_drive = [&] { r.fail(MULTIPLEX_ERR_INVALID_DRIVE); };
    switch (r.al()) {
        case 0x00:  // installation check: how many drives, the first letter
            // Without drives BX is 0, which a program reads as no CD-ROM extensions present.
            r.set_bx(uint16_t(units_.size()));
            r.set_cx(units_.empty() ? 0 : uint16_t(units_.front()->letter));
            return true;
        case 0x01:  // the drive device list: subunit and header address per drive
            // Each entry takes five bytes: subunit, then offset and segment of the header. The
            // second drive's entry starts at ES:BX + 5.
            for (size_t i = 0; i < units_.size(); ++i) {
                mem.write8(uint32_t(es_bx + 5 * i), units_[i]->subunit);
                mem.write16(uint32_t(es_bx + 5 * i + 1), units_[i]->dev.off);
                mem.write16(uint32_t(es_bx + 5 * i + 3), units_[i]->dev.seg);
            }
            return true;
        case 0x02:  // the copyright, abstract and bibliographic file names
        case 0x03:
        case 0x04: {
            Unit* u = drive();
            DosError e = DosError::none;
            // A drive that is not ready is reported the same way as one that is not a CD drive.
            if (!u || !ready(*u, &e)) return bad_drive(), true;
            const std::string& s = r.al() == 0x02   ? u->iso->copyright_file()
                                   : r.al() == 0x03 ? u->iso->abstract_file()
                                                    : u->iso->bibliographic_file();
            // One byte more than the length, so the terminating zero goes along.
            mem.write(es_bx, s.c_str(), s.size() + 1);
            r.ok();
            return true;
        }
        case 0x05: {  // a volume descriptor: DX from 0 at sector 16
            Unit* u = drive();
            if (!u) return bad_drive(), true;
            std::vector<uint8_t> s(Iso9660::sector_size);
            // Read straight from the driver, without ready or the buffers, so it needs no mounted
            // file system. DX = 0 gives sector 16, the first descriptor.
            if (!read(*u, 16u + r.dx(), 1, s.data())) {
                // DOS error 15h is "drive not ready"; other failures become 1Fh, "general
                // failure".
                r.fail(u->last_error == ERR_NOT_READY ? 0x15 : 0x1F);
                return true;
            }
            mem.write(es_bx, s.data(), s.size());
            // The descriptor's type byte decides AX: 1 for the primary descriptor, FFh for the one
            // that ends the list, 0 for the rest.
            r.set_ax(s[0] == 1 ? 1 : s[0] == 255 ? 0xFF : 0);
            r.ok();
            return true;
        }
        case 0x08: {  // absolute read: SI:DI the sector, DX sectors, to ES:BX
            Unit* u = drive();
            if (!u) return bad_drive(), true;
            std::vector<uint8_t> s(size_t(r.dx()) * Iso9660::sector_size);
            // SI is the high half: SI = 0001h and DI = 0002h name sector 10002h. Guest memory is
            // written after all the sectors have arrived, so a failed read leaves ES:BX alone.
            if (!read(*u, uint32_t(r.si()) << 16 | r.di(), r.dx(), s.data())) {
                r.fail(u->last_error == ERR_NOT_READY ? 0x15 : 0x1F);
                return true;
            }
            mem.write(es_bx, s.data(), s.size());
            r.ok();
            return true;
        }
        case 0x0B:  // drive check
            // BX gets the signature for any drive number, showing that the extensions are there;
            // AX alone tells whether the drive is a CD.
            r.set_ax(drive() ? 0xFFFF : 0);
            r.set_bx(0xADAD);
            return true;
        case 0x0C:  // version
            r.set_bx(cdex::VERSION);
            return true;
        case 0x0D:  // the drive letters
            for (size_t i = 0; i < units_.size(); ++i)
                mem.write8(uint32_t(es_bx + i), uint8_t(units_[i]->letter));
            return true;
        case 0x10: {  // a request of the program's own to the drive's driver
            Unit* u = drive();
            if (!u) return bad_drive(), true;
            // The program's request is used in place, with just its unit byte replaced. The
            // driver's status stays in that request for the program to check; the success set
            // below says no more than that the driver was called.
            mem.write8(es_bx + request::unit, u->subunit);
            m_.kernel().call_device(u->dev.seg, u->dev.strategy, u->dev.interrupt, r.es, r.bx());
            ++requests_;
            r.ok();
            return true;
        }
        case 0xFF: {
            // Without the key in BX this is an unknown function and ends at the error below the
            // switch.
            if (r.bx() != cdex::INSTALL_KEY) break;
            std::string tail;
            // The command tail ends at a zero or a carriage return, and after 256 characters if
            // neither comes.
            for (uint32_t a = cpu::linear(r.ds, r.si()); tail.size() < 256; ++a) {
                const uint8_t c = mem.read8(a);
                if (c == 0 || c == '\r') break;
                tail += char(c);
            }
            std::string text;
            const int status = install(tail, &text);
            std::string dos_text;
            for (char c : text) {
                if (c == '\n') dos_text += '\r';
                dos_text += c;
            }
            // CX is the size of the caller's buffer with the terminating zero included: CX = 80
            // leaves room for 79 characters.
            dos_text.resize(std::min<size_t>(dos_text.size(), r.cx() ? r.cx() - 1u : 0u));
            mem.write(cpu::linear(r.es, r.di()), dos_text.c_str(), dos_text.size() + 1);
            r.set_ax(uint16_t(status));
            r.set_bx(cdex::INSTALL_ANSWER);
            r.ok();
            return true;
        }
        default:
            break;
    }
    r.fail(MULTIPLEX_ERR_INVALID_FUNCTION);
    return true;
}

// ---- the files ----

std::optional<Resolved> CdExtensions::resolve(int d, std::vector<std::string> parts,
                                              bool must_exist, DosError* err) {
    Unit* u = unit_of(d);
    if (!u || !ready(*u, err)) return std::nullopt;
    Resolved r;
    r.drive = d;
    r.cd = true;
    bool found = false, parent_missing = false;
    auto e = u->iso->find(parts, &found, &parent_missing);
    // An empty result means the disc could not be read; a name that is not there comes back with
    // found false instead.
    if (!e) {
        *err = DosError::not_ready;
        return std::nullopt;
    }
    r.parts = std::move(parts);
    if (!found) {
        // A missing last name is acceptable when must_exist is false, and the result then has
        // exists unset. A missing parent directory is an error either way.
        if (parent_missing || must_exist) {
            *err = parent_missing ? DosError::path_not_found : DosError::file_not_found;
            return std::nullopt;
        }
        return r;
    }
    r.exists = true;
    r.directory = e->directory;
    return r;
}

std::optional<std::vector<DirEntry>> CdExtensions::list(int d, const std::vector<std::string>& dir,
                                                        const std::string& pat11, int attrib,
                                                        DosError* err) {
    Unit* u = unit_of(d);
    if (!u || !ready(*u, err)) return std::nullopt;
    std::vector<DirEntry> out;
    // A search for the label alone is answered from the volume's label. Below the root, or on a
    // disc without a label, the list is empty and not an error.
    if (attrib == dos::FA_LABEL) {
        if (dir.empty() && !u->iso->label().empty()) {
            DirEntry label;
            label.name = u->iso->label().substr(0, 11);  // as long as a DOS label
            label.attrib = dos::FA_LABEL;
            out.push_back(label);
        }
        return out;
    }
    bool found = false, parent_missing = false;
    auto at = u->iso->find(dir, &found, &parent_missing);
    // A path that names a file is treated like a missing directory.
    if (!at || !found || !at->directory) {
        *err = at ? DosError::path_not_found : DosError::not_ready;
        return std::nullopt;
    }
    auto entries = u->iso->list(*at);
    if (!entries) {
        *err = DosError::not_ready;
        return std::nullopt;
    }
    constexpr int special = dos::FA_HIDDEN | dos::FA_SYSTEM | dos::FA_DIREC;
    for (const Iso9660::Entry& e : *entries) {
        if (dir.empty() && (e.name == "." || e.name == "..")) continue;  // the root has neither
        // Names that DOS could not show are dropped; "." and ".." are let through ahead of that
        // test.
        if (e.name != "." && e.name != ".." && !dospath::visible(e.name)) continue;
        DirEntry de = dir_entry(e);
        // Hidden, system and directory entries appear when attrib asks for them. With attrib 0 a
        // directory leaves 10h here and is skipped, with attrib 10h it leaves 0; read-only is not
        // in the mask, so it does not hide a file.
        if ((de.attrib & special & ~attrib) != 0) continue;
        if (!dospath::matches_name(pat11, de.name)) continue;
        out.push_back(std::move(de));
    }
    return out;
}

// Returns a host file descriptor that the caller owns, or -1 with *err set. The whole file is
// copied up front, so later reads do not depend on the disc.
int CdExtensions::open(int d, const std::vector<std::string>& parts, uint64_t* size,
                       DosError* err) {
    Unit* u = unit_of(d);
    if (!u || !ready(*u, err)) return -1;
    bool found = false, parent_missing = false;
    auto e = u->iso->find(parts, &found, &parent_missing);
    if (!e || !found || e->directory) {
        *err = !e ? DosError::not_ready : DosError::file_not_found;
        return -1;
    }
    // The file's bytes as the driver reads them, in a host file of its own
    // that the stream then reads as any other file.
    const int fd = ::memfd_create("cd-file", MFD_CLOEXEC);
    if (fd < 0) {
        *err = DosError::access_denied;
        return -1;
    }
    std::vector<uint8_t> chunk(size_t(cdex::MAX_SECTORS) * Iso9660::sector_size);
    uint64_t left = e->size;
    uint32_t lba = e->extent;
    while (left > 0) {
        // Rounds up to whole sectors: 5000 bytes left need 3, if MAX_SECTORS allows that many. The
        // write below then takes 5000 of the 6144 bytes, leaving out the padding of the last
        // sector.
        const uint32_t want = uint32_t(std::min<uint64_t>(
            cdex::MAX_SECTORS, (left + Iso9660::sector_size - 1) / Iso9660::sector_size));
        if (!read(*u, lba, want, chunk.data())) {
            ::close(fd);
            *err = DosError::not_ready;
            return -1;
        }
        const size_t n = size_t(std::min<uint64_t>(left, uint64_t(want) * Iso9660::sector_size));
        // A short write is a failure too. Each error exit in this loop closes fd first, as the
        // caller gets -1 and could not.
        if (::write(fd, chunk.data(), n) != ssize_t(n)) {
            ::close(fd);
            *err = DosError::access_denied;
            return -1;
        }
        left -= n;
        // The file is read as one unbroken run of sectors from its extent.
        lba += want;
    }
    ::lseek(fd, 0, SEEK_SET);
    *size = e->size;
    // The writes left the position at the end, so it was set back to 0 for the first read to start
    // at the file's beginning.
    return fd;
}

uint64_t CdExtensions::total_bytes(int d) {
    Unit* u = unit_of(d);
    DosError e = DosError::none;
    if (!u || !ready(*u, &e)) return 0;
    // Widened before multiplying, since 2097152 sectors of 2048 bytes already exceed 32 bits.
    return uint64_t(u->iso->volume_sectors()) * Iso9660::sector_size;
}

}  // namespace pc
