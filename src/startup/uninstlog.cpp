#include "startup/uninstlog.h"

#include "instcore/objects.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "startup/fehler.h"

std::string log_pfad() {
    std::string pfad = inst().show_installpath();
    if (pfad.empty() || pfad.back() != '\\') pfad += '\\';
    return pfad + "uninst.txt";
}

void log_anhaengen(const std::string& text) {
    dos::FILE* f = dos::fopen(log_pfad().c_str(), "a");
    if (!f) startup_fehler("feh01");
    log_anhaengen(f, text);
}

void log_anhaengen(dos::FILE* f, const std::string& text) {
    bool ok = dos::fputs(text.c_str(), f) >= 0;
    if (dos::fclose(f) != 0) ok = false;
    // An entry that is not on disk would leave a line the uninstaller cannot
    // take out again, so nothing more is changed after such a failure.
    if (!ok) startup_fehler("fehs4");
}

void log_kopf(const char* kopf) { log_anhaengen(std::string(kopf) + "\n"); }

void log_eintrag(const char* schluessel) { log_anhaengen(std::string(schluessel) + "\n"); }
