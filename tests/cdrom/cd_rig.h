// A virtual PC with the card's CD-ROM drive and VXCDROM.SYS on C:, the card
// set up as the enabler sets it (I/O at 170h-177h and 376h-377h, IRQ 11), and
// device requests sent to the loaded driver as DOS or the CD-ROM extensions
// send them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine/machine.h"

namespace cdtest {

namespace fs = std::filesystem;

class CdRig {
  public:
    // Where the rig keeps its request header and buffers (free low memory).
    static constexpr uint16_t request_seg = 0x1000;
    static constexpr uint16_t buffer_seg = 0x1010;

    CdRig();
    ~CdRig();

    const fs::path& dir() const { return dir_; }
    fs::path c() const { return dir_ / "C"; }
    // A machine with these discs (absolute paths) and extra machine-file text.
    void build(const std::vector<fs::path>& discs, const std::string& extra = "");
    pc::Machine& m() { return *m_; }
    // The socket registers the enabler writes, and the card's configuration.
    void enable_card();
    void pull_card();  // power off: the card stops answering

    // Loads a driver from a DEVICE= text; what it printed goes to `out`.
    bool load(const std::string& line);
    const std::string& out() const { return out_; }
    uint32_t resident_bytes() const { return resident_; }
    uint16_t segment() const { return seg_; }

    // One request: `body` after the 13-byte header; returns the status word.
    uint16_t request(uint8_t command, const std::vector<uint8_t>& body = {}, uint8_t unit = 0);
    // READ LONG into buf_seg:buf_off; `mode` 0 HSG, 1 Red Book.
    uint16_t read_long(uint32_t start, uint16_t count, uint16_t buf_seg, uint16_t buf_off,
                       uint8_t mode = 0, uint8_t read_mode = 0);
    // IOCTL INPUT/OUTPUT with a control block; the block as the driver left it.
    uint16_t ioctl(bool input, std::vector<uint8_t>* block);

    uint8_t peek(uint16_t seg, uint16_t off);
    void poke(uint16_t seg, uint16_t off, uint8_t v);
    std::vector<uint8_t> bytes(uint16_t seg, uint16_t off, size_t n);

    // Runs a DOS command line (the interpreter's own commands or a program)
    // on the rig's machine; what it printed.
    std::string run(const std::string& command_line);
    // An ISO 9660 image of folder `tree` made by genisoimage (false when the
    // tool is missing); `extra` are more of its options.
    static bool make_iso(const fs::path& tree, const fs::path& iso, const std::string& label,
                         const std::string& extra = "");
    static void write(const fs::path& p, const std::string& bytes);

    // A disc image of `sectors` sectors whose bytes tell their sector.
    static void pattern_image(const fs::path& p, uint32_t sectors, int disc);
    static uint8_t pattern(uint32_t lba, uint32_t i, int disc) {
        return uint8_t(lba * 7 + i + disc * 101 + (i >> 8));
    }
    static std::vector<uint8_t> file_bytes(const fs::path& p);

  private:
    fs::path dir_;
    std::unique_ptr<pc::Machine> m_;
    std::string out_;
    uint32_t resident_ = 0;
    uint16_t seg_ = 0, strategy_ = 0, interrupt_ = 0;
};

}  // namespace cdtest
