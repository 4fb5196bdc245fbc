// The enabler as a real-mode DOS program: the platform over the DOS and BIOS
// services, and the common start-up that both modes reach from the program
// entry at 05AFh (frame.S).
#include "dosrt/dos.h"
#include "enabler/vxpoint.h"

extern "C" {
extern signed char Driver_Flag;
[[noreturn]] void vx_frame_return(uint16_t result);
void vx_divide_error();
}

namespace {

using namespace dosrt;

class DosPlatform final : public vxpoint::Platform {
  public:
    uint8_t inp(uint16_t port) override { return inb(port); }
    void outp(uint16_t port, uint8_t value) override { outb(port, value); }
    uint8_t peekb(uint16_t seg, uint16_t off) override { return dosrt::peekb(seg, off); }
    void pokeb(uint16_t seg, uint16_t off, uint8_t value) override {
        dosrt::pokeb(seg, off, value);
    }
    void vprint(const char* fmt, va_list ap) override { dosrt::vprintf(fmt, ap); }
    int getch() override { return getkey(); }
    void delay(unsigned ms) override { delay_ms(ms); }
    bool open_settings(const char* name) override { return file_.open(name); }
    char* read_line(char* buf, int n) override { return file_.read_line(buf, n); }
    void close_settings() override { file_.close(); }
    void lines_43_50() override { dosrt::lines_43_50(); }

    TextFile file_;
};

// Vectors 0, 4, 5 and 6 as the start-up found them.
constexpr uint8_t SAVED[] = {0, 4, 5, 6};
uint32_t saved_vectors[sizeof SAVED];
bool vectors_saved;

void restore_vectors() {
    if (!vectors_saved) return;
    for (unsigned i = 0; i < sizeof SAVED; ++i) set_vector(SAVED[i], saved_vectors[i]);
    vectors_saved = false;
}

DosPlatform* platform;

[[noreturn]] void finish(uint16_t result) {
    if (platform != nullptr) platform->close_settings();
    restore_vectors();
    if (Driver_Flag) vx_frame_return(result);
    exit(result & 0xFF);  // the low byte of R is the exit code
}

constexpr int MAX_ARGS = 64;
char arg_store[160];
char path[80];
char* arg_vec[MAX_ARGS + 1];

#ifdef VX_EARLIER_BUILD
const vxpoint::Build& BUILD = vxpoint::BUILD_VXPOINT2;
#else
const vxpoint::Build& BUILD = vxpoint::BUILD_VXPOINT;
#endif

}  // namespace

extern "C" [[noreturn]] void vxpoint_start() {
    for (unsigned i = 0; i < sizeof SAVED; ++i) saved_vectors[i] = get_vector(SAVED[i]);
    vectors_saved = true;
    set_vector(0, uint32_t(data_segment()) << 16 | uint16_t(uintptr_t(&vx_divide_error)));
    // While DOS initialises a driver no handles are open: function 02h then.
    char_output = Driver_Flag != 0;
    run_constructors();
    // In driver mode the environment segment reads 0: no path.
    program_path(dosrt_psp, path, sizeof path);
    arg_vec[0] = path;
    const int argc = split_tail(dosrt_psp, arg_store, arg_vec, MAX_ARGS);
    DosPlatform io;
    platform = &io;
    finish(vxpoint::vxpoint(io, BUILD, argc, arg_vec, Driver_Flag));
}

extern "C" [[noreturn]] void vxpoint_divide_error() {
    static const char text[] = "Divide error\r\n";
    write(2, text, sizeof text - 1);
    platform = nullptr;
    finish(Driver_Flag ? vxpoint::RESULT_FAILED : 3);
}
