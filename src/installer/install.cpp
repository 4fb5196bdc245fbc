#include "installer/install.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "instcore/objects.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "startup/uninstlog.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/hilfe1.h"
#include "tui/input.h"
#include "tui/sprach.h"

namespace {

constexpr const char* DEFAULT_PATH = "C:\\VX";
constexpr int PATH_INPUT_ROW = 7;
constexpr int PATH_INPUT_MAX = 39;

// The fields take whatever a caller passes; a text that does not fit is cut, never
// written past the field.
template <size_t N>
void copy_into(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text ? text : "");
}

// A drive and its current directory, to come back to after a step has moved on.
struct Place {
    int drive;
    char dir[66];
};

Place place_now() {
    Place p{dos::getdisk(), {}};
    if (dos::getcurdir(0, p.dir) != 0) p.dir[0] = '\0';
    return p;
}

void go_back_to(const Place& p) {
    dos::setdisk(p.drive);
    dos::chdir("\\");
    if (p.dir[0]) dos::chdir(p.dir);
}

int drive_of(const char* path) { return std::toupper(static_cast<unsigned char>(path[0])) - 'A'; }

// "X:\" followed by directory names: no second drive further on (it would move
// the creation to another drive), no empty names, nothing that starts with a dot.
bool path_form_ok(const char* p) {
    if (!std::isalpha(static_cast<unsigned char>(p[0])) || p[1] != ':' || p[2] != '\\')
        return false;
    const char* name = p + 3;
    if (*name == '\0') return true;  // the root itself
    for (;;) {
        const char* end = std::strchr(name, '\\');
        size_t n = end ? size_t(end - name) : std::strlen(name);
        if (n == 0 || name[0] == '.' || std::memchr(name, ':', n)) return false;
        if (!end) return true;
        name = end + 1;
    }
}

// A typed path may end with backslashes; the directory is the same without them.
void drop_trailing_backslashes(char* p) {
    size_t n = std::strlen(p);
    while (n > 3 && p[n - 1] == '\\') p[--n] = '\0';
}

int input_column(int sprache) {
    switch (sprache) {
        case 3:
        case 6:
            return 38;
        case 4:
            return 33;
        case 5:
            return 35;
        default:
            return 30;
    }
}

// Creates the missing levels of `path` one after the other, each after the
// free-space check. It stops at a level that cannot be made or entered, so that
// nothing is ever built below a failed level or on another drive.
void create_levels(const char* path, const Place& start) {
    char rest[131] = {};
    copy_into(rest, path);
    for (char* name = rest; name;) {
        char* end = std::strchr(name, '\\');
        if (end) *end = '\0';
        // The name after a root's backslash is empty: nothing of it is read.
        if (*name && name[1] == ':') {
            int drive = drive_of(name);
            dos::setdisk(drive);
            if (dos::getdisk() != drive) return;  // no such drive: the check refuses the path
            dos::chdir("\\");
        } else if (*name && dos::chdir(name) != 0) {
            hd_pruefen(ini_freiplz(start.dir, start.drive), drive_of(path));
            if (dos::mkdir(name) != 0 || dos::chdir(name) != 0) return;
        }
        name = end ? end + 1 : nullptr;
    }
}

void refuse_path(char modus) {
    c_window w;
    w.win_make(2, 10, 78, 15, printvor("get04"));
    for (const char* id : {"get05", "get06", "get07", "get08"}) w.win_print(printvor(id));
    con::cursor(con::Cursor::off);
    con::bios_key_wait();
    if (modus == '1') abbruch_ende();
}

// For a script that is started by another program: what the user chose and where
// the installer was started from. Not written when the script asks for nothing or
// the file cannot be made; nothing depends on it.
void write_choice_file(int sprache, const int16_t* flags, const Place& start) {
    dos::FILE* s = dos::fopen("vxinst.ini", "rt");
    if (!s) return;
    char line[SCRIPT_LINE] = "";
    if (script_find(s, "[VXONLY]")) script_line(s, line);
    dos::fclose(s);
    if (line[0] == '\0' || line[0] == '\n') return;

    dos::FILE* c = dos::fopen("C:\\murel.$$$", "w");
    if (!c) return;
    char chosen[21];
    for (int k = 1; k <= 20; ++k) chosen[k - 1] = flags && flags[k] == 1 ? '1' : '0';
    chosen[20] = '\0';
    dos::fprintf(c, "[CHOICE]\nlanguage=%d\nchosen=%s\n[DIRECTORY]\n%c:", sprache, chosen,
                 'A' + start.drive);
    if (start.dir[0]) dos::fprintf(c, "\\%s", start.dir);
    dos::fclose(c);
}

}  // namespace

const char* jn_abfrage(const char* titel, int sprache, char modus) {
    constexpr int WIDTH = 30;
    char title[136];  // taken first: the title is usually a lookup, and lookups share a buffer
    copy_into(title, titel);
    char items[3 * WIDTH];
    const char* ids[3] = {"cfg04", "cfg05", "cfg06"};
    for (int i = 0; i < 3; ++i)
        std::snprintf(items + i * WIDTH, WIDTH, "%-*.*s", WIDTH - 1, WIDTH - 1, printvor(ids[i]));
    switch (install1().desk_pulldown(24, 10, WIDTH, title, items, 3, 3, sprache, modus)) {
        case 0:
            return "J";
        case 1:
            return "N";
        case 2:
            return "B";
        default:
            return "E";
    }
}

void show_copyright(int sprache, char modus) {
    c_window w;
    w.win_make(4, 6, 76, 21, printvor("ins01"));
    char id[6];
    for (int i = 2; i <= 14; ++i) {
        std::snprintf(id, sizeof id, "ins%02d", i);
        w.win_print(printvor(id));
    }
    if (modus == '1') {
        con::delay(1);
        return;
    }
    for (;;) {
        uint16_t key = con::bios_key_wait();
        ScreenSave screen;
        if (is_extended(key) && (key >> 8) == 0x3B) hilfe(sprache, "$$$1", "$$$1");
        screen.restore();
        if (!is_extended(key) && (key & 0xFF) == 13) return;
    }
}

void fexists(const char* name) {
    dos::ffblk found;
    if (dos::findfirst(name, &found, DATEI_ATTRIBUTE) == 0) return;
    c_window w;
    w.win_make(10, 10, 70, 18, printvor("ins16"));
    w.win_print(printvor("ins17"));
    w.win_print("");
    for (const char* id : {"ins18", "ins19", "ins20"}) w.win_print(printvor(id));
    w.win_print("");
    w.win_print(printvor("ins20"));
    con::bios_key_wait();
    dos::exit(1);
}

int32_t ini_freiplz(const char* startdir, int startdrive) {
    Place back = place_now();
    Place start{startdrive, {}};
    copy_into(start.dir, startdir);
    go_back_to(start);
    dos::FILE* f = script_open();
    char line[SCRIPT_LINE] = "";
    if (script_find(f, "[DISKFREE]")) script_line(f, line);
    double value = std::atof(line);
    go_back_to(back);
    dos::fclose(f);
    // Whole bytes; a number beyond the 32-bit range is taken as its limit.
    if (std::isnan(value)) return 0;
    value = std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX));
    return int32_t(value);
}

namespace {

// The free bytes of a drive as DOS reports them; a failed call ends the program.
int32_t freie_bytes(int drive) {
    hw::Regs r;
    r.ax = 0x3600;
    r.dx = uint16_t(drive + 1);
    hw::interrupt(0x21, r);
    if (r.carry || r.ax == 0xFFFF) {
        dos::printf(" ERROR INT 21");
        dos::exit(0);
    }
    return int32_t(uint32_t(r.ax) * r.bx * r.cx);
}

[[noreturn]] void platz_fehlt(int32_t needed, int32_t free_bytes) {
    platzresvieren(65, 10, 10, 12, CRED);
    rahmen1(65, 10, 10, 12, 12, 0);
    schatten1(65, 10, 10, 12, 7);
    con::text_background(CRED);
    con::text_colour(14);
    write_at(11, 12, printvor("get04"));
    write_at(11, 14, printvor("hdp01"));
    write_at(11, 15, printvor("hdp02"));
    con::print("%ld BYTE", long(needed));
    write_at(11, 16, printvor("hdp03"));
    con::print("%ld BYTE", long(free_bytes));
    write_at(11, 17, printvor("hdp04"));
    write_at(11, 18, printvor("hdp05"));
    con::bios_key_wait();
    dos::exit(0);
}

// The uninstall log could not be made or written. On a drive without room for
// it the user is told that the drive is full (and what the script needs), not
// that a file cannot be opened; any other cause is the file error.
[[noreturn]] void log_fehler(const char* pfad, const Place& start) {
    const int drive = drive_of(pfad);
    const int32_t free_bytes = freie_bytes(drive);
    const int32_t log_bytes = int32_t(std::strlen("[DIRECTORY]\r\n\r\n") + std::strlen(pfad));
    const int32_t needed = std::max(ini_freiplz(start.dir, start.drive), log_bytes);
    if (free_bytes < needed) platz_fehlt(needed, free_bytes);
    datei_fehler(nullptr, printvor("feh01"));
    dos::exit(0);  // not reached: the file-error exit ends the program
}

}  // namespace

void hd_pruefen(int32_t needed, int drive) {
    const int32_t free_bytes = freie_bytes(drive);
    if (needed < free_bytes) return;
    platz_fehlt(needed, free_bytes);
}

int get_path(int sprache, int16_t* flags, char modus) {
    c_install& ci = inst();
    const int ilau = ci.show_ilau();
    char pfad[131] = {};
    copy_into(pfad, ci.show_offered_path());
    c_window w;
    w.win_make(10, 6, 70, 8, printvor("get01"));
    const Place start = place_now();
    for (;;) {
        go_back_to(start);
        if (!pfad[0]) copy_into(pfad, DEFAULT_PATH);
        ci.set_offered_path(pfad);
        w.win_clear();
        w.win_print(pfad);
        const char* answer = jn_abfrage(printvor("get02"), sprache, modus);
        if (*answer == 'B') abbruch_ende(false);
        if (*answer == 'E') return 1;
        if (*answer == 'N') {
            w.win_clear();
            w.win_print(printvor("get03"));
            copy_into(pfad, input(input_column(sprache), PATH_INPUT_ROW, PATH_INPUT_MAX));
            drop_trailing_backslashes(pfad);
            ci.set_offered_path(pfad);
            if (path_form_ok(pfad) && drive_of(pfad) != ilau) create_levels(pfad, start);
        }
        if (path_form_ok(pfad) && drive_of(pfad) != ilau &&
            (dos::chdir(pfad) == 0 || dos::mkdir(pfad) == 0))
            break;
        refuse_path(modus);
        copy_into(pfad, DEFAULT_PATH);
        ci.set_offered_path(pfad);
    }
    ci.set_installpath(pfad);
    go_back_to(start);

    // The uninstall log starts afresh with the accepted directory.
    dos::FILE* log = dos::fopen(log_pfad().c_str(), "w");
    if (!log) log_fehler(pfad, start);
    write_choice_file(sprache, flags, start);
    const bool written = dos::fprintf(log, "[DIRECTORY]\n%s\n", pfad) >= 0;
    // A log that did not reach the disk would leave an installation nobody can undo.
    if (dos::fclose(log) != 0 || !written) log_fehler(pfad, start);
    return 0;
}
