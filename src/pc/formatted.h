// printf-style text for the layer's own print functions: formatted once into a
// stack buffer when it fits (most texts do), into the heap otherwise.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <vector>

namespace pc {

// Formats `fmt` with `ap` and hands the text to `use`; the length, or a
// negative number (and `use` not called) when the format is refused.
template <class Use>
int with_formatted(const char* fmt, va_list ap, Use use) {
    va_list again;
    va_copy(again, ap);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    if (n >= 0 && size_t(n) < sizeof small) {
        va_end(again);
        return use(std::string_view(small, size_t(n))) ? n : -1;
    }
    if (n < 0) {
        va_end(again);
        return n;
    }
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, again);
    va_end(again);
    return use(std::string_view(big.data(), size_t(n))) ? n : -1;
}

}  // namespace pc
