// The CD-ROM extensions of vxpc's DOS, as DOSBox's DOS has them built in:
// MSCDEX's command line (the demo C:'s MSCDEX.EXE hands it over), drive
// letters for the CD-ROM drivers in the device chain, int 2Fh AX=15xxh, and
// the CD's files for DOS. Every sector comes through the driver's READ LONG
// on the CPU, with a small cache of sectors like MSCDEX's /M: buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/cpu/regs.h"
#include "pc/dos/cdfiles.h"
#include "pc/dos/iso9660.h"
#include "pc/dos/kernel.h"

namespace pc {

class Machine;

namespace cdex {
// Where requests and sectors meet the driver: a block of DOS's own memory
// that the installation takes from the arena (as MSCDEX stays resident with
// its buffers): the request and a control block, then the transfer buffer.
constexpr uint16_t REQUEST_PARAGRAPHS = 0x10;
constexpr uint16_t IOCTL_BLOCK_OFF = 0x0080;
constexpr uint32_t MAX_SECTORS = 16;  // one request: 32 KB
constexpr uint16_t BLOCK_PARAGRAPHS = uint16_t(REQUEST_PARAGRAPHS + MAX_SECTORS * 2048 / 16);
constexpr uint16_t VERSION = 0x0217;  // 2.23
// The private call of the demo C:'s MSCDEX.EXE: AX=15FFh, BX='VX', DS:SI its
// command tail, ES:DI and CX a buffer for what it is to print. BX comes back
// as 'XV', AX as its exit status.
constexpr uint16_t INSTALL_AX = 0x15FF, INSTALL_KEY = 0x5658, INSTALL_ANSWER = 0x5856;
}  // namespace cdex

class CdExtensions : public CdFiles {
  public:
    explicit CdExtensions(Machine& m);
    ~CdExtensions() override;

    // MSCDEX's switches: what it prints, and its exit status (0 when a
    // letter was given).
    int install(const std::string& tail, std::string* out);
    // int 2Fh with AH=15h; false for another function group.
    bool multiplex(cpu::Regs& r, cpu::Memory& mem);

    // CdFiles.
    std::optional<Resolved> resolve(int d, std::vector<std::string> parts, bool must_exist,
                                    DosError* err) override;
    std::optional<std::vector<DirEntry>> list(int d, const std::vector<std::string>& dir,
                                              const std::string& pat11, int attrib,
                                              DosError* err) override;
    int open(int d, const std::vector<std::string>& parts, uint64_t* size, DosError* err) override;
    uint64_t total_bytes(int d) override;

    // Requests sent to drivers and sectors read through them (tests, bench).
    uint64_t requests() const { return requests_; }

  private:
    // A character device in DOS's chain.
    struct Device {
        std::string name;  // the 8 characters of the header, blanks trimmed
        uint16_t seg = 0, off = 0, attributes = 0, strategy = 0, interrupt = 0;
    };
    std::vector<Device> chain();
    struct Unit;
    Unit* unit_of(int d);
    uint16_t send(Unit& u, uint8_t command, const std::vector<uint8_t>& body);
    bool read(Unit& u, uint32_t lba, uint32_t n, uint8_t* out);
    bool read_cached(Unit& u, uint32_t lba, uint8_t* out);
    // Looks whether the disc changed and reads its volume anew if so; false
    // (with the error) when there is no readable ISO 9660 disc.
    bool ready(Unit& u, DosError* err);
    bool answers_as_cd(const Device& dev);
    uint16_t request_seg() const { return block_; }
    uint16_t buffer_seg() const { return uint16_t(block_ + cdex::REQUEST_PARAGRAPHS); }

    Machine& m_;
    std::vector<std::unique_ptr<Unit>> units_;
    size_t buffers_ = 8;
    uint16_t block_ = 0;  // the memory block of requests and sectors
    uint64_t requests_ = 0;
};

}  // namespace pc
