/*
 * Reads the script line by line: script_open gives the stream, script_find moves it just past a
 * header, and script_line or script_gets reads on from there. Both go through script_gets, so each
 * line arrives with a newline and fits the buffer. The stream position is the only state, so a
 * section before it is reached only by opening the script again, as script_value does for each
 * value.
 */
#include "instcore/script.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "tui/sprach.h"

std::string ohne_zeilenende(const std::string& zeile) {
    std::string t = zeile;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

std::string gross(std::string text) {
    for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool datei_vorhanden(const std::string& pfad) {
    dos::ffblk b;
    return dos::findfirst(pfad.c_str(), &b, DATEI_ATTRIBUTE) == 0;
}

dos::FILE* script_open() {
    dos::FILE* f = dos::fopen("vxinst.ini", "rt");
    // The text is looked up only when it is shown: a lookup walks the whole
    // catalogue, and the script is opened again for every file copied.
    if (f == nullptr) datei_fehler(f, printvor("feh01"));
    return f;
}

char* script_gets(char* buf, dos::FILE* f) {
    if (!dos::fgets(buf, SCRIPT_LINE, f)) return nullptr;
    size_t n = std::strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') return buf;
    // A shorter line without a newline is the last of the file and has no rest to skip.
    if (n == SCRIPT_LINE - 1) {
        // Too long for the buffer: drop the rest of it up to its line end.
        int c;
        while ((c = dos::fgetc(f)) != dos::END && c != '\n') {
        }
        // The newline replaces the 129th character: it goes to buf[128], and the end mark to
        // buf[129], the last byte of the buffer.
        n = SCRIPT_LINE - 2;
    }
    buf[n] = '\n';
    buf[n + 1] = '\0';
    return buf;
}

bool script_find(dos::FILE* f, const char* header, bool any_case) {
    char want[SCRIPT_LINE];
    std::snprintf(want, sizeof want, "%s\n", header);
    char line[SCRIPT_LINE];
    while (script_gets(line, f)) {
        if ((any_case ? strcasecmp(line, want) : std::strcmp(line, want)) == 0) return true;
    }
    return false;
}

bool script_line(dos::FILE* f, char* buf) {
    if (script_gets(buf, f)) return true;
    buf[0] = '\0';
    return false;
}

void script_value(const char* header, char* buf) {
    buf[0] = '\0';
    dos::FILE* f = script_open();
    if (script_find(f, header) && script_line(f, buf)) buf[std::strcspn(buf, "\n")] = '\0';
    dos::fclose(f);
}

int script_fields(const char* line, char (*fields)[SCRIPT_LINE], int max) {
    size_t len = std::strcspn(line, "\n");
    if (len == 0) return 0;
    int count = 0;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < len && line[end] != '|') ++end;
        if (count < max) {
            size_t n = std::min(end - start, size_t(SCRIPT_LINE - 1));
            std::memcpy(fields[count], line + start, n);
            fields[count][n] = '\0';
        }
        // Fields beyond max are counted but not stored: "a||b" with max 2 stores "a" and "" and
        // returns 3.
        ++count;
        if (end >= len) return count;
        start = end + 1;
    }
}
