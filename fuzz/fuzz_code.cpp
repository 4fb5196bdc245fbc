// Random real-mode code, run as a .COM on a scratch PC (files on C: and D:, two
// disks in A:, the demo hardware) for at most kTimeLimitSeconds of virtual time.
// The input's first byte chooses what the rest is: even, the program itself;
// odd, a list of calls of 13 bytes each (the interrupt, 21h, 10h, 16h or 1Ah
// by its low two bits, then AX, BX, CX, DX, SI and DI), which the program
// makes in turn with DS = ES = its own segment before it ends. Whatever the
// code does, the run must end with a status (a CPU fault, the time limit, the
// key list running out are ends too), never crash, hang or abort vxpc, never
// stop the engine for a reason of its own, and nothing outside the drives
// may change.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/front/headless.h"
#include "pc/machine/machine.h"
#include "sandbox.h"

namespace {

constexpr double kTimeLimitSeconds = 0.02;  // 20 ms: some 400 000 blocks of code
constexpr size_t kMaxCode = 0xFE00;
constexpr size_t kCallBytes = 13;
constexpr size_t kMaxCalls = 64;
const uint8_t kVectors[] = {0x21, 0x10, 0x16, 0x1A};

void lay_out(fuzz::Sandbox& box) {
    box.reset();
    box.put('C', "A.TXT", fuzz::dos_text("alpha\nbeta\n"));
    box.put('C', "SUB\\B.DAT", std::string("\x00\x01\x1a\xff", 4));
    box.put('D', "DATA.TXT", fuzz::dos_text("on drive D\n"));
    box.put('A', "README.TXT", fuzz::dos_text("disk 1\n"));
    box.put('B', "DISK2.IDN", fuzz::dos_text("disk 2\n"));
}

void put_word(std::string& code, uint8_t opcode, uint16_t v) {
    code += char(opcode);
    code += char(v & 0xFF);
    code += char(v >> 8);
}

std::string calls_program(const uint8_t* data, size_t size) {
    std::string code;
    for (size_t n = 0; n < kMaxCalls && size >= kCallBytes; ++n, data += kCallBytes) {
        size -= kCallBytes;
        code += "\x0E\x1F\x0E\x07";  // push cs; pop ds; push cs; pop es
        const uint8_t movs[] = {0xB8, 0xBB, 0xB9, 0xBA, 0xBE, 0xBF};  // AX BX CX DX SI DI
        for (int r = 0; r < 6; ++r)
            put_word(code, movs[r], uint16_t(data[1 + 2 * r] | data[2 + 2 * r] << 8));
        code += '\xCD';
        code += char(kVectors[data[0] & 3]);
    }
    put_word(code, 0xB8, 0x4C00);
    code += "\xCD\x21";
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool calls = (data[0] & 1) != 0;
    std::string code = calls ? calls_program(data + 1, size - 1)
                             : fuzz::text_of(data + 1, std::min(size - 1, kMaxCode));
    if (code.empty()) return 0;
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    lay_out(box);
    box.put('C', "PROG.COM", code);
    {
        pc::Machine m(box.ini(fuzz::kDemoHardware));
        pc::RunOptions opt;
        opt.keys = "x,Enter,Esc,Space,F10";
        opt.cd = "C:\\";
        opt.time_limit_s = kTimeLimitSeconds;
        const pc::RunResult r = fuzz::run(m, "PROG", opt);
        // Reasons of the engine's own, not of the program: the CPU stopped for
        // something vxpc does not know or did not set up right.
        for (const char* internal : {"CPU stopped (error", "CPU call refused", "CPU hook refused",
                                     "CPU mode not supported", "Memory map conflict"}) {
            if (r.fault.find(internal) != std::string::npos)
                fuzz::fault("the engine stopped on its own: " + r.fault);
        }
    }
    box.check_confined();
    return 0;
}
