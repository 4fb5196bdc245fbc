// The card enabler's option words and settings file. The input's first line is
// the command line (its first word taken as the program's path), the rest is
// the settings file. Both are read on a bare platform (no controller, the file
// served from memory), and then VXPOINT runs on a PC with the demo card, the
// options as its command tail and the settings file in C:\VX\VXPOINT.INI.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "enabler/options.h"
#include "enabler/run.h"
#include "enabler/settings.h"
#include "enabler/vxpoint.h"
#include "pc/machine/machine.h"
#include "sandbox.h"

namespace {

// Nothing answers on the ports; the settings file is the text given, read as
// a text-mode stream reads it.
class BarePlatform : public vxpoint::Platform {
  public:
    explicit BarePlatform(std::string file, bool exists)
        : file_(std::move(file)), exists_(exists) {}
    uint8_t inp(uint16_t) override { return 0xFF; }
    void outp(uint16_t, uint8_t) override {}
    uint8_t peekb(uint16_t, uint16_t) override { return 0xFF; }
    void pokeb(uint16_t, uint16_t, uint8_t) override {}
    void vprint(const char* fmt, va_list ap) override {
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        out += buf;
    }
    int getch() override { return '\r'; }
    void delay(unsigned) override {}
    bool open_settings(const char* name) override {
        if (std::strlen(name) >= vxpoint::TEXT_LEN) fuzz::fault("a settings name past its buffer");
        if (open_) fuzz::fault("the settings file was opened twice");
        open_ = exists_;
        at_ = 0;
        return open_;
    }
    char* read_line(char* buf, int n) override {
        if (!open_) fuzz::fault("a settings line read from a closed file");
        if (n > vxpoint::TEXT_LEN) fuzz::fault("a settings read larger than its buffer");
        int i = 0;
        while (i < n - 1 && at_ < file_.size()) {
            char c = file_[at_];
            if (c == 0x1A) {
                at_ = file_.size();
                break;
            }
            ++at_;
            if (c == '\r' && at_ < file_.size() && file_[at_] == '\n') continue;
            buf[i++] = c;
            if (c == '\n') break;
        }
        if (i == 0) return nullptr;
        buf[i] = '\0';
        return buf;
    }
    void close_settings() override { open_ = false; }
    void lines_43_50() override {}

    std::string out;

  private:
    std::string file_;
    bool exists_;
    bool open_ = false;
    size_t at_ = 0;
};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t\r", at);
        if (end == std::string::npos) end = line.size();
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

void check_run(const vxpoint::Run& r) {
    if (std::memchr(r.fname, 0, sizeof r.fname) == nullptr) fuzz::fault("fname is not ended");
    for (int reg = 0; reg < vxpoint::SOCKET_REGS; ++reg)
        if (r.allregs[2 * reg + 1] > 1) fuzz::fault("a set flag other than 0 or 1");
    if (!((r.socket == 'S' && r.soff == 0) || (r.socket == 'A' && r.soff == 0) ||
          (r.socket == 'B' && r.soff == 0x40)))
        fuzz::fault("socket and offset disagree");
}

// Reads the options and the file as the enabler's run does, in both modes.
void read_bare(std::vector<std::string> argv_words, const std::string& file, bool exists) {
    std::vector<char*> argv;
    for (auto& w : argv_words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = int(argv.size()) - 1;
    for (signed char driver : {0, 1}) {
        BarePlatform io(file, exists);
        vxpoint::Run r(io, vxpoint::BUILD_VXPOINT);
        r.Driver_Flag = driver;
        vxpoint::default_fname(r, argc > 0 ? argv[0] : nullptr);
        vxpoint::read_options(r, argc, argv.data());
        if (r.end == 0) vxpoint::read_settings(r);
        check_run(r);
    }
    BarePlatform io(file, exists);
    vxpoint::vxpoint(io, vxpoint::BUILD_VXPOINT2, argc, argv.data(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text_of(data, size);
    const size_t nl = text.find('\n');
    const std::string command = text.substr(0, nl);
    const std::string file = nl == std::string::npos ? "" : text.substr(nl + 1);
    // Without a second part the file is missing, and the warning path runs.
    const bool exists = nl != std::string::npos;
    read_bare(words(command), file, exists);

    // The first word stood for the program's path; the tail keeps what DOS
    // would pass: no NUL, no line end.
    const std::vector<std::string> w = words(command);
    std::string tail;
    for (size_t i = 1; i < w.size(); ++i)
        if (w[i].find('\0') == std::string::npos) tail += " " + w[i];
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    box.reset();
    box.put_images('C', "VX");
    if (exists) box.put('C', "VX\\VXPOINT.INI", file);
    {
        pc::Machine m(box.ini(fuzz::kDemoHardware));
        fuzz::run(m, "C:\\VX\\VXPOINT.EXE" + tail, "Enter", "C:\\VX");
    }
    box.check_confined();
    return 0;
}
