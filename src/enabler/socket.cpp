/*
 * Finds the socket whose card is to be configured. The power-up saves both sockets' power
 * registers and must come first, because the search writes those values back to a socket found
 * empty. Each pass of the search picks a socket, opens its windows from the register image, reads
 * the card's name and compares it; a rejected card gets its window registers put back. The image
 * must already be built, since it also supplies the segment the card is read through.
 */
#include "enabler/socket.h"

#include "enabler/configure.h"

namespace vxpoint {

namespace {

constexpr uint8_t TUPLE_VERS_1 = 0x15;
constexpr unsigned CIS_SEARCH = 0x100;  // tuple 15h must start in the first 256 bytes
constexpr unsigned CIS_WINDOW = 0x800;  // CIS bytes the 4 KB window can show
constexpr unsigned WALK_DONE = 300;
constexpr int ROWS = 5, ROW_LEN = 256;

const char ID_ROWS[ROWS][ROW_LEN] = {
    "ZUzuZ ovirezuzaziv",        "vantreeeeex", "Herr Wolmand", "VANTREXPCCARD-IDE",
    "VANTREXPCCARD-IDE Adapter",
};
const int ADAPTER_ROW = 4;

// Attribute memory holds its bytes at even addresses, so CIS byte k is at offset 2k; 800h such
// bytes fill the 4 KB window.
uint8_t cis_byte(Run& r, unsigned k) { return r.io.peekb(r.cis_segment(), uint16_t(2 * k)); }

bool same_text(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    // Equal here only if both texts ended together, so a mere prefix is not a match.
    return *a == *b;
}

// Prints one string of the tuple and, when ident is given, appends it there
// (at most TEXT_LEN - 1 characters in all). Returns the index of its zero.
unsigned cis_string(Run& r, unsigned k, char* ident, int& len) {
    for (; k < CIS_WINDOW; ++k) {
        uint8_t c = cis_byte(r, k);
        if (c == 0) break;
        r.io.print("%c", c);
        // Characters past the limit are still printed but no longer compared.
        if (ident != nullptr && len < TEXT_LEN - 1) ident[len++] = char(c);
    }
    return k;
}

// Leaves ident empty when no tuple 15h starts within the search range.
void walk_cis(Run& r, char* ident) {
    int len = 0;
    unsigned k = 0;
    while (k < CIS_SEARCH) {
        if (cis_byte(r, k) != TUPLE_VERS_1) {
            // A tuple is its code, a link byte and link more bytes: link 3 at k = 0 leads to 5. A
            // link of 0 still moves on by 2, and FFh moves 257, which ends the search.
            k += cis_byte(r, k + 1) + 2u;
            continue;
        }
        r.io.print("Found PCCARD: ");
        r.major = cis_byte(r, k + 2);
        r.minor = cis_byte(r, k + 3);
        k += 4;
        // The space between the names is only printed; ident gets them joined, so AB and CD
        // compare as ABCD.
        k = cis_string(r, k, ident, len) + 1;  // manufacturer
        r.io.print(" ");
        k = cis_string(r, k, ident, len) + 1;  // product name
        r.io.print(" ");
        cis_string(r, k, nullptr, len);  // additional information, not compared
        r.io.print(" V%d.%d\n", r.major, r.minor);
        // Any value from CIS_SEARCH up ends the loop, so only the first tuple 15h counts.
        k = WALK_DONE;
    }
    ident[len] = 0;
}

bool accepted(Run& r, const char* ident, const char (*rows)[ROW_LEN]) {
    if (!r.build.id_table) return same_text(ident, ID_ROWS[ADAPTER_ROW]);
    for (int i = 0; i < ROWS; ++i)
        if (same_text(ident, rows[i])) return true;
    return false;
}

// Step 1 of the loop: which socket to try now; sets end when there is none.
void choose_socket(Run& r) {
    if (r.socket == 'S') {
        if ((reg_read(r, 0x00, reg::STATUS) & reg::CARD_DETECT) == reg::CARD_DETECT) {
            r.socket = 'A';
            // sockets_left stays 1 on this path alone, which lets find_card go on to socket B if
            // the card in A is rejected.
            r.soff = 0x00;
            return;
        }
        reg_write(r, 0x00, reg::POWER, r.ensave1);
        if (reg_read(r, 0x40, reg::STATUS) & reg::CARD_DETECT) {
            r.socket = 'B';
            r.soff = 0x40;
            r.sockets_left = 0;
            return;
        }
        reg_write(r, 0x40, reg::POWER, r.ensave2);
        r.io.print("ERROR: There is no PCCARD in socket A and B !\n");
        r.end = 1;
        return;
    }
    r.sockets_left = 0;
    if ((rd(r, reg::STATUS) & reg::CARD_DETECT) != reg::CARD_DETECT) {
        r.io.print("ERROR: There is no PCCARD in Socket %c!\n", r.socket);
        r.end = 1;
        wr(r, reg::POWER, r.socket == 'B' ? r.ensave2 : r.ensave1);
    }
}

// Steps 3-8: open the socket's windows from the image and read the card's name.
void open_and_identify(Run& r, char* ident) {
    // Going downwards writes the window enable register last, after the I/O addresses it switches
    // on.
    for (int reg = reg::IO_SAVE_LAST; reg >= reg::WIN_ENABLE; --reg) {
        if (!reg_flag(r.allregs, reg)) continue;
        r.iosafe[reg - reg::WIN_ENABLE] = rd(r, uint8_t(reg));
        wr(r, uint8_t(reg), reg_value(r.allregs, reg));
    }
    for (int i = 0; i < COREGS; ++i)
        r.io.pokeb(r.cis_segment(), uint16_t(CONFIG_REG_BASE + 2 * i), r.coregs[2 * i]);
    for (int reg = reg::MEM0_START; reg <= reg::MEM0_OFFSET + 1; ++reg) {
        r.winsafe[reg - reg::MEM0_START] = rd(r, uint8_t(reg));
        wr(r, uint8_t(reg), reg_value(r.allregs, reg));
    }
    // winsafe is overwritten when a second socket is tried, so the offset is recorded with it.
    r.win_kept = true;
    r.win_soff = r.soff;
    r.win_enable_before = rd(r, reg::WIN_ENABLE);
    wr(r, reg::WIN_ENABLE, reg::WIN_CIS);
    walk_cis(r, ident);
    // Closes every window of the socket once the name has been read.
    wr(r, reg::WIN_ENABLE, 0x00);
}

// Register 06h is written twice: first the value read just before the window was opened, and at
// the end of the loop the one from before the image was applied, which is what remains.
void put_back(Run& r) {
    for (int reg = reg::MEM0_START; reg <= reg::MEM0_OFFSET + 1; ++reg)
        wr(r, uint8_t(reg), r.winsafe[reg - reg::MEM0_START]);
    wr(r, reg::WIN_ENABLE, r.win_enable_before);
    for (int reg = reg::IO_SAVE_LAST; reg >= reg::WIN_ENABLE; --reg)
        if (reg_flag(r.allregs, reg)) wr(r, uint8_t(reg), r.iosafe[reg - reg::WIN_ENABLE]);
}

}  // namespace

// Selecting the index must directly precede the data access: register 03h of socket B is index 43h
// at 3E0h, with its data at 3E1h.
uint8_t reg_read(Run& r, uint16_t soff, uint8_t reg) {
    r.io.outp(r.saddr, uint8_t(reg + soff));
    return r.io.inp(uint16_t(r.saddr + 1));
}

void reg_write(Run& r, uint16_t soff, uint8_t reg, uint8_t value) {
    r.io.outp(r.saddr, uint8_t(reg + soff));
    r.io.outp(uint16_t(r.saddr + 1), value);
}

// Call once per run: a second call would save F0h as the old power value. One delay serves both
// sockets.
void power_up(Run& r) {
    r.ensave1 = reg_read(r, 0x00, reg::POWER);
    reg_write(r, 0x00, reg::POWER, reg::POWER_UP);
    reg_write(r, 0x00, reg::INTCTL, reg_read(r, 0x00, reg::INTCTL) | reg::RESET_OFF);
    r.ensave2 = reg_read(r, 0x40, reg::POWER);
    reg_write(r, 0x40, reg::POWER, reg::POWER_UP);
    reg_write(r, 0x40, reg::INTCTL, reg_read(r, 0x40, reg::INTCTL) | reg::RESET_OFF);
    r.io.delay(2000);
}

void find_card(Run& r) {
    char rows[ROWS][ROW_LEN];  // the table as the run's own copy
    for (int i = 0; i < ROWS; ++i)
        for (int j = 0; j < ROW_LEN; ++j) rows[i][j] = ID_ROWS[i][j];
    char ident[TEXT_LEN];

    r.sockets_left = 1;
    while (r.sockets_left == 1 && r.end == 0) {
        choose_socket(r);
        if (r.end) break;
        CirrusSpecial(r, uint8_t(r.soff));
        open_and_identify(r, ident);
        if (accepted(r, ident, rows)) break;

        r.io.print(r.build.blank_before_rejection
                       ? " ERROR: The PC Card in socket %c is no VANTREX PC Card!\n"
                       : "ERROR: The PC Card in socket %c is no VANTREX PC Card!\n",
                   r.socket);
        // The windows are not put back here, because the caller goes on to configure this socket.
        if (r.emerge) {
            r.end = 0;  // configured all the same
            break;
        }
        put_back(r);
        // Setting the letter to B makes the next choose_socket check that socket alone and clear
        // sockets_left, so there are at most two passes.
        if (r.sockets_left == 1) {
            r.socket = 'B';
            r.soff = 0x40;
        } else {
            r.end = 1;
        }
    }
}

}  // namespace vxpoint
