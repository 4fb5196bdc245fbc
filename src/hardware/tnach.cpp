#include "hardware/tnach.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hardware/asictest.h"
#include "instcore/objects.h"
#include "instcore/pfad.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "selection/features.h"
#include "tui/extio.h"
#include "tui/maskeh.h"
#include "tui/sprach.h"

namespace {

constexpr const char* WORK_FILE = "d001.$$$";
constexpr int PRELOAD_DUMMY_FOUND = 10;
constexpr int CHOICES = 3;

// The loader's output file in the temporary directory.
std::string work_file() { return pfad_verbinden(inst().show_temppath(), WORK_FILE); }

// One line of the script as the pre-load reads it: false at the end of the
// file, and also for a last line without line end (the end of the file is seen
// while reading it). A line longer than the buffer keeps its start; the rest of
// it is passed over, so it is never run as a line of its own.
bool preload_line(dos::FILE* f, char* line) {
    if (!dos::fgets(line, SCRIPT_LINE, f)) return false;
    if (!std::strchr(line, '\n') && std::strlen(line) == size_t(SCRIPT_LINE - 1)) {
        int c;
        while ((c = dos::fgetc(f)) != dos::END && c != '\n') {
        }
    }
    return !dos::feof(f);
}

void remove_line_feeds(char* line) {
    char* out = line;
    for (const char* in = line; *in; ++in)
        if (*in != '\n') *out++ = *in;
    *out = '\0';
}

void copy_driver(const char* driver) {
    const char* dir = inst().show_installpath();
    const std::string command =
        "copy " + pfad_verbinden(dir, driver) + " " + pfad_verbinden(dir, "tetra-cd.sys") + ">NUL";
    dos::system(command.c_str());
}

void board_notice() {
    platzresvieren(74, 5, 4, 6, 3);
    rahmen1(74, 5, 4, 6, 11, 0);
    schatten1(74, 5, 4, 6, 9);
    con::text_colour(0);
    con::text_background(3);
    write_at(5, 6, printvor("cdb04"));
    write_at(5, 7, printvor("cdb05"));
    write_at(5, 9, printvor("cdb06"));
    con::bios_key_wait();
}

// The user's choice when no usable board answered: 0 end, 1 kboard.sys, 2 search again.
int board_choice(char (*entries)[80]) {
    fenstzeige(CHOICES);
    const Marks marks = inhalt_fenster(entries, CHOICES, 0, "cdb");
    for (int i = 0; i < CHOICES; ++i)
        if (marks.v[i] == 1) return i;
    return 2;  // the list does not end without a choice
}

}  // namespace

c_nachladen::c_nachladen() {
    // A new run starts with the adapter search's data as the program holds it.
    reset_board_search();
}

c_nachladen::~c_nachladen() {
    // Before the temporary directory is known there is no work file of ours.
    if (inst().show_temppath()[0] == '\0') return;
    dos::remove(work_file().c_str());
}

void c_nachladen::load() {
    dos::FILE* f = dos::fopen("VXINST.INI", "r");
    datei_fehler(f, printvor("feh01"));
    if (!script_find(f, "[LOAD]")) {
        dos::fclose(f);
        return;
    }
    char line[SCRIPT_LINE];
    if (!preload_line(f, line)) {
        dos::fclose(f);
        return;
    }
    const std::string out = work_file();
    if (std::strcmp(line, "\n") == 0) {
        // Nothing to load: the work file gets one line all the same.
        const std::string command = "echo krpzigrchgn >" + out;
        dos::system(command.c_str());
        inst().set_drive_found(PRELOAD_DUMMY_FOUND);
        dos::fclose(f);
        return;
    }
    do {
        remove_line_feeds(line);
        const std::string command = std::string("DEVICE.COM ") + line + " >>" + out;
        dos::system(command.c_str());
    } while (preload_line(f, line) && !std::strstr(line, "[DEVICE]"));
    dos::fclose(f);
}

int cdbord() {
    dos::FILE* f = dos::fopen("vxinst.ini", "r");
    datei_fehler(f, printvor("feh01"));
    char line[SCRIPT_LINE] = "";
    const bool on =
        script_find(f, "[CDBOARD]") && script_line(f, line) && strcasecmp(line, "YES\n") == 0;
    dos::fclose(f);
    return on ? 1 : 0;
}

void cdboardtest(char modus) {
    // Without questions there is only a driver to choose when the copy step put
    // the board driver in place; otherwise the search would change nothing.
    if (modus == '1' && !datei_vorhanden(pfad_verbinden(inst().show_installpath(), "tetra-cd.sys")))
        return;
    ScreenSave copy_a;
    ScreenSave copy_b;
    endheaderf(1, 25);
    for (;;) {
        get_board_info();
        char entries[22][80] = {};
        for (int i = 0; i < CHOICES; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "cdb%02d", i + 1);
            std::snprintf(entries[i], sizeof entries[i], "%s", printvor(id));
        }
        if (board_info == 1 || board_info == 2) {
            copy_driver(board_info == 1 ? "kboard.sys" : "gboard.sys");
            break;
        }
        // Without questions the standard driver that the copy step put in place stays.
        if (modus == '1') break;
        board_notice();
        const int choice = board_choice(entries);
        if (choice == 0) abbruch_ende();
        if (choice == 1) {
            copy_driver("kboard.sys");
            break;
        }
        // Search again; the screen stays as it is.
    }
    copy_a.restore();
    copy_b.restore();
}
