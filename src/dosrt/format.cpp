// printf's formatter, small enough for a driver: integers in decimal and hex,
// characters and strings, with the flags, widths and precisions a DOS program
// prints its tables with.
#include "dosrt/dos.h"

namespace dosrt {

namespace {

struct Sink {
    char* buf;  // null: straight to standard output, in chunks, '\n' as CR LF
    // total counts every character asked for, even one that no longer fits, but not the CR added
    // before a newline.
    unsigned size, at, total;
    char chunk[64];
    unsigned fill;

    void put(char c) {
        ++total;
        if (buf != nullptr) {
            // One byte stays free for the closing NUL; with size 0 nothing is stored.
            if (at + 1 < size) buf[at++] = c;
            return;
        }
        if (c == '\n') {
            // Keeps CR and LF in one chunk: at fill 63 the pair would need 65 bytes, so the 63 go
            // out first.
            if (fill + 2 > sizeof chunk) flush();
            chunk[fill++] = '\r';
        }
        chunk[fill++] = c;
        if (fill == sizeof chunk) flush();
    }
    void flush() {
        if (buf == nullptr && fill > 0) write(1, chunk, fill);
        fill = 0;
    }
};

void pad(Sink& s, char c, int n) {
    while (n-- > 0) s.put(c);
}

// Walks the format once, taking arguments in order: a '*' width, then a '*' precision, then the
// value. Text conversions finish in their own branch; everything below it is a number.
void run(Sink& s, const char* f, va_list ap) {
    for (; *f; ++f) {
        if (*f != '%') {
            s.put(*f);
            continue;
        }
        ++f;
        bool left = false, zero = false, plus = false, space = false;
        for (;; ++f) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else if (*f == '+')
                plus = true;
            else if (*f == ' ')
                space = true;
            else
                break;
        }
        int width = 0, prec = -1;
        if (*f == '*') {
            width = va_arg(ap, int);
            // As in standard printf, a negative '*' width means left-aligned: -5 acts like the
            // flag '-' with width 5.
            if (width < 0) left = true, width = -width;
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        }
        if (*f == '.') {
            ++f;
            prec = 0;
            if (*f == '*') {
                // A negative value here counts as no precision at all, since the tests below look
                // only for prec >= 0 or prec < 0.
                prec = va_arg(ap, int);
                ++f;
            } else {
                while (*f >= '0' && *f <= '9') prec = prec * 10 + (*f++ - '0');
            }
        }
        while (*f == 'l' || *f == 'h') ++f;  // int and long are both 32 bits here
        const char conv = *f;
        // The format ended inside a conversion; going on would let the loop's ++f step past the
        // NUL.
        if (conv == 0) break;
        if (conv == 'c' || conv == 's' || conv == '%') {
            char one[1];
            const char* str = one;
            int n = 1;
            if (conv == 'c') {
                one[0] = char(va_arg(ap, int));
            } else if (conv == '%') {
                one[0] = '%';
            } else {
                str = va_arg(ap, const char*);
                if (str == nullptr) str = "(null)";
                n = 0;
                while (str[n] && (prec < 0 || n < prec)) ++n;
            }
            // Text is padded with blanks only; the zero flag has no effect here.
            if (!left) pad(s, ' ', width - n);
            for (int i = 0; i < n; ++i) s.put(str[i]);
            if (left) pad(s, ' ', width - n);
            continue;
        }
        unsigned long v;
        bool neg = false;
        unsigned base = 10;
        const char* digits = "0123456789abcdef";
        if (conv == 'd' || conv == 'i') {
            long x = va_arg(ap, long);
            neg = x < 0;
            // Negating as unsigned keeps the lowest long correct: -2147483648 becomes 2147483648,
            // which a long cannot hold.
            v = neg ? 0ul - (unsigned long)x : (unsigned long)x;
        } else {
            v = va_arg(ap, unsigned long);
            if (conv == 'x') base = 16;
            if (conv == 'X') base = 16, digits = "0123456789ABCDEF";
        }
        // Holds the digits lowest first, at most 10 for 32 bits; zeros from a precision are never
        // stored here, so a large one cannot overrun it.
        char num[12];
        int n = 0;
        while (v != 0) {
            num[n++] = digits[v % base];
            v /= base;
        }
        // Zero yields no digits above, so the default minimum of 1 prints "0", while "%.0d" prints
        // nothing for it.
        int min_digits = prec >= 0 ? prec : 1;
        const int zeros = n < min_digits ? min_digits - n : 0;
        const char sign = neg ? '-' : plus ? '+' : space ? ' ' : 0;
        const int len = n + zeros + (sign ? 1 : 0);
        // Blanks go before the sign, zeros after it: "%06d" with -42 has len 3 and gives "-00042".
        // A precision turns the zero flag off, so "%06.3d" with -7 gives "  -007".
        if (!left && !(zero && prec < 0)) pad(s, ' ', width - len);
        if (sign) s.put(sign);
        if (!left && zero && prec < 0) pad(s, '0', width - len);
        pad(s, '0', zeros);
        while (n > 0) s.put(num[--n]);
        if (left) pad(s, ' ', width - len);
    }
}

}  // namespace

// Returns the full length even when the text is cut: "hello" with size 4 stores "hel" and a NUL
// and returns 5. buf must not be null, which would select standard output.
int vformat(char* buf, unsigned size, const char* fmt, va_list ap) {
    Sink s{buf, size, 0, 0, {}, 0};
    run(s, fmt, ap);
    if (size > 0) buf[s.at] = 0;
    return int(s.total);
}

int format(char* buf, unsigned size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vformat(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

int vprintf(const char* fmt, va_list ap) {
    Sink s{nullptr, 0, 0, 0, {}, 0};
    run(s, fmt, ap);
    // A chunk goes out by itself only when full or short of room for a CR LF, so the rest must be
    // sent here.
    s.flush();
    return int(s.total);
}

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vprintf(fmt, ap);
    va_end(ap);
    return n;
}

}  // namespace dosrt
