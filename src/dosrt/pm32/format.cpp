// The printf formatter of the kit's DOS run-time: flags - + space # 0, width and
// precision (also *), the lengths hh h l ll z, and d i u x X o c s p %.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Formats text in one pass over the format string: each conversion is parsed into flags, width,
// precision and length, its argument is fetched, and the result goes out one character at a time
// through Out. Out counts every character but stores only those that fit, so a cut result still
// reports its full length. The other three entry points all end in vsnprintf, which also writes
// the terminator.
struct Out {
    char* buf;
    size_t cap;
    size_t n = 0;
    void put(char c) {
        // One byte is kept for the terminator: with cap 4, "hello" stores "hel" while n reaches 5.
        // A cap of 0 stores nothing.
        if (n + 1 < cap) buf[n] = c;
        ++n;
    }
    void fill(char c, int count) {
        // A negative count writes nothing, so callers can pass width minus length unchecked.
        for (; count > 0; --count) put(c);
    }
};

}  // namespace

extern "C" int vsnprintf(char* buf, size_t cap, const char* fmt, va_list ap) {
    Out o{buf, cap};
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            o.put(*p);
            continue;
        }
        ++p;
        bool left = false, plus = false, space = false, alt = false, zero = false;
        // Flags come in any order. A leading 0 is taken here, so "%08d" gives the zero flag and
        // width 8.
        for (;; ++p) {
            if (*p == '-')
                left = true;
            else if (*p == '+')
                plus = true;
            else if (*p == ' ')
                space = true;
            else if (*p == '#')
                alt = true;
            else if (*p == '0')
                zero = true;
            else
                break;
        }
        int width = 0, prec = -1;
        if (*p == '*') {
            width = va_arg(ap, int);
            if (width < 0) left = true, width = -width;
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            // A point with no digits means precision 0, unlike no point at all, which leaves -1. A
            // negative * precision also counts as none.
            prec = 0;
            if (*p == '*') {
                prec = va_arg(ap, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') prec = prec * 10 + (*p++ - '0');
            }
        }
        int len = 0;  // 1 = l, 2 = ll, -1 = h, -2 = hh
        if (*p == 'l') {
            len = p[1] == 'l' ? 2 : 1;
            p += len;
        } else if (*p == 'h') {
            len = p[1] == 'h' ? -2 : -1;
            p += -len;
        } else if (*p == 'z' || *p == 'j' || *p == 't') {
            // z and t are read as int-sized arguments, as size_t is 32 bits here; j is read as 64
            // bits.
            len = *p == 'j' ? 2 : 0;
            ++p;
        }
        const char c = *p;
        // The format ended inside a conversion; what was parsed is dropped and the text so far is
        // still terminated.
        if (!c) break;
        if (c == '%') {
            o.put('%');
            continue;
        }
        if (c == 'c') {
            if (!left) o.fill(' ', width - 1);
            o.put(char(va_arg(ap, int)));
            if (left) o.fill(' ', width - 1);
            continue;
        }
        if (c == 's') {
            const char* s = va_arg(ap, const char*);
            if (!s) s = "(null)";
            // With a precision, at most that many bytes are looked at, so the string needs no
            // terminator within them.
            int n = int(prec >= 0 ? strnlen(s, size_t(prec)) : strlen(s));
            if (!left) o.fill(' ', width - n);
            for (int k = 0; k < n; ++k) o.put(s[k]);
            if (left) o.fill(' ', width - n);
            continue;
        }
        // An unknown letter is copied out after its % and takes no argument.
        if (c != 'd' && c != 'i' && c != 'u' && c != 'x' && c != 'X' && c != 'o' && c != 'p') {
            o.put('%');
            o.put(c);
            continue;
        }
        unsigned long long v;
        bool neg = false;
        if (c == 'p') {
            v = uintptr_t(va_arg(ap, void*));
            alt = true;
        } else if (c == 'd' || c == 'i') {
            long long s = len == 2   ? va_arg(ap, long long)
                          : len == 1 ? va_arg(ap, long)
                                     : va_arg(ap, int);
            // Short types arrive promoted to int and are narrowed back: %hd with 65535 prints -1.
            if (len == -1) s = short(s);
            if (len == -2) s = (signed char)s;
            neg = s < 0;
            // Negating as unsigned also works for the lowest long long, which has no positive
            // counterpart.
            v = neg ? 0ULL - (unsigned long long)s : (unsigned long long)s;
        } else {
            v = len == 2   ? va_arg(ap, unsigned long long)
                : len == 1 ? va_arg(ap, unsigned long)
                           : va_arg(ap, unsigned);
            if (len == -1) v = (unsigned short)v;
            if (len == -2) v = (unsigned char)v;
        }
        const unsigned base = c == 'o' ? 8 : (c == 'x' || c == 'X' || c == 'p') ? 16 : 10;
        const char* digits = c == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        // Digits are stored last first; a 64-bit value needs at most 22, in octal.
        char tmp[24];
        int nd = 0;
        // 32-bit values divide without the 64-bit helpers.
        if (v <= 0xFFFFFFFFu) {
            uint32_t w = uint32_t(v);
            while (w) tmp[nd++] = digits[w % base], w /= base;
        } else {
            while (v) tmp[nd++] = digits[v % base], v /= base;
        }
        // Zero produces no digits in the loops. It gets its "0" here, or from the zeros below when
        // a precision is given, so "%.0d" of 0 prints nothing.
        if (prec < 0 && nd == 0) tmp[nd++] = '0';
        int zeros = prec > nd ? prec - nd : 0;
        // "%#o" of 8 has the digits 10 and becomes 010; a precision that already adds zeros needs
        // no more.
        if (c == 'o' && alt && zeros == 0 && (nd == 0 || tmp[nd - 1] != '0')) zeros = 1;
        const char* prefix = neg ? "-" : plus && base == 10 ? "+" : space && base == 10 ? " " : "";
        // Zero gets no 0x, except for %p, which prints 0x0.
        if (alt && base == 16 && nd > 0 && !(nd == 1 && tmp[0] == '0' && c != 'p'))
            prefix = c == 'X' ? "0X" : "0x";
        const int plen = int(strlen(prefix));
        int total = plen + zeros + nd;
        // Zeros go between sign and digits: "%05d" of -42 has total 3, so zeros becomes 2 and the
        // result is -0042. A precision or the - flag turns this off.
        if (zero && !left && prec < 0 && width > total) zeros += width - total, total = width;
        if (!left) o.fill(' ', width - total);
        for (const char* q = prefix; *q; ++q) o.put(*q);
        o.fill('0', zeros);
        while (nd) o.put(tmp[--nd]);
        if (left) o.fill(' ', width - total);
    }
    // Ends the text at its length, or in the last byte when it was cut.
    if (cap) buf[o.n < cap ? o.n : cap - 1] = '\0';
    return int(o.n);
}

extern "C" int snprintf(char* buf, size_t cap, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, cap, fmt, ap);
    va_end(ap);
    return n;
}

extern "C" int vsprintf(char* buf, const char* fmt, va_list ap) {
    // There is no size to check against, so the caller's buffer must hold the whole result and its
    // terminator.
    return vsnprintf(buf, ~size_t(0) >> 1, fmt, ap);
}

extern "C" int sprintf(char* buf, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsprintf(buf, fmt, ap);
    va_end(ap);
    return n;
}
