#include "startup/fehler.h"

#include <string>

#include "instcore/objects.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "tui/sprach.h"

void startup_fehler(const char* id) {
    const std::string drive = inst().show_bootdrive();
    if (!drive.empty()) {
        for (const char* work : {"\\config.$$$", "\\autoexec.$$$", "\\zwischen.$$$"}) {
            dos::remove((drive + work).c_str());
        }
    }
    // The option step's work file, when its log entry is what could not be written.
    dos::remove("C:\\mirt.$$$");
    datei_fehler(nullptr, printvor(id));
    dos::exit(0);  // the exit above does not return; this keeps the promise
}
