// The uninstaller's title and footer bands: the installer's shapes with
// built-in English texts (the uninstaller has no message catalogue). The
// fills, frames, shadows and the pattern are tui/extio's.
#pragma once

namespace uninst {

void headermenuf(int spalte, int zeile);
void endheaderf(int spalte, int zeile);

}  // namespace uninst
