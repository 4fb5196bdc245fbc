/*
 * Turns the words of the command line into fields of the shared Run record and derives the
 * settings file's name from the program's path. read_options splits each word into a letter and a
 * value, and option stores the value or acts on it at once. A faulty word is reported and the rest
 * are still read; where two words set the same field, the later wins. default_fname has to come
 * before read_options, since it overwrites r.fname and would undo a name given with /F.
 */
#include "enabler/options.h"

#include "enabler/settings.h"

namespace vxpoint {

namespace {

const char DRIVER_INI[] = "VXPOINT.INI";
const int MAX_DOT_POS = 250;

char upcase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Cuts longer text without notice and always ends it with a NUL, so size must be at least 1.
void copy_text(char* dst, const char* src, int size) {
    int i = 0;
    for (; i < size - 1 && src[i] != 0; ++i) dst[i] = src[i];
    dst[i] = 0;
}

int text_len(const char* s) {
    int n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// A NUL letter would go to the screen as a blank anyway.
char shown(char c) { return c == 0 ? ' ' : c; }

void select_socket(Run& r, const char* value) {
    char c = upcase(value[0]);
    if (c == 'A') {
        r.socket = 'A';
        r.soff = 0x00;
    } else if (c == 'B') {
        // soff is added to the controller's register numbers: register 26h of socket A is 66h for
        // socket B.
        r.socket = 'B';
        r.soff = 0x40;
    } else {
        // socket and soff keep their earlier values here, also for an empty value.
        r.io.print("Unknown Socket %c testing both sockets A & B!\n", shown(c));
    }
}

void option(Run& r, char letter, const char* value) {
    switch (letter) {
        case '5':
            r.io.lines_43_50();
            break;
        case '?':
            // Later words are still read, but a /F after /? comes too late for the name the help
            // prints.
            print_help(r);
            r.end = 1;
            break;
        case 'A':
            // The byte counts 4 KB steps: D0h is D0000h.
            r.memstart = uint8_t(getHex(value) & 0xFF);
            break;
        case 'B':
            r.saddr = getHex(value);
            break;
        case 'E':
            r.emerge = 1;
            break;
        case 'F':
            copy_text(r.fname, value, TEXT_LEN);
            break;
        case 'I':
            r.info = 1;
            break;
        case 'M':
            if (value[0] == '+') r.memoff = 0;
            break;
        case 'P':
            r.idebase = getHex(value);
            break;
        case 'S':
            select_socket(r, value);
            break;
        case 'W':
            r.wfk = 1;
            break;
        default:
            r.io.print("Unknown command line parameter - %c !\n", shown(letter));
            break;
    }
}

}  // namespace

void default_fname(Run& r, const char* argv0) {
    if (r.Driver_Flag || argv0 == nullptr) {
        copy_text(r.fname, DRIVER_INI, TEXT_LEN);
        return;
    }
    // The last dot of the file name itself: a dot in a directory name is not
    // an extension. Without one, ".INI" is added.
    int len = text_len(argv0);
    int dot = -1;
    // C:\A.B\PROG stops at the backslash and becomes C:\A.B\PROG.INI; C:\PROG.EXE becomes
    // C:\PROG.INI.
    for (int i = len - 1; i > 0 && argv0[i] != '\\' && argv0[i] != ':' && argv0[i] != '/'; --i)
        if (argv0[i] == '.') {
            dot = i;
            break;
        }
    int base_len = dot >= 0 ? dot : len;
    // A name that does not fit with ".INI" and its NUL is replaced by the fixed one, not cut.
    if (dot > MAX_DOT_POS || base_len + 4 > TEXT_LEN - 1) {
        copy_text(r.fname, DRIVER_INI, TEXT_LEN);
        return;
    }
    for (int i = 0; i < base_len; ++i) r.fname[i] = argv0[i];
    copy_text(r.fname + base_len, ".INI", TEXT_LEN - base_len);
}

void read_options(Run& r, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        if (w[0] != '/' && w[0] != '-') {
            r.io.print("ERROR: Error in command line! %s\n", w);
            continue;
        }
        // A lone "/" or "-" has no letter: it is an unknown option like any other.
        char letter = upcase(w[1]);
        const char* value = w[1] ? w + 2 : w + 1;
        // One separator is dropped, so /SB, /S:B and /S=B mean the same.
        if (value[0] == ':' || value[0] == '=') ++value;
        option(r, letter, value);
    }
}

void print_help(Run& r) {
    Platform& io = r.io;
    io.print("Following options are allowed:\n");
    io.print("  /Sx    - Socket x must be 'A' or 'B'.\n");
    io.print("  /Fname - Name of ini-file.\n");
    io.print("  /I     - Print socket info.\n");
    io.print("  /M+    - Leave memory window switched on.\n");
    io.print("  /Axx   - Startaddress of 4KByte Memory-Window (default: D0 <D0000-D0FFF>)\n");
    io.print("  /W     - Wait for pressed key at the end.\n");
    io.print("  /Bxxx  - Socket base address (default 3E0h).\n");
    io.print("  /Pxxx  - IDE port base address (for linear address space).\n");
    io.print("  /5     - Switch to 43/50 lines graphics-mode.\n");
    io.print("\nDefault ini-file is - %s\n\n", r.fname);
    io.print("Useable ini-file labels:\n");
    // strgs holds pairs of label and description; LABELS counts strings, not pairs, and must be
    // even.
    for (int i = 0; i < LABELS; i += 2) io.print("%s\t\t%s\n", strgs[i], strgs[i + 1]);
    io.print("  S_BYTE00  ... S_BYTE40  (numbers in hex and leading zeroes)\n\n");
}

}  // namespace vxpoint
