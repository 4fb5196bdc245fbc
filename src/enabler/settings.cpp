#include "enabler/settings.h"

namespace vxpoint {

const char* const strgs[LABELS] = {"COREGS",     "IO_WINDOW1", "IO_WINDOW2",     "IO_CONTROL",
                                   "IRQ_BYTE",   "WIN_ENABLE", "GLOBAL_CONTROL", "CD&GEN_CONTROL",
                                   "STSCHG_INT", "CSTSCHG"};

namespace {

enum Label { COREGS_L, IO_WINDOW1_L, IO_WINDOW2_L, NOT_FOUND = -1 };

// The register each one-number label sets, by label index (0: not such a label).
// clang-format off
const uint8_t LABEL_REG[LABELS] = {
    0, 0, 0, reg::IO_CONTROL, reg::INTCTL, reg::WIN_ENABLE, reg::GLOBAL_CONTROL,
    reg::CD_GEN_CONTROL, reg::STSCHG_INT, reg::CSTSCHG,
};
// clang-format on

// Pairs (register, value), ended by register FFh.
const uint8_t default_set[43] = {
    0x07, 0x99,              // I/O control: both windows 16 bit, one wait state
    0x08, 0x70, 0x09, 0x01,  // I/O window 0 start 0170h
    0x0A, 0x77, 0x0B, 0x01,  // I/O window 0 stop 0177h
    0x0C, 0x76, 0x0D, 0x03,  // I/O window 1 start 0376h
    0x0E, 0x77, 0x0F, 0x03,  // I/O window 1 stop 0377h
    0x10, 0xD0, 0x11, 0x00,  // memory window 0 start
    0x12, 0xD0, 0x13, 0xC0,  // memory window 0 stop, wait states
    0x14, 0x30, 0x15, 0x7F,  // memory window 0 card offset, attribute memory
    0x02, 0xF5,              // power and reset control
    0x05, 0xB8,              // card status change interrupt
    0x16, 0x01,              // card detect and general control
    0x1E, 0x00,              // global control
    0x03, 0x6F,              // I/O card, reset released, IRQ 15
    0x06, 0xE1,              // I/O windows 1 and 0, memory window 0
    0xFF,
};

const int LINE_READ = TEXT_LEN - 1;  // fgets size: at most 126 characters a read

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

char upcase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool same_nocase(const char* a, const char* b) {
    while (*a != 0 && upcase(*a) == upcase(*b)) ++a, ++b;
    return *a == 0 && *b == 0;
}

// The next number of a line: skips what is not a hex digit first.
bool next_number(const char*& p, uint16_t& value) {
    while (*p != 0 && !is_hex(*p)) ++p;
    if (*p == 0) return false;
    value = getHex(p);
    while (is_hex(*p)) ++p;
    return true;
}

void set_reg(Run& r, int reg, uint8_t value) {
    reg_value(r.allregs, reg) = value;
    reg_flag(r.allregs, reg) = 1;
}

void set_word(Run& r, int reg, uint16_t value) {
    reg_value(r.allregs, reg) = uint8_t(value & 0xFF);
    reg_value(r.allregs, reg + 1) = uint8_t(value >> 8);
}

// A label index of strgs, 100 + register for S_BYTExx, or NOT_FOUND.
int find_label(const char* label) {
    for (int i = 0; i < LABELS; ++i)
        if (same_nocase(label, strgs[i])) return i;
    static const char HEX[] = "0123456789ABCDEF";
    char name[] = "S_BYTExx";
    for (int reg = 0; reg < SOCKET_REGS; ++reg) {
        name[6] = HEX[reg >> 4];
        name[7] = HEX[reg & 15];
        if (same_nocase(label, name)) return 100 + reg;
    }
    return NOT_FOUND;
}

// The two windows' labels tell a missing number with their own texts.
void io_window(Run& r, const char*& p, int line, uint8_t start_reg, const char* first_missing,
               const char* second_missing) {
    uint16_t start = 0, stop = 0;
    if (!next_number(p, start)) {
        r.io.print(first_missing, line);
        return;
    }
    uint8_t old_low = reg_value(r.allregs, start_reg);
    uint8_t old_high = reg_value(r.allregs, start_reg + 1);
    set_word(r, start_reg, start);
    if (!next_number(p, stop)) {
        r.io.print(second_missing, line);
        reg_value(r.allregs, start_reg) = old_low;
        reg_value(r.allregs, start_reg + 1) = old_high;
        return;
    }
    set_word(r, start_reg + 2, stop);
}

void parse_line(Run& r, char* text, int line) {
    int n = 0;
    while (text[n] != 0 && text[n] != '\n' && text[n] != ';') ++n;
    text[n] = 0;  // the rest is a comment
    int len = 0;
    while (text[len] != 0 && text[len] != ' ' && text[len] != '=') ++len;
    if (text[len] == 0) {
        if (len > 0) r.io.print("ERROR: Unexpected EOL!!\n");
        return;
    }
    char label[TEXT_LEN];
    for (int i = 0; i < len; ++i) label[i] = text[i];
    label[len] = 0;
    const char* p = text + len;

    int found = find_label(label);
    if (found == NOT_FOUND) {
        r.io.print("INI_ERROR:%04d: Unknown label ->%s<- line ignored.\n", line, label);
        return;
    }
    uint16_t value = 0;
    if (found == COREGS_L) {
        for (int i = 0; i < COREGS; ++i) {
            if (next_number(p, value))
                r.coregs[2 * i] = uint8_t(value & 0xFF);
            else
                r.io.print("INI_ERROR:%04d: Unexpected EOL line ignored!\n", line);
        }
    } else if (found == IO_WINDOW1_L) {
        io_window(r, p, line, reg::IO0_START, "INI_ERROR:%04d: Unexpected EOL line ignored!\n",
                  "INI_ERROR:%04d: Unexpected EOL\n");
    } else if (found == IO_WINDOW2_L) {
        io_window(r, p, line, reg::IO1_START, "INI_ERROR:%04d: Unexepected EOL\n",
                  "INI_ERROR:%04d: Unexepected EOL\n");
    } else {
        int reg = found >= 100 ? found - 100 : LABEL_REG[found];
        if (next_number(p, value))
            set_reg(r, reg, uint8_t(value & 0xFF));
        else
            r.io.print("INI_ERROR:%04d: Unexpected EOL line ignored!\n", line);
    }
}

void build_image(Run& r) {
    for (uint8_t& b : r.allregs) b = 0;
    for (int i = 0; default_set[i] != 0xFF; i += 2) set_reg(r, default_set[i], default_set[i + 1]);
    // The 4 KB window at memstart shows card attribute address 0.
    reg_value(r.allregs, reg::MEM0_START) = r.memstart;
    reg_value(r.allregs, reg::MEM0_STOP) = r.memstart;
    reg_value(r.allregs, reg::MEM0_OFFSET) = uint8_t(0x100 - r.memstart);
}

void apply_idebase(Run& r) {
    if (r.idebase == 0) return;
    set_word(r, reg::IO0_START, r.idebase);
    set_word(r, reg::IO0_STOP, uint16_t(r.idebase + 0x0F));
    set_word(r, reg::IO1_START, 0);
    set_word(r, reg::IO1_STOP, 0);
    reg_value(r.allregs, reg::WIN_ENABLE) = reg::WIN_P;
}

}  // namespace

uint16_t getHex(const char* p) {
    uint16_t v = 0;
    for (; is_hex(*p); ++p) {
        char c = upcase(*p);
        v = uint16_t(v << 4 | (c <= '9' ? c - '0' : c - 'A' + 10));
    }
    return v;
}

void read_settings(Run& r) {
    bool open = r.io.open_settings(r.fname);
    if (!open) {
        r.io.print("WARNING: Ini-File \"%s\" not found!\n", r.fname);
        r.io.print("         Using defaults!\n");
        static const char DEFAULTS[] = "defaults";
        for (unsigned i = 0; i < sizeof DEFAULTS; ++i) r.fname[i] = DEFAULTS[i];
    }
    build_image(r);
    if (open) {
        char line[TEXT_LEN];
        int number = 0;
        while (r.io.read_line(line, LINE_READ) != nullptr) parse_line(r, line, ++number);
        r.io.close_settings();
    }
    // /P holds whatever the file said.
    apply_idebase(r);
}

}  // namespace vxpoint
