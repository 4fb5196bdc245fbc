// Message catalogue: the chosen language's block of language.tx$ as a list of
// lines, searched from the head on every lookup. Also the language screen and
// the two fatal exits that every step uses.
#include "tui/sprach.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "tui/desktop.h"
#include "tui/extio.h"
#include "tui/input.h"
#include "tui/maskeh.h"

Zeile* anfang = nullptr;
Zeile* z1 = nullptr;
Zeile* z2 = nullptr;

namespace {

constexpr int kReadBuffer = 135;   // one read takes at most 134 characters
constexpr int kResultLimit = 129;  // characters of a looked-up text
constexpr const char* kBlockCodes[] = {"eng", "deu", "fra", "ned", "ita", "esp"};

c_desktop* error_desktop = nullptr;
char result[kResultLimit + 1];

const char* block_code(int sprache) {
    if (sprache < 1 || sprache > 6) sprache = 1;
    return kBlockCodes[sprache - 1];
}

// A stored line keeps at most 79 characters: the node's field is 80 bytes.
Zeile* new_node(const char* line) {
    Zeile* node = new (std::nothrow) Zeile;
    speicher_fehler(node, printvor("feh05"));
    std::strncpy(node->text, line, sizeof node->text - 1);
    node->text[sizeof node->text - 1] = '\0';
    node->next = nullptr;
    return node;
}

void append_node(const char* line) {
    Zeile* node = new_node(line);
    if (anfang == nullptr) {
        anfang = node;
    } else {
        z2->next = node;
    }
    z2 = node;
}

// Both a missing file and a file without the language's messages end the same
// way: the error line, a key, and the file-error exit (whose text is still empty).
[[noreturn]] void message_file_error() {
    con::clear_screen();
    con::put_string("language.tx$  ERROR  !!!!!!!!!!!!!!!");
    con::bios_key_wait();
    datei_fehler(nullptr, printvor("feh04"));
    dos::exit(0);  // not reached: datei_fehler ends the program
}

[[noreturn]] void fatal_exit(const char* meldung) {
    std::string text = meldung != nullptr ? meldung : "";
    con::text_background(0);
    con::text_colour(7);
    con::clear_screen();
    con::go_to(1, 1);
    con::put_string(text.c_str());
    con::bios_key_wait();
    if (error_desktop != nullptr) error_desktop->sichvideo();
    speicherfrei();
    dos::exit(0);
}

void draw_language_screen() {
    Hinter_Grund_Muster();
    kopfkasten(7);
    headermenu(5, 1);
    platzresvieren(64, 15, 9, 7, CBLUE);
    rahmen1(64, 15, 9, 7, CLIGHTBLUE, 0);
    schatten1(64, 15, 9, 7, 7);
    hauptmenu(12, 8);
    endheader(1, 25);
}

}  // namespace

void set_error_desktop(c_desktop* d) { error_desktop = d; }

int sprachauswahl() {
    draw_language_screen();
    return menuwahl();
}

void text_an_verketten(int sprache) {
    speicherfrei();  // a catalogue is only ever built once per run
    dos::FILE* f = dos::fopen("language.tx$", "r");
    if (f == nullptr) message_file_error();

    const std::string code = block_code(sprache);
    const std::string begin_marker = code + "&&anf\n";
    const std::string end_marker = code + "&&end\n";
    char line[kReadBuffer];

    bool found = false;
    while (dos::fgets(line, kReadBuffer, f) != nullptr) {
        if (gleich_ohne_fall(line, begin_marker)) {
            found = true;
            break;
        }
    }
    // Comments and empty lines before the first message line are skipped; the
    // end marker there means the block holds no messages.
    bool first = false;
    while (found && dos::fgets(line, kReadBuffer, f) != nullptr) {
        if (gleich_ohne_fall(line, end_marker)) break;
        if (line[0] == '*' || line[0] == '\n') continue;
        first = true;
        break;
    }
    if (!first) {
        dos::fclose(f);
        message_file_error();
    }
    append_node(line);
    while (dos::fgets(line, kReadBuffer, f) != nullptr) {
        if (gleich_ohne_fall(line, end_marker)) break;
        if (line[0] == '*') continue;
        append_node(line);
    }
    dos::fclose(f);
}

namespace {

// Whether `text` contains `id` (not empty): the catalogue is searched for every
// message shown, and most lines do not even hold the ID's first letter. That
// letter is looked for by strchr, the rest compared in place.
bool enthaelt(const char* text, const char* id, size_t len) {
    for (const char* p = std::strchr(text, id[0]); p != nullptr; p = std::strchr(p + 1, id[0])) {
        size_t k = 1;
        while (k < len && p[k] == id[k]) ++k;
        if (k == len) return true;
    }
    return false;
}

}  // namespace

// The first stored line containing the ID answers; its text starts two
// characters after the first blank (the opening quote is skipped unseen) and
// runs to the next quote, or to the line end when the quote is missing.
const char* printvor(const char* id) {
    result[0] = '\0';
    if (id == nullptr || id[0] == '\0') return result;
    const size_t len = std::strlen(id);
    for (z1 = anfang; z1 != nullptr; z1 = z1->next) {
        if (!enthaelt(z1->text, id, len)) continue;
        const char* blank = std::strchr(z1->text, ' ');
        if (blank == nullptr || blank[1] == '\0') return result;
        const char* p = blank + 2;
        int n = 0;
        while (n < kResultLimit && p[n] != '\0' && p[n] != '"' && p[n] != '\n') {
            result[n] = p[n];
            ++n;
        }
        result[n] = '\0';
        return result;
    }
    return result;
}

void speicherfrei() {
    z1 = anfang;
    while (z1 != nullptr) {
        z2 = z1->next;
        delete z1;
        z1 = z2;
    }
    anfang = nullptr;
    z1 = z2 = nullptr;
}

void abbruch_ende(bool streams_schliessen) {
    con::text_background(0);
    con::text_colour(7);
    con::clear_screen();
    speicherfrei();
    if (streams_schliessen) dos::fcloseall();
    dos::exit(0);
}

bool gleich_ohne_fall(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void datei_fehler(dos::FILE* f, const char* meldung) {
    if (f != nullptr) return;
    fatal_exit(meldung);
}

void speicher_fehler(void* node, const char* meldung) {
    if (node != nullptr) return;
    fatal_exit(meldung);
}
