#include "uninstaller/umaske.h"

#include "pc/api.h"
#include "tui/extio.h"

namespace uninst {

void headermenuf(int spalte, int zeile) {
    zeige("VANTREX uninstall of the install program  (C) 1997 VANTREX  HD1.04", spalte, zeile + 1,
          0, 3);
    zeige("*** Thank you for choosing a VANTREX product! ***", spalte, zeile + 2, 0, 3);
}

// Rows 23 and 24 blanked across the width, the frame over rows 23-25, the
// answers in yellow at (spalte + 1, zeile - 1).
void endheaderf(int spalte, int zeile) {
    con::text_background(CBLUE);
    con::text_colour(14);
    clear(1, 23, 80, 24);
    rahmen1(79, 3, 1, 23, CLIGHTBLUE, 0);
    zeige("       Y=YES                                          N=NO", spalte + 1, zeile - 1, 14,
          CBLUE);
}

}  // namespace uninst
