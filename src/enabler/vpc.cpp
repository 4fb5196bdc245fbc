/*
 * Connects the enabler's logic to the virtual PC by forwarding each platform call to its port,
 * memory, DOS or console layer. Both entry points build a fresh platform object on the stack for
 * one run, so the settings file handle it owns cannot outlive that run.
 */
#include "enabler/vpc.h"

#include "enabler/frame.h"
#include "enabler/platform.h"
#include "enabler/vxpoint.h"
#include "pc/api.h"

namespace vxpoint {

namespace {

class VpcPlatform final : public Platform {
  public:
    VpcPlatform() = default;
    ~VpcPlatform() { close_settings(); }
    // A copy would hold the same file handle and close it a second time.
    VpcPlatform(const VpcPlatform&) = delete;
    VpcPlatform& operator=(const VpcPlatform&) = delete;

    uint8_t inp(uint16_t port) override { return hw::in(port); }
    void outp(uint16_t port, uint8_t value) override { hw::out(port, value); }
    uint8_t peekb(uint16_t seg, uint16_t off) override { return hw::peek(seg, off); }
    void pokeb(uint16_t seg, uint16_t off, uint8_t value) override { hw::poke(seg, off, value); }
    void vprint(const char* fmt, va_list ap) override { dos::vfprintf(dos::std_out(), fmt, ap); }
    int getch() override { return con::get_key(); }
    void delay(unsigned ms) override { con::delay(ms); }
    bool open_settings(const char* name) override {
        // There is one handle, so a file still open is closed before its handle is overwritten.
        close_settings();
        file_ = dos::fopen(name, "rt");
        return file_ != nullptr;
    }
    char* read_line(char* buf, int n) override {
        return file_ != nullptr ? dos::fgets(buf, n, file_) : nullptr;
    }
    void close_settings() override {
        if (file_ != nullptr) dos::fclose(file_);
        // Clearing the handle makes a repeated close do nothing and read_line report the end.
        file_ = nullptr;
    }
    void lines_43_50() override { con::set_lines(50); }  // the BIOS gives 43 on EGA

  private:
    dos::FILE* file_ = nullptr;
};

}  // namespace

int program_main(pc::Program& p, const Build& build) {
    VpcPlatform io;
    // The low byte is the exit code: 800Ch becomes 12, success stays 0.
    return vxpoint(io, build, p.argc(), p.argv(), 0) & 0xFF;
}

void driver_main(pc::Program&, uint16_t image_seg, const Build& build) {
    VpcPlatform io;
    driver_interrupt(io, build, image_seg);
}

std::vector<uint8_t> exe_bytes(const char* tag) { return exe_file(load_image(pc::tag_bytes(tag))); }

}  // namespace vxpoint
