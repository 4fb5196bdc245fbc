// The installer's script vxinst.ini: the input is the script on disk 1. A small
// program reads it the ways the installer's steps do (single values, whole
// lines, fields, the start-up sections, the change record's texts, counts of
// files and Windows files, the free-space figure) with every component chosen.
#include <cstdint>
#include <cstring>
#include <string>

#include "installer/install.h"
#include "installer/message.h"
#include "installer/run.h"
#include "installer/windows.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/dos/program.h"
#include "pc/machine/machine.h"
#include "sandbox.h"
#include "selection/features.h"
#include "startup/record.h"
#include "startup/skriptzeile.h"

namespace {

const char* const kHeaders[] = {"[VXONLY]", "[WIN95CHOICE]", "[FEATURES]", "[LOAD]",    "[DEVICE]",
                                "[FILES]",  "[CONFIG]",      "[AUTOEXEC]", "[WINDOWS]", "[CALLS]",
                                "[OPTION]", "[DISKFREE]",    "[CDBOARD]",  "[NONE]"};

// Accepts exactly one ended line: the first line end must also be the last character. "a\nb\n"
// fails because its first line end is at index 1 and not at 3. The test for an empty text stands
// before buf[n - 1], which would otherwise read in front of the buffer.
void check_line(const char* buf, const char* what) {
    const size_t n = std::strlen(buf);
    if (n > SCRIPT_LINE - 1) fuzz::fault(std::string(what) + " is longer than its buffer");
    if (n == 0 || buf[n - 1] != '\n') fuzz::fault(std::string(what) + " lacks its line end");
    if (std::strchr(buf, '\n') != buf + n - 1) fuzz::fault(std::string(what) + " holds two lines");
}

void whole_lines() {
    dos::FILE* f = script_open();
    char line[SCRIPT_LINE];
    char fields[6][SCRIPT_LINE];
    while (script_gets(line, f)) {
        check_line(line, "a script line");
        const int n = script_fields(line, fields, 6);
        // Only a bare line end may give no fields; a line with other text has to give at least
        // one.
        if (n < 0 || (n == 0 && line[0] != '\n')) fuzz::fault("a line gave no fields");
        KopierEintrag e;
        if (eintrag_teilen(line, e) && (e.diskette < 1 || e.name.empty()))
            fuzz::fault("a copy entry without disk or name was taken");
    }
    dos::fclose(f);
}

void values() {
    char buf[SCRIPT_LINE];
    for (const char* h : kHeaders) {
        // The filling holds no '\0', so one found below was written by script_value. memchr runs
        // before strchr and stays within the buffer, so a value without its end is caught before
        // strchr could run past it.
        std::memset(buf, 'x', sizeof buf);
        script_value(h, buf);
        if (std::memchr(buf, '\0', sizeof buf) == nullptr || std::strchr(buf, '\n') != nullptr)
            fuzz::fault(std::string("the value of ") + h + " is not one ended line");
        dos::FILE* f = script_open();
        // A missing header, or one with no line after it, is no fault; buf is judged only when
        // both calls succeed.
        if (script_find(f, h, true) && script_line(f, buf))
            check_line(buf, "a line after a header");
        dos::fclose(f);
    }
}

// Status 40 tells the caller that every step came to its return. A step that ends the program
// early with another status is reported as a fault there.
int reader(pc::Program&) {
    InstallerRun run;
    inst().set_installpath("C:\\VX");
    int16_t flags[23];
    for (auto& f : flags) f = 1;

    whole_lines();
    values();
    std::vector<std::string> zeilen;
    startup::abschnitt("[CONFIG]", "[AUTOEXEC]", zeilen);
    startup::abschnitt("[AUTOEXEC]", "[WINDOWS]\n", zeilen);
    inidatei_con_auto(1);
    inidatei_con_auto(2);
    chang_con(flags, false);
    chang_auto(flags, true);
    if (anzahl_file(flags) < 0) fuzz::fault("a negative number of files");
    chg_windows(flags);
    win95janein();
    antraege_leer_jn();
    ini_freiplz("", 0);
    return 40;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    pc::register_program("FZSCRIPT", reader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    box.reset();
    box.put('A', "vxinst.ini", fuzz::text_of(data, size));
    // The name inside the EXE is the one given to register_program; change both together.
    box.put('A', "FZSCRIPT.EXE", pc::make_exe("FZSCRIPT", {0xCD, 0x20}));
    {
        pc::Machine m(box.ini());
        const auto r = fuzz::run(m, "FZSCRIPT.EXE", "", "A:\\");
        if (r.status != 40) fuzz::fault("the reader ended with status " + std::to_string(r.status));
    }
    // The machine is gone by now, so whatever its destructor writes is checked too.
    box.check_confined();
    return 0;
}
