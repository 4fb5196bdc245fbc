// The end of the installation: the program named in [CALLS], or the closing
// screen.
#include "installer/ende.h"

#include <cstdio>
#include <optional>
#include <string>

#include "installer/install.h"
#include "instcore/objects.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/hilfe1.h"
#include "tui/sprach.h"

namespace {

constexpr size_t BEFEHL = 132;   // command buffer, terminator included
constexpr int KOMPONENTEN = 20;  // digits passed to the program

// "#" stands for the installation directory, "*" for the drive identification;
// what follows either is dropped.
std::string ersetzen(std::string text) {
    size_t p = text.find('#');
    if (p != std::string::npos) text = text.substr(0, p) + inst().show_installpath();
    p = text.find('*');
    if (p != std::string::npos) text = text.substr(0, p) + inst().show_driveid();
    return text;
}

std::string argumente(int sprache, int16_t* flags) {
    std::string s = " /" + std::to_string(sprache) + " /";
    for (int k = 1; k <= KOMPONENTEN; ++k) {
        if (flags != nullptr && flags[k] == -1) flags[k] = 0;
        s += (flags != nullptr && flags[k] == 1) ? '1' : '0';
    }
    return s;
}

// A command DOS could not take whole: say so instead of running a cut one.
void zu_lang(const std::string& befehl) {
    c_window w;
    w.win_make(2, 10, 79, 15, printvor("get04"));
    con::cursor(con::Cursor::off);
    w.win_print(printvor("cep02"));
    w.win_print(befehl.substr(0, 76).c_str());
    w.win_print("");
    w.win_print(printvor("cep03"));
    if (con::get_key() == 0) con::get_key();
}

}  // namespace

int call_extern_progs(int sprache, int16_t* flags, char** env) {
    (void)env;
    install().header(printvor("cep01"));
    dos::FILE* f = script_open();
    char zeile[SCRIPT_LINE] = "";
    // Read as it stands: a last line without its line end starts nothing.
    if (!script_find(f, "[CALLS]") || dos::fgets(zeile, SCRIPT_LINE, f) == nullptr ||
        ohne_zeilenende(zeile).empty()) {
        dos::fclose(f);
        return 0;
    }
    std::string text = ohne_zeilenende(zeile);
    bool ganz = text.size() != std::string(zeile).size();
    if (!ganz) {
        // No line end: the last line of the script starts nothing; otherwise
        // the line did not fit the buffer.
        int c = dos::fgetc(f);
        dos::fclose(f);
        if (c == dos::END) return 0;
        zu_lang(text);
        return 0;
    }
    dos::fclose(f);
    std::string befehl = ersetzen(text) + argumente(sprache, flags);
    if (befehl.size() >= BEFEHL) {
        zu_lang(befehl);
        return 0;
    }
    speicherfrei();
    dos::fcloseall();
    dos::system(befehl.c_str());
    dos::exit(0);
}

int installation_ende(int sprache) {
    install().header(printvor("ien01"));
    int taste = 0;
    do {
        std::optional<ScreenSave> bild;
        {
            c_window w;
            w.win_make(15, 6, 65, 20, printvor("ien02"));
            for (int i = 3; i <= 12; ++i) {
                char id[8];
                std::snprintf(id, sizeof id, "ien%02d", i);
                w.win_print(printvor(id));
            }
            w.win_print("");
            w.win_print(printvor("ien13"));
            taste = con::get_key();
            bild.emplace();
            if (taste == 0 && con::get_key() == 0x3B) hilfe(sprache, "$$$1111", "$$$2222");
        }
        bild->restore();
    } while (taste != 13);
    return 0;
}
