/*
 * Starts the machine from its C: drive: the root becomes current, each driver line of CONFIG.SYS
 * is loaded and its report printed, and AUTOEXEC.BAT runs last, with those drivers already loaded.
 * Either file may be absent, which skips only its own step.
 */
#include "pc/dos/boot.h"

#include <string>

#include "pc/api.h"
#include "pc/dos/config.h"
#include "pc/dos/dos.h"
#include "pc/dos/driver.h"
#include "pc/dos/lookup.h"
#include "pc/dos/program.h"
#include "pc/dos/shell.h"
#include "pc/dos/shell_frame.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {
// Drives count from zero here: A: is 0, so C: is 2.
constexpr int drive_c = 2;
const char* const config_sys = "C:\\CONFIG.SYS";
const char* const autoexec_bat = "C:\\AUTOEXEC.BAT";
}  // namespace

int boot(Machine& m) {
    CommandHost host(m);
    dos::setdisk(drive_c);
    dos::chdir("C:\\");
    if (auto config = read_file(m, config_sys)) {
        const std::string text(config->begin(), config->end());
        for (const auto& line : config_device_lines(text)) {
            const DriverLoad d = load_driver(m, line, host.program().std_out());
            dos::printf("%s\n", driver_report(d).c_str());
        }
    }
    if (is_file(m, autoexec_bat)) run_command(m, autoexec_bat);
    return 0;
}

}  // namespace pc
