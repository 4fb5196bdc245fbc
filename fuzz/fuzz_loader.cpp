// The program loader: the input's first byte chooses how the rest, an image,
// is started, and it is loaded as DOS would, refused with DOS's message, or
// run for at most kTimeLimitSeconds of virtual time: 0 a COM program at the
// prompt, 1 an EXE program at the prompt, 2 an EXE through EXEC (4B00h) from
// a small parent program, 3 the same as an overlay (4B03h) into a block of
// the parent's, 4 a driver in CONFIG.SYS at boot, 5 a driver through
// DEVICE.COM. At the prompt an EXE is refused exactly when its header is
// (pc::exe_header, the one check of every loader); nothing outside the
// drives may change.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/images.h"
#include "pc/front/headless.h"
#include "pc/machine/machine.h"
#include "sandbox.h"

namespace {

constexpr double kTimeLimitSeconds = 0.02;
constexpr size_t kMaxImage = 0x30000;

// Shrinks its block, allocates a second one for an overlay, and runs
// CHILD.EXE with the tail " /X" (AL of the EXEC call at offset 2Ch: 00h) or
// loads it into that block (03h); then ends with status 0.
const uint8_t kParent[] = {
    0xbb, 0x00, 0x10, 0xb4, 0x4a, 0xcd, 0x21, 0x8c, 0xc8, 0xa3, 0x43, 0x01, 0xbb, 0x00, 0x10,
    0xb4, 0x48, 0xcd, 0x21, 0x72, 0x06, 0xa3, 0x4d, 0x01, 0xa3, 0x4f, 0x01, 0xba, 0x35, 0x01,
    0xbb, 0x3f, 0x01, 0x80, 0x3e, 0x2c, 0x01, 0x03, 0x75, 0x03, 0xbb, 0x4d, 0x01, 0xb8, 0x00,
    0x4b, 0xcd, 0x21, 0xb8, 0x00, 0x4c, 0xcd, 0x21, 0x43, 0x48, 0x49, 0x4c, 0x44, 0x2e, 0x45,
    0x58, 0x45, 0x00, 0x00, 0x00, 0x51, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x20, 0x2f, 0x58, 0x0d};
constexpr size_t kParentMode = 0x2C;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int how = data[0] % 6;
    const std::vector<uint8_t> image(data + 1, data + 1 + std::min(size - 1, kMaxImage));
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    box.reset();
    box.put('C', "A.TXT", fuzz::dos_text("alpha\n"));
    std::string command = "PROG";
    bool boot = false;
    switch (how) {
        case 0:
            box.put('C', "PROG.COM", image);
            break;
        case 1:
            box.put('C', "PROG.EXE", image);
            break;
        case 2:
        case 3: {
            std::vector<uint8_t> parent(std::begin(kParent), std::end(kParent));
            parent[kParentMode] = how == 2 ? 0x00 : 0x03;
            box.put('C', "PROG.COM", parent);
            box.put('C', "CHILD.EXE", image);
            break;
        }
        case 4:
            box.put('C', "DRV.SYS", image);
            box.put('C', "CONFIG.SYS", fuzz::dos_text("DEVICE=C:\\DRV.SYS /X\n"));
            box.put('C', "AUTOEXEC.BAT", fuzz::dos_text("@ECHO booted\n"));
            boot = true;
            break;
        default:
            box.put_images('C', "VX");
            box.put('C', "DRV.SYS", image);
            command = "C:\\VX\\DEVICE.COM C:\\DRV.SYS /X";
            break;
    }
    {
        pc::Machine m(box.ini(fuzz::kDemoHardware));
        pc::RunOptions opt;
        opt.keys = "Enter,Esc";
        opt.cd = "C:\\";
        opt.boot = boot;
        opt.time_limit_s = kTimeLimitSeconds;
        const pc::RunResult r = fuzz::run(m, boot ? "" : command, opt);
        if (how == 1) {
            const bool refused = r.out == "Error in EXE file\n" && r.status == 1;
            if (!pc::is_mz(image) || !pc::exe_header(image)) {
                if (!refused) fuzz::fault("an EXE file the header check refuses was not refused");
            } else if (refused) {
                fuzz::fault("an EXE file the header check takes was refused");
            }
        }
    }
    box.check_confined();
    return 0;
}
