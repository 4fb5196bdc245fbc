#include "uninstaller/uninst.h"

#include "pc/api.h"
#include "uninstaller/umaske.h"
#include "uninstaller/uschritte.h"

namespace uninst {

namespace {

void hinter_maske() {
    Hinter_Grund_Muster();
    platzresvieren(74, 4, 4, 1, 3);
    rahmen1(74, 4, 4, 1, 11, 0);
    schatten1(74, 4, 4, 1, 9);
    headermenuf(9, 1);
    endheaderf(1, 25);
    platzresvieren(70, 12, 6, 8, 1);
    rahmen1(70, 12, 6, 8, 9, 0);
    schatten1(70, 12, 6, 8, 7);
}

void text() {
    con::text_colour(14);
    con::text_background(1);
    schreibe(7, 9, "ATTENTION");
    schreibe(7, 11, "This program will delete all files copied by VXINST.EXE and ");
    schreibe(7, 12, "will remove all entries from the CONFIG.SYS and AUTOEXEC.BAT ");
    schreibe(7, 13, "added by VXINST.EXE.");
    schreibe(7, 15, "Do you want to continue  <Y/N> ?");
}

// A key; an extended key is read whole and gives 0.
int taste() {
    const int c = con::get_key();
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
    con::text_background(1);
    con::text_colour(15);
    schreibe(7, 17, "DELETING:");
    platzresvieren(50, 3, 19, 16, 1);
    rahmen1(50, 3, 19, 16, 9, 0);
}

void ende() {
    platzresvieren(70, 4, 6, 12, 3);
    rahmen1(70, 4, 6, 12, 11, 0);
    con::text_colour(0);
    con::text_background(3);
    schreibe(20, 13, "UNINSTALL successfully completed");
    schreibe(27, 14, "press any key to exit");
    taste();
    schwarz();
    con::cursor(con::Cursor::normal);
    con::clear_screen();
}

}  // namespace

}  // namespace uninst

int uninst_main(pc::Program&) {
    using namespace uninst;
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
    ver_loeschen();
    sicherungen_weg();
    ende();
    return 0;
}
