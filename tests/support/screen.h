// Reading the last screen of a headless run, as the test rigs share it.
#pragma once

#include <string>

#include "pc/front/headless.h"

namespace vxsupport {

// The text of a screen row from column x, n cells (CP437 bytes).
inline std::string cells(const pc::RunResult& r, int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(r.ch(x + i, y));
    return s;
}

// Whether `text` stands anywhere on the screen.
inline bool on_screen(const pc::RunResult& r, const std::string& text) {
    for (int y = 1; y <= 25; ++y)
        if (cells(r, 1, y, 80).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace vxsupport
