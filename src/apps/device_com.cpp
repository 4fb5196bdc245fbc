/*
 * Passes the command tail, without its leading blanks, to the driver loader, prints the report and
 * turns the outcome into an exit code.
 */
#include "apps/device_com.h"

#include "pc/api.h"
#include "pc/dos/driver.h"
#include "pc/dos/program.h"

namespace apps {

namespace {
constexpr uint16_t status_error = 0x8000;
}

int device_com_main(pc::Program& p) {
    const std::string& tail = p.tail();
    const size_t start = tail.find_first_not_of(" \t");
    if (start == std::string::npos) {
        dos::printf("Loads a device driver as a DEVICE= line of CONFIG.SYS does.\n\n");
        dos::printf("DEVICE [drive:][path]filename [parameters]\n");
        return 1;
    }
    const pc::DriverLoad d = pc::load_driver(p.machine(), tail.substr(start), p.std_out());
    dos::printf("%s\n", pc::driver_report(d).c_str());
    // A driver that loaded can still fail its request through bit 15: status 810Ch exits with 1,
    // 0100h with 0.
    return d.loaded && !(d.status & status_error) ? 0 : 1;
}

}  // namespace apps
