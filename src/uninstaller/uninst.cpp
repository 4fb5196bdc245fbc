/*
 * Runs the uninstaller from the log check to the closing screen. If uninst.txt cannot be opened,
 * the run ends before any mask is drawn; otherwise nothing is deleted until Y is pressed. The
 * removal steps share no data in memory: those that need the log read their own section of it, and
 * a failed read or write ends the program inside the step.
 */
#include "uninstaller/uninst.h"

#include "pc/api.h"
#include "tui/extio.h"
#include "uninstaller/umaske.h"
#include "uninstaller/uschritte.h"

namespace uninst {

namespace {

void hinter_maske() {
    Hinter_Grund_Muster();
    kopfkasten(9);
    headermenuf(9, 1);
    endheaderf(1, 25);
    platzresvieren(70, 12, 6, 8, 1);
    rahmen1(70, 12, 6, 8, 9, 0);
    schatten1(70, 12, 6, 8, 7);
}

void text() {
    zeige("ATTENTION", 7, 9, 14, 1);
    zeige("This program will delete all files copied by VXINST.EXE and ", 7, 11, 14, 1);
    zeige("will remove all entries from the CONFIG.SYS and AUTOEXEC.BAT ", 7, 12, 14, 1);
    zeige("added by VXINST.EXE.", 7, 13, 14, 1);
    zeige("Do you want to continue  <Y/N> ?", 7, 15, 14, 1);
}

// A key; an extended key is read whole and gives 0.
int taste() {
    const int c = con::get_key();
    // Without the second read, the scan code would pass for an answer: Shift+F6 gives 0, then 59h,
    // which is 'Y'.
    if (c == 0) {
        con::get_key();
        return 0;
    }
    return c;
}

void schwarz() {
    con::text_background(0);
    con::text_colour(7);
}

void fortschritt() {
    zeige("DELETING:", 7, 17, 15, 1);
    // Leaves background 1 set, which zeige_name relies on as it sets only the text colour; its 48
    // cells fill columns 20-67 inside this frame.
    platzresvieren(50, 3, 19, 16, 1);
    rahmen1(50, 3, 19, 16, 9, 0);
}

void ende() {
    platzresvieren(70, 4, 6, 12, 3);
    rahmen1(70, 4, 6, 12, 11, 0);
    zeige("UNINSTALL successfully completed", 20, 13, 0, 3);
    zeige("press any key to exit", 27, 14, 0, 3);
    taste();
    schwarz();
    con::cursor(con::Cursor::normal);
    con::clear_screen();
}

}  // namespace

}  // namespace uninst

int uninst_main(pc::Program&) {
    using namespace uninst;
    reset_colours();  // the shared primitives draw in the colour screens start from
    dos::FILE* log = dos::fopen("uninst.txt", "r");
    if (!log) {
        schwarz();
        con::clear_screen();
        return 0;
    }
    dos::fclose(log);

    hinter_maske();
    text();
    for (;;) {
        const int c = taste();
        if (c == 'y' || c == 'Y') break;
        if (c == 'n' || c == 'N') {
            schwarz();
            con::clear_screen();
            con::cursor(con::Cursor::normal);
            dos::fcloseall();
            return 0;
        }
    }

    fortschritt();
    datei_loeschen();
    antraege_autoexec();
    antraege_config();
    option_weg();
    // Must follow the four steps above, because it deletes the uninst.txt they read.
    ver_loeschen();
    sicherungen_weg();
    arbeitsdateien_weg();
    ende();
    return 0;
}
