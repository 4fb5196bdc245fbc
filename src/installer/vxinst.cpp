#include "installer/vxinst.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hardware/tnach.h"
#include "installer/ende.h"
#include "installer/install.h"
#include "installer/message.h"
#include "installer/run.h"
#include "installer/windows.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "selection/features.h"
#include "startup/change.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/maskeh.h"
#include "tui/sprach.h"

namespace {

constexpr uint16_t MONO_SEGMENT = 0xB000;
constexpr int COMPONENTS = 22;

// The installer may have been started from a drive other than the current one;
// its files are looked for on the program's drive. DOS hands over the program's
// path in upper case, so the letter is taken in either case.
void program_drive_rule(const char* arg0) {
    // Only A and B are switched to; for any other letter the current drive stays as it is.
    if (arg0[0] == 'a' || arg0[0] == 'A') dos::setdisk(0);
    if (arg0[0] == 'b' || arg0[0] == 'B') dos::setdisk(1);
}

// Each text is printed before the next is looked up, because lookups share a buffer. The exit also
// takes down the run, through the handler InstallerRun registered.
[[noreturn]] void print_and_end(std::initializer_list<const char*> ids) {
    for (const char* id : ids) dos::printf("%s\n", printvor(id));
    con::bios_key_wait();
    dos::exit(0);
}

// A mark on the first entry gives '1', anything else '2'. With '1' later steps skip their
// questions: the rights screen does not wait for a key, and existing files are overwritten
// unasked.
char installation_mode() {
    hinter_maske();
    fenstzeige(2);
    char entries[COMPONENTS][80] = {};
    std::snprintf(entries[0], sizeof entries[0], "%s", printvor("man01"));
    std::snprintf(entries[1], sizeof entries[1], "%s", printvor("man02"));
    endheaderf(1, 25);
    Marks marks = inhalt_fenster(entries, 2, 0, "man");
    return marks.v[0] == 1 ? '1' : '2';
}

// Esc in get_path repeats that question, while a 1 from get_winpath goes back to the installation
// directory. Going round again is possible because each accepted path starts the uninstall log
// afresh.
void target_directories(int sprache, int16_t* flags, char modus) {
    for (;;) {
        if (get_path(sprache, flags, modus) == 1) continue;
        if (chg_windows(flags) != 1) return;
        if (get_winpath(sprache, modus) != 1) return;
    }
}

// Mode '1' makes a single pass and ignores the result; otherwise chg_cfg is repeated for as long
// as it returns 1.
void startup_files(int sprache, int16_t* flags, char** env, char modus) {
    if (modus == '1') {
        chg_cfg(flags, sprache, env, modus);
        return;
    }
    if (chg_startup(flags) != 1) return;
    while (chg_cfg(flags, sprache, env, modus) == 1) {
    }
}

}  // namespace

void alleinstarten(const char* argument) {
    dos::FILE* f = script_open();
    char line[SCRIPT_LINE] = "";
    script_find(f, "[VXONLY]");
    script_line(f, line);
    // The line end belongs to the comparison: "yes\n" matches in any case, but "YES \n" does not.
    if (strcasecmp(line, "YES\n") != 0 || strcasecmp(argument, "/yes") == 0) {
        dos::fclose(f);
        return;
    }
    platzresvieren(70, 6, 4, 12, 3);
    rahmen1(70, 6, 4, 12, 11, 0);
    con::text_background(3);
    con::text_colour(15);
    write_at(7, 12, printvor("get04"));
    con::text_colour(14);
    write_at(8, 13, printvor("sof01"));
    write_at(8, 14, printvor("sof02"));
    con::text_colour(15);
    write_at(8, 16, printvor("ins20"));
    con::bios_key_wait();
    abbruch_ende();
}

int vxinst_main(pc::Program& p) {
    reset_colours();
    std::optional<InstallerRun> run(std::in_place);

    char** argv = p.argv();
    char** env = p.envp();
    const char* arg0 = argv[0] ? argv[0] : "";
    const char* arg1 = p.argc() > 1 && argv[1] ? argv[1] : "";
    const bool one_argument = p.argc() == 2;
    const bool no_windows = strcasecmp(arg1, "/w") == 0;

    if (videomem() == MONO_SEGMENT || (one_argument && std::strcmp(arg1, "/monochrom") == 0)) {
        CBLUE = 0;
        CLIGHTBLUE = 0;
        CRED = 15;
    }
    const int sprache = sprachauswahl();
    program_drive_rule(arg0);
    text_an_verketten(sprache);
    alleinstarten(arg1);

    if (!no_windows && win95janein() == 1) {
        int major = 0, minor = 0;
        int code = windows(&major, &minor);
        winmeldung(code, major, minor, env);
    }

    int16_t flags[COMPONENTS + 1] = {};
    const Marks chosen = features();
    for (int k = 1; k <= COMPONENTS; ++k) flags[k] = chosen.v[k - 1];

    // The script is looked for once more on the program's drive; the stream stays
    // open until the copy steps close every stream.
    dos::FILE* script = dos::fopen("vxinst.ini", "rt");
    if (!script) {
        program_drive_rule(arg0);
        script = dos::fopen("vxinst.ini", "rt");
    }
    if (!script) {
        con::clear_screen();
        print_and_end({"mai01", "maia1"});
    }
    if (one_argument && std::strcmp(arg1, "/?") == 0) print_and_end({"mai02", "mai03", "mai04"});

    const char* temp = dos::getenv("TEMP");
    inst().set_temppath(temp && *temp ? temp : "C:");
    nala().load();

    const char modus = installation_mode();
    install().c_make();
    install().header(printvor("mai08"));
    show_copyright(sprache, modus);
    if (std::isalpha(static_cast<unsigned char>(arg0[0])))
        inst().set_ilau(std::toupper(static_cast<unsigned char>(arg0[0])) - 'A');
    install().header(printvor("mai09"));

    target_directories(sprache, flags, modus);

    file_copy(flags, sprache, modus);
    win_copy(flags, sprache, modus);
    option();
    dos::fcloseall();
    diskettenwechsel(1);

    // Also without questions the board is looked for: the driver of another
    // board type would find no board at boot.
    if (cdbord() == 1) cdboardtest(modus);

    if (!no_windows) startup_files(sprache, flags, env, modus);

    call_extern_progs(sprache, flags, env);
    installation_ende(sprache);

    // End in the installation directory, after the run's objects are gone (the
    // last of them puts the program drive back).
    char dir[131];
    std::snprintf(dir, sizeof dir, "%s", inst().show_installpath());
    const int drive = std::toupper(static_cast<unsigned char>(dir[0])) - 'A';
    dos::setdisk(drive);
    dos::chdir("\\");
    dos::chdir(dir);
    run.reset();
    dos::setdisk(drive);
    return 3;
}
