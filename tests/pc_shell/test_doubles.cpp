// Programs and a driver that tests run on the virtual PC.
#include "test_doubles.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pc/api.h"
#include "pc/dos/program.h"
#include "shell_fixture.h"

namespace shell_test {

// Small programs and one driver are registered here under tags, and register_test_programs has to
// run before an image with such a tag is started. The programs answer through printed text, files
// they write and their exit status. The driver instead uses the single DriverSeen record held by
// this function: a test sets the answer first, the driver notes what it was given and copies the
// answer into the request, and the test reads the record afterwards. The record outlives a single
// test, so it must be reset between tests.
DriverSeen& driver_seen() {
    static DriverSeen seen;
    return seen;
}

namespace {

// Prints its name when it ends, so the order of destruction is visible.
struct Noisy {
    const char* name;
    ~Noisy() { dos::printf("~%s\n", name); }
};

void leave_here(int status) {
    Noisy inner{"inner"};
    dos::exit(status);
}

void leave_one_deeper(int status) {
    Noisy inner{"inner"};
    leave_here(status);
}

void leave_two_deeper(int status) {
    Noisy inner{"inner"};
    leave_one_deeper(status);
}

int args_main(pc::Program& p) {
    for (int i = 0; i < p.argc(); ++i) dos::printf("[%s]", p.argv()[i]);
    dos::printf("\n");
    return 0;
}

int status_main(pc::Program& p) {
    const int status = p.argc() > 1 ? std::atoi(p.argv()[1]) : 0;
    dos::printf("status %d\n", status);
    return status;
}

// The objects here and in the nested calls print when destroyed, which shows whether exit unwinds
// the frames it leaves. Without an argument the status is 7.
int exit_main(pc::Program& p) {
    Noisy first{"first"};
    Noisy second{"second"};
    leave_two_deeper(p.argc() > 1 ? std::atoi(p.argv()[1]) : 7);
    dos::printf("not reached\n");
    return 0;
}

int env_main(pc::Program& p) {
    const char* v = p.argc() > 1 ? dos::getenv(p.argv()[1]) : nullptr;
    dos::printf("%s=%s\n", p.argc() > 1 ? p.argv()[1] : "", v ? v : "(none)");
    return 0;
}

// Changes FOO in place, starts a child that prints it, then lets a child
// interpreter SET it, which must not reach back.
int parent_main(pc::Program&) {
    // The pointer leads into this program's own environment, so the write changes the variable
    // itself. The length check keeps the three bytes inside the value: "abc" becomes "xyz".
    char* foo = const_cast<char*>(dos::getenv("FOO"));
    if (foo != nullptr && std::strlen(foo) >= 3) std::memcpy(foo, "xyz", 3);
    dos::system("C:\\BIN\\ENV.EXE FOO");
    dos::system("SET FOO=child");
    dos::printf("parent FOO=%s\n", dos::getenv("FOO") ? dos::getenv("FOO") : "(none)");
    return 0;
}

int leave_open_main(pc::Program&) {
    dos::FILE* f = dos::fopen("C:\\LEFT.TXT", "w");
    dos::fputs("left open\n", f);
    return 0;  // no fclose: the loader closes what the program left open
}

int throw_main(pc::Program&) {
    dos::FILE* f = dos::fopen("C:\\THROWN.TXT", "w");
    dos::fputs("before\n", f);
    throw std::runtime_error("program failed");
}

int system_main(pc::Program& p) {
    // The tail begins with the blank after the command word, which is skipped. An empty tail has
    // nothing to skip and is passed as it is.
    const int status = dos::system(p.tail().c_str() + (p.tail().empty() ? 0 : 1));
    dos::printf("system gave %d\n", status);
    return 0;
}

// Reading stops at a NUL or after 2048 bytes, so a missing terminator cannot make it run on. The
// cast wraps the offset within the segment.
std::string far_text(uint16_t seg, uint16_t off) {
    std::string s;
    for (int i = 0; i < 2048; ++i) {
        const uint8_t c = hw::peek(seg, uint16_t(off + i));
        if (c == 0) break;
        s += char(c);
    }
    return s;
}

void test_driver(pc::Program& p, uint16_t seg) {
    DriverSeen& d = driver_seen();
    ++d.calls;
    d.image_seg = seg;
    d.path = p.path();
    // The words at 12h and 14h of the driver image hold the offset and segment of the request.
    // They are filled in before this function is entered.
    const uint16_t rq_off = hw::peekw(seg, 0x12), rq_seg = hw::peekw(seg, 0x14);
    d.length = hw::peek(rq_seg, rq_off);
    d.command = hw::peek(rq_seg, uint16_t(rq_off + 2));
    // These are the same two offsets, but now within the request, where they point to the text of
    // the DEVICE line.
    d.text = far_text(hw::peekw(rq_seg, uint16_t(rq_off + 0x14)),
                      hw::peekw(rq_seg, uint16_t(rq_off + 0x12)));
    dos::printf("test driver here\n");
    hw::pokew(rq_seg, uint16_t(rq_off + 3), d.status);
    // The break address is given as an offset with the image's own segment, so break_off counts
    // from the image start and 0 keeps no memory.
    hw::pokew(rq_seg, uint16_t(rq_off + 0x0E), d.break_off);
    hw::pokew(rq_seg, uint16_t(rq_off + 0x10), seg);
}

}  // namespace

void register_test_programs() {
    static bool done = false;
    // Repeated calls from several fixtures register the tags once per process.
    if (done) return;
    done = true;
    pc::register_program("T-ARGS", args_main);
    pc::register_program("T-STAT", status_main);
    pc::register_program("T-EXIT", exit_main);
    pc::register_program("T-ENV", env_main);
    pc::register_program("T-PARENT", parent_main);
    pc::register_program("T-OPEN", leave_open_main);
    pc::register_program("T-THROW", throw_main);
    pc::register_program("T-SYSTEM", system_main);
    pc::register_driver("T-DRV", test_driver);
}

}  // namespace shell_test
