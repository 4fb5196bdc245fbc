// Title and footer bands of the installer's masks.
#include "tui/maskeh.h"

#include <string>

#include "pc/api.h"
#include "tui/extio.h"
#include "tui/sprach.h"

namespace {

// The language screen comes before the catalogue, so its texts are built in.
constexpr const char* kTitle =
    "   VANTREX Installation Program    (C) 1997 VANTREX    Version HD1.04";
constexpr const char* kThanks = "       *** Thank you for choosing a VANTREX product! *** ";
constexpr const char* kHeading = "CHOOSE YOUR  LANGUAGE !                                     ";
constexpr const char* kLegend =
    " entry ENTER : Selection O.K       \x19\x18  : Change Selection       ESC : EXIT";

// Rows 23 and 24 blanked across the width, the frame over rows 23-25, the
// legend in yellow at (spalte + 1, zeile - 1).
void footer_band(int spalte, int zeile, const char* legend) {
    con::text_background(CBLUE);
    con::text_colour(14);
    clear(1, 23, 80, 24);
    rahmen1(79, 3, 1, 23, CLIGHTBLUE, 0);
    con::text_colour(14);
    write_at(spalte + 1, zeile - 1, legend);
}

}  // namespace

void headermenu(int spalte, int zeile) {
    con::text_background(3);
    con::text_colour(0);
    write_at(spalte, zeile + 1, kTitle);
    write_at(spalte, zeile + 2, kThanks);
}

void hauptmenu(int spalte, int zeile) {
    con::text_colour(14);
    con::text_background(CBLUE);
    write_at(spalte, zeile, kHeading);
    con::text_colour(CLIGHTBLUE);
    write_at(spalte - 2, zeile + 1, std::string(62, '\xC4').c_str());
}

void headermenuf(int spalte, int zeile) {
    con::text_background(3);
    con::text_colour(0);
    write_at(spalte, zeile + 1, printvor("mai02"));
    write_at(spalte, zeile + 2, printvor("mai08"));
}

void endheader(int spalte, int zeile) { footer_band(spalte, zeile, kLegend); }

void endheaderf(int spalte, int zeile) { footer_band(spalte, zeile, printvor("fea00")); }
