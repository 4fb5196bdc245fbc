#include "uninstaller/ulog.h"

#include "pc/api.h"

namespace uninst {

namespace {

constexpr const char* KOEPFE[] = {"[DIRECTORY]", "[FILE]", "[OPTION]", "[CONFIG]", "[AUTOEXEC]"};

// Reads one whole line, line end included, byte by byte: a NUL byte in a
// user's start-up file is kept as it is instead of cutting the line short.
bool zeile_lesen(dos::FILE* f, std::string& zeile) {
    zeile.clear();
    int c;
    while ((c = dos::fgetc(f)) != dos::END) {
        zeile += char(c);
        if (c == '\n') return true;
    }
    return !zeile.empty();
}

std::string ohne_ende(std::string z) {
    if (!z.empty() && z.back() == '\n') z.pop_back();
    return z;
}

bool ist_kopf(const std::string& z) {
    for (const char* k : KOEPFE) {
        if (z == k) return true;
    }
    return false;
}

}  // namespace

bool abschnitt_lesen(const char* kopf, Zeilen& eintraege) {
    eintraege.clear();
    dos::FILE* f = dos::fopen("uninst.txt", "r");
    if (!f) return false;
    std::string zeile;
    bool drin = false;
    while (zeile_lesen(f, zeile)) {
        const std::string z = ohne_ende(zeile);
        if (!drin) {
            drin = z == kopf;
            continue;
        }
        if (ist_kopf(z)) break;
        if (!z.empty()) eintraege.push_back(z);
    }
    dos::fclose(f);
    return true;
}

bool zeilen_lesen(const std::string& pfad, Zeilen& zeilen) {
    zeilen.clear();
    dos::FILE* f = dos::fopen(pfad.c_str(), "r");
    if (!f) return false;
    std::string zeile;
    while (zeile_lesen(f, zeile)) zeilen.push_back(zeile);
    const bool ok = !dos::ferror(f);
    dos::fclose(f);
    return ok;
}

bool zeilen_schreiben(const std::string& pfad, const Zeilen& zeilen) {
    dos::FILE* f = dos::fopen(pfad.c_str(), "w");
    if (!f) return false;
    bool ok = true;
    for (const auto& z : zeilen) {
        if (dos::fwrite(z.data(), 1, z.size(), f) != z.size()) {
            ok = false;
            break;
        }
    }
    if (dos::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace uninst
