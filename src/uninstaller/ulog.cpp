/*
 * Loads whole text files into one string, writes them back, and picks the entries of a bracketed
 * section out of uninst.txt. A Zeiger cuts the loaded string into views, and the section reader
 * passes those views on to its callback. They point into that string and die with it, so a
 * callback that keeps an entry has to copy it, as abschnitt_lesen does.
 */
#include "uninstaller/ulog.h"

#include <cstring>

#include "pc/api.h"

namespace uninst {

namespace {

constexpr const char* KOEPFE[] = {"[DIRECTORY]", "[FILE]", "[OPTION]", "[CONFIG]", "[AUTOEXEC]"};

std::string_view ohne_ende(std::string_view z) {
    if (!z.empty() && z.back() == '\n') z.remove_suffix(1);
    return z;
}

bool ist_kopf(std::string_view z) {
    for (const char* k : KOEPFE) {
        if (z == k) return true;
    }
    return false;
}

}  // namespace

bool abschnitt_je(const char* kopf, const std::function<void(std::string_view)>& je) {
    std::string text;
    if (!text_lesen("uninst.txt", text)) return false;
    Zeiger zeiger(text);
    bool drin = false;
    for (std::string_view zeile; zeiger.naechste(zeile);) {
        const std::string_view z = ohne_ende(zeile);
        if (!drin) {
            drin = z == kopf;
            continue;
        }
        // A repeat of the wanted header ends the section too, so only its first block is read.
        if (ist_kopf(z)) break;
        if (!z.empty()) je(z);
    }
    return true;
}

bool abschnitt_lesen(const char* kopf, Zeilen& eintraege) {
    eintraege.clear();
    return abschnitt_je(kopf, [&](std::string_view z) { eintraege.emplace_back(z); });
}

bool text_lesen(const std::string& pfad, std::string& text) {
    text.clear();
    dos::FILE* f = dos::fopen(pfad.c_str(), "r");
    if (!f) return false;
    constexpr size_t BLOCK = 8 << 10;  // small enough for the DOS build's heap
    size_t n = 0;
    do {
        const size_t da = text.size();
        text.resize(da + BLOCK);
        n = dos::fread(text.data() + da, 1, BLOCK, f);
        // Trims the unfilled part of the block. A file of exactly 8192 bytes needs a second read,
        // which gives 0 and ends the loop.
        text.resize(da + n);
    } while (n == BLOCK);
    const bool ok = !dos::ferror(f);
    dos::fclose(f);
    return ok;
}

bool text_schreiben(const std::string& pfad, const std::string& text) {
    dos::FILE* f = dos::fopen(pfad.c_str(), "w");
    if (!f) return false;
    bool ok = text.empty() || dos::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered data may only be written out at the close, so a failed close counts as a failed
    // write.
    if (dos::fclose(f) != 0) ok = false;
    return ok;
}

bool Zeiger::naechste(std::string_view& zeile) {
    if (an_ >= text_.size()) return false;
    const void* lf = std::memchr(text_.data() + an_, '\n', text_.size() - an_);
    // "ab\ncd" gives "ab\n" and then "cd": the last line may lack its newline.
    const size_t ende = lf ? size_t(static_cast<const char*>(lf) - text_.data()) + 1 : text_.size();
    zeile = std::string_view(text_).substr(an_, ende - an_);
    an_ = ende;
    return true;
}

}  // namespace uninst
