/*
 * Runs the enabler from banner to result, with the run's end flag steering the steps. If the
 * options leave it clear, the register image is built, the sockets are powered and searched, and
 * the chosen one is configured.
 */
#include "enabler/vxpoint.h"

#include "enabler/configure.h"
#include "enabler/options.h"
#include "enabler/settings.h"
#include "enabler/socket.h"

namespace vxpoint {

const Build BUILD_VXPOINT = {"VANTREX PC Card Point Enabler for  ATAPI-IDE Drives Rev:638", true,
                             true, true};
// False flags here: only the adapter's own text is accepted, and there is no leading blank or
// final pause.
const Build BUILD_VXPOINT2 = {"VANTREX PC Card Point Enabler for  ATAPI-IDE Drives Rev:616", false,
                              false, false};

namespace {

const char RULE[] = "------------------------------------------------------------";
const char NOTICE[] = "(C) Copyright VANTREX. All rights reserved.";

}  // namespace

uint16_t vxpoint(Platform& io, const Build& build, int argc, char** argv, signed char Driver_Flag) {
    Run r(io, build);
    r.Driver_Flag = Driver_Flag;

    io.print("\n%s\n", RULE);
    io.print("%s\n", build.title);
    io.print("%s\n\n", NOTICE);

    default_fname(r, argc > 0 ? argv[0] : nullptr);
    read_options(r, argc, argv);
    if (r.end == 0) {
        read_settings(r);
        power_up(r);
        find_card(r);
        if (r.end == 0) configure(r);
    }
    // Reached on every path, even when the options ended the run before any socket was powered.
    close_window(r);

    // Without a settings file, fname reads "defaults" here.
    if (r.end == 0)
        io.print("\nInitialization using %s completed!\n", r.fname);
    else
        io.print("\nPCCARD not initialized!!!\n");
    if (r.wfk) {
        io.print("Press a key to continue!\n");
        io.getch();
    }
    io.print("\n%s\n", RULE);
    if (build.final_pause) io.delay(2000);
    return r.end == 0 ? RESULT_OK : RESULT_FAILED;
}

}  // namespace vxpoint
