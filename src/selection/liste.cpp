// The selection list: up to 22 entries in two columns, marked with Space (and
// keypad + / - when several may be chosen), finished with F10.
#include "selection/liste.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "instcore/script.h"
#include "pc/api.h"
#include "selection/features.h"
#include "tui/extio.h"
#include "tui/sprach.h"

namespace {

constexpr int SLOT = 80;
constexpr int HILFE_ZEILE = 18;   // help line k goes to row 18 + k
constexpr int HILFE_BREITE = 72;  // columns 5..76, inside the help box
constexpr int MIT_HILFE = 20;     // entries 0..19 have help lines

struct Optionen {
    bool pflicht = true;  // a mark is required before F10
    bool mehrere = false;
};

// The state of one run of the list. slots is the caller's array and is rewritten on marking; text
// keeps the plain entries from which both forms are built.
struct Liste {
    char (*slots)[SLOT];
    int anzahl;
    Optionen opt;
    Marks marken;
    char text[LISTE_MAX][SLOT];  // the plain texts, to put back on unmarking
    int n = 0;                   // entry under the highlight
};

void copy_slot(char* slot, const std::string& s) { std::snprintf(slot, SLOT, "%s", s.c_str()); }

// Entries 0 to 9 stand in column 5, rows 7 to 16; from entry 10 on they stand in column 40, again
// from row 7, so entry 21 is in row 18.
int spalte(int i) { return i < 10 ? 5 : 40; }
int zeile(int i) { return i < 10 ? 7 + i : i - 3; }

std::string unmarkiert_form(const Liste& l, int i) {
    return laengeanpassen(nicht_markiert(l.text[i]).c_str(), LISTE_BREITE);
}

std::string markiert_form(const Liste& l, int i) {
    return markiert(laengeanpassen(l.text[i], LISTE_BREITE).c_str(), LISTE_BREITE);
}

// A marked entry is shown from its slot, which markieren has already given the marked form; others
// are built from the plain text. The mark must therefore be set before drawing.
void zeichne(const Liste& l, int i, int farbe, int hintergrund) {
    std::string s = l.marken.v[i] == 1 ? std::string(l.slots[i]) : unmarkiert_form(l, i);
    zeige(s.c_str(), spalte(i), zeile(i), farbe, hintergrund);
}

// The entry in its form and colour: highlighted, marked or plain.
void zeichne_normal(const Liste& l, int i) {
    if (i == l.n)
        zeichne(l, i, 0, 3);
    else
        zeichne(l, i, l.marken.v[i] == 1 ? 15 : 14, CBLUE);
}

void alle_zeichnen(const Liste& l) {
    for (int i = 0; i < l.anzahl; ++i) zeichne_normal(l, i);
}

void markieren(Liste& l, int i) {
    l.marken.v[i] = 1;
    // Built from text, not from the slot, so marking twice does not add a second pair of arrows.
    copy_slot(l.slots[i], markiert_form(l, i));
}

void entmarken(Liste& l, int i, int16_t marke) {
    l.marken.v[i] = marke;
    copy_slot(l.slots[i], l.text[i]);
}

bool eine_markiert(const Liste& l) {
    for (int i = 0; i < l.anzahl; ++i)
        if (l.marken.v[i] == 1) return true;
    return false;
}

// The first line after [FEATURES]: name|OK|ONE. A line without '|' leaves
// both options set.
Optionen optionen_lesen() {
    Optionen o;
    o.mehrere = true;
    dos::FILE* f = script_open();
    char buf[SCRIPT_LINE] = "";
    bool da = script_find(f, "[FEATURES]", true) && script_line(f, buf);
    dos::fclose(f);
    if (!da) return o;
    const std::string zeile_ = ohne_zeilenende(buf);
    size_t a = zeile_.find('|');
    if (a == std::string::npos) return o;
    size_t b = zeile_.find('|', a + 1);
    std::string zweites =
        zeile_.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    // "Name|OK|ONE" makes the selection optional and single; "Name|X" keeps it required and
    // multiple.
    o.pflicht = !gleich_ohne_fall(zweites, "OK");
    if (b != std::string::npos) o.mehrere = !gleich_ohne_fall(zeile_.substr(b + 1), "ONE");
    return o;
}

void fehlende_auswahl() {
    ScreenSave bild;
    auswahl_meldung();
    con::bios_key_wait();
    bild.restore();
}

void taste_behandeln(Liste& l, int taste, const char* praefix) {
    // In single choice, Space first clears the old mark, the highlighted entry's too. That entry
    // then reads -1 below and is marked again, so Space on the marked entry keeps it.
    if (taste == LT_LEER && !l.opt.mehrere) {
        for (int i = 0; i < l.anzahl; ++i) {
            if (l.marken.v[i] != 1) continue;
            entmarken(l, i, -1);
            zeichne(l, i, 14, CBLUE);
        }
    }
    switch (taste) {
        case LT_RUNTER:
            l.n = (l.n + 1) % l.anzahl;
            break;
        case LT_HOCH:
            // Adding anzahl first keeps the result from going negative: with 5 entries, 0 goes to
            // 4. anzahl is at least 1 here, as inhalt_fenster returns early for an empty list.
            l.n = (l.n + l.anzahl - 1) % l.anzahl;
            break;
        case LT_ENDE:
            l.n = l.anzahl - 1;
            break;
        case LT_ANFANG:
            l.n = 0;
            break;
        default:
            break;
    }
    if (l.n < MIT_HILFE) {
        // 73 clears 72 columns, the width of a help line, in rows 19 and 20; without it a shorter
        // text would leave the end of the old one.
        loescheinhalt(5, 19, 73, 2, CBLUE, 14);
        hilfetext(l.n, praefix);
    }
    if (taste == LT_LEER) {
        int16_t vorher = l.marken.v[l.n];
        if (vorher == 1) {
            entmarken(l, l.n, -1);
            zeichne(l, l.n, 0, 3);
        } else {
            markieren(l, l.n);
            zeichne(l, l.n, vorher == 0 ? 15 : 0, 3);
        }
        return;
    }
    // The highlight may have moved, so the old and the new row both need drawing; Space has
    // returned above, having drawn the changed entries itself.
    alle_zeichnen(l);
    if (!l.opt.mehrere) return;
    if (taste == LT_KEINE) {
        for (int i = 0; i < l.anzahl; ++i) {
            if (l.marken.v[i] != 1) continue;
            // 0 instead of -1 records that keypad minus took the mark away; entries at -1 stay so.
            entmarken(l, i, 0);
            zeichne_normal(l, i);
        }
    } else if (taste == LT_ALLE) {
        for (int i = 0; i < l.anzahl; ++i) {
            if (l.marken.v[i] != 1) markieren(l, i);
            zeichne_normal(l, i);
        }
    }
}

Marks beenden(const Liste& l) {
    con::text_background(3);
    con::text_colour(0);
    return l.marken;
}

}  // namespace

Marks ohne_auswahl() {
    Marks m;
    for (auto& v : m.v) v = -1;
    return m;
}

std::string nicht_markiert(const char* text) { return std::string("   ") + text; }

std::string markiert(const char* text, int breite) {
    while (*text == ' ') ++text;
    std::string s(text);
    // Below 2 the length would wrap to a huge size_t. The result is at most breite + 1 long: width
    // 10 gives two arrows, a blank and up to 8 characters.
    if (breite < 2) breite = 2;
    return std::string("\x10\x10 ") + s.substr(0, size_t(breite - 2));
}

std::string mar_loeschen(const char* text, int anzahl) {
    return std::string("   ") + leerloesch(text, anzahl);
}

std::string leerloesch(const char* text, int anzahl) {
    std::string s(text);
    // Takes off the three columns that both forms put in front; a text of three or fewer has
    // nothing behind them, and substr would throw below three.
    if (s.size() <= 3 || anzahl <= 0) return "";
    return s.substr(3, size_t(anzahl));
}

std::string laengeanpassen(const char* text, int breite) {
    std::string s(text);
    if (int(s.size()) == breite) return s;
    s.resize(size_t(breite + 1), ' ');
    return s;
}

int gettasteok() {
    // High byte scan code, low byte ASCII: 4E2B is '+' on the keypad, so the '+' of the main row
    // falls to LT_NICHTS.
    switch (con::bios_key_wait()) {
        case 0x5000:
            return LT_RUNTER;
        case 0x4800:
            return LT_HOCH;
        case 0x5100:
        case 0x4F00:
            return LT_ENDE;
        case 0x4900:
        case 0x4700:
            return LT_ANFANG;
        case 0x3920:
            return LT_LEER;
        case 0x4E2B:
            return LT_ALLE;
        case 0x4A2D:
            return LT_KEINE;
        case 0x4400:
            return LT_FERTIG;
        default:
            return LT_NICHTS;
    }
}

void hilfetext(int eintrag, const char* praefix) {
    for (int k = 1; k <= 2; ++k) {
        char id[48];  // the prefix and two numbers of any size
        // With prefix "fea", entry 0 asks for "fea11" and "fea12", entry 10 for "fea111" and
        // "fea112".
        std::snprintf(id, sizeof id, "%.20s%d%d", praefix ? praefix : "", eintrag + 1, k);
        std::string text = std::string(printvor(id)).substr(0, HILFE_BREITE);
        zeige(text.c_str(), 5, HILFE_ZEILE + k, 14, CBLUE);
    }
}

void loescheinhalt(int x, int y, int anzahl, int zeilen, int hintergrund, int farbe) {
    std::string leer(size_t(anzahl > 1 ? anzahl - 1 : 0), ' ');
    for (int r = 0; r < zeilen; ++r) zeige(leer.c_str(), x, y + r, farbe, hintergrund);
}

void auswahl_meldung() {
    platzresvieren(74, 4, 4, 11, 4);
    rahmen1(74, 4, 4, 11, 12, 0);
    schatten1(74, 4, 4, 11, 9);
    zeige(printvor("feal1"), 6, 12, 0, 4);
    zeige(printvor("feal2"), 6, 13, 0, 4);
}

Marks inhalt_fenster(char (*eintraege)[80], int anzahl, int modus, const char* praefix) {
    // An empty list has nothing to choose; waiting for F10 would never end.
    if (eintraege == nullptr || anzahl <= 0) {
        con::text_background(3);
        con::text_colour(0);
        return ohne_auswahl();
    }
    Liste l{};
    l.slots = eintraege;
    l.anzahl = anzahl < LISTE_MAX ? anzahl : LISTE_MAX;
    l.marken = ohne_auswahl();
    // Copied before any marking, because markieren overwrites the caller's slots.
    for (int i = 0; i < l.anzahl; ++i) std::snprintf(l.text[i], SLOT, "%s", eintraege[i]);

    alle_zeichnen(l);
    hilfetext(0, praefix);
    int taste = gettasteok();
    // Other modes keep the defaults of Optionen: a mark is required and only one entry can hold
    // it.
    if (modus == 1) l.opt = optionen_lesen();
    bool gesehen = false;
    if (taste == LT_FERTIG) {
        if (!l.opt.pflicht) return beenden(l);
        fehlende_auswahl();
    }
    for (;;) {
        taste_behandeln(l, taste, praefix);
        taste = gettasteok();
        // gesehen remembers that a mark was required at the start. pflicht is then worked out
        // again after each key: marking an entry makes it false, unmarking the last one makes it
        // true again. With an optional selection gesehen stays false and F10 ends the list even
        // without a mark.
        if (l.opt.pflicht || gesehen) {
            gesehen = true;
            l.opt.pflicht = !eine_markiert(l);
        }
        if (taste == LT_FERTIG) {
            if (!l.opt.pflicht) return beenden(l);
            fehlende_auswahl();
        }
    }
}
