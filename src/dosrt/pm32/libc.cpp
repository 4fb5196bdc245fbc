// The C library functions the kit and the C++ library headers use: memory,
// strings, character classes, number conversions.
#define VX_LIBC_SOURCE  // the out-of-line definitions of what string.h inlines
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

// The conversions below store ERANGE here and don't clear it on success, so a caller that wants to
// detect overflow sets it to 0 first.
int errno = 0;

// Four bytes a store where the length allows, and no store where the memory
// already holds the value (zeroed memory cleared again, a screen put back over
// itself): an emulated CPU pays dearly for each store, whatever its width, and
// little for a read. Sixteen bytes are compared at once, as each branch ends
// a block of translated code. A 386 takes unaligned words as they come.
namespace {
using word32 = uint32_t __attribute__((may_alias, aligned(1)));

// Works strictly upwards, each word read before a store can reach it. memmove relies on this when
// the destination lies below an overlapping source, so the order of the steps must stay.
inline void copy_up(unsigned char* dp, const unsigned char* sp, size_t n) {
    for (; n >= 16; n -= 16, dp += 16, sp += 16) {
        auto* d = reinterpret_cast<word32*>(dp);
        auto* s = reinterpret_cast<const word32*>(sp);
        // XOR leaves 0 only for equal words, so the OR of the four is 0 just when all 16 bytes
        // match; the loop then moves on without a store.
        if (((d[0] ^ s[0]) | (d[1] ^ s[1]) | (d[2] ^ s[2]) | (d[3] ^ s[3])) == 0) continue;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[3];
    }
    // At most 15 bytes are left here: up to three words, then up to three single bytes.
    for (; n >= 4; n -= 4, dp += 4, sp += 4)
        *reinterpret_cast<word32*>(dp) = *reinterpret_cast<const word32*>(sp);
    while (n--) *dp++ = *sp++;
}
}  // namespace

void* memcpy(void* d, const void* s, size_t n) {
    copy_up(static_cast<unsigned char*>(d), static_cast<const unsigned char*>(s), n);
    return d;
}

void* memmove(void* d, const void* s, size_t n) {
    auto* dp = static_cast<unsigned char*>(d);
    auto* sp = static_cast<const unsigned char*>(s);
    // Going up is right when the destination starts at or below the source, or at or past its end.
    // In between, an upward copy would overwrite source bytes not yet read.
    if (dp <= sp || dp >= sp + n) {
        copy_up(dp, sp, n);
    } else {
        // Overlapping with the destination above: from the end down.
        for (; n >= 4; n -= 4)
            *reinterpret_cast<word32*>(dp + n - 4) = *reinterpret_cast<const word32*>(sp + n - 4);
        while (n--) dp[n] = sp[n];
    }
    return d;
}

void* memset(void* d, int c, size_t n) {
    auto* dp = static_cast<unsigned char*>(d);
    // Repeats the low byte of c in all four places: 0x20 becomes 0x20202020. The cast drops the
    // higher bits of c, which would spoil the product.
    const uint32_t v = 0x01010101u * static_cast<unsigned char>(c);
    for (; n >= 16; n -= 16, dp += 16) {
        auto* w = reinterpret_cast<word32*>(dp);
        if (((w[0] ^ v) | (w[1] ^ v) | (w[2] ^ v) | (w[3] ^ v)) == 0) continue;
        w[0] = v;
        w[1] = v;
        w[2] = v;
        w[3] = v;
    }
    for (; n >= 4; n -= 4, dp += 4) *reinterpret_cast<word32*>(dp) = v;
    while (n--) *dp++ = static_cast<unsigned char>(c);
    return d;
}

int memcmp(const void* a, const void* b, size_t n) {
    auto* ap = static_cast<const unsigned char*>(a);
    auto* bp = static_cast<const unsigned char*>(b);
    // Skips equal words only. The first unequal word is left to the byte loop, because on a
    // little-endian processor comparing whole words would rank the last byte in memory highest.
    for (; n >= 4 && *reinterpret_cast<const word32*>(ap) == *reinterpret_cast<const word32*>(bp);
         n -= 4, ap += 4, bp += 4) {
    }
    for (; n; --n, ++ap, ++bp)
        if (*ap != *bp) return *ap - *bp;
    return 0;
}

void* memchr(const void* s, int c, size_t n) {
    auto* p = static_cast<const unsigned char*>(s);
    for (; n; --n, ++p)
        if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
    return nullptr;
}

size_t strlen(const char* s) {
    // A word a step from a multiple of four on (no read into another page).
    const char* p = s;
    // Steps bytewise to a multiple of four, returning at once if the string ends before it.
    for (; (uintptr_t(p) & 3) != 0; ++p)
        if (*p == '\0') return size_t(p - s);
    for (;; p += 4) {
        const uint32_t w = *reinterpret_cast<const word32*>(p);
        // The test is nonzero just when one of the four bytes is 0. For 0x00414243 the subtraction
        // gives 0xFF404142, and masking leaves 0x80000000. The byte loop after it then finds the
        // exact end.
        if (((w - 0x01010101u) & ~w & 0x80808080u) != 0) break;
    }
    while (*p) ++p;
    return size_t(p - s);
}

size_t strnlen(const char* s, size_t n) {
    // The bound is tested before the read, so s needs no terminator within its first n bytes.
    size_t k = 0;
    while (k < n && s[k]) ++k;
    return k;
}

char* strcpy(char* d, const char* s) {
    char* r = d;
    while ((*d++ = *s++)) {
    }
    return r;
}

char* strncpy(char* d, const char* s, size_t n) {
    size_t k = 0;
    for (; k < n && s[k]; ++k) d[k] = s[k];
    // Fills the rest of the n bytes with zeros. If s has n or more characters nothing is left to
    // fill, and d gets no terminator.
    memset(d + k, 0, n - k);
    return d;
}

char* strcat(char* d, const char* s) {
    strcpy(d + strlen(d), s);
    return d;
}

char* strncat(char* d, const char* s, size_t n) {
    // Up to n characters are appended and then a terminator, so d needs room for its old length
    // plus n + 1 bytes.
    char* p = d + strlen(d);
    while (n-- && *s) *p++ = *s++;
    *p = '\0';
    return d;
}

int strcmp(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    // Compared as unsigned, so characters from 0x80 up sort after ASCII although plain char is
    // signed here.
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, size_t n) {
    for (; n; --n, ++a, ++b) {
        // Stopping at a shared terminator keeps the loop from reading past the end of both strings
        // when n is larger.
        if (*a != *b || !*a) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    }
    return 0;
}

int strcoll(const char* a, const char* b) { return strcmp(a, b); }

char* strchr(const char* s, int c) {
    for (;; ++s) {
        // The match is tested before the end, so searching for 0 returns the terminator. strspn
        // must therefore check s[k] itself first, or it would count the terminator as part of the
        // set and run on.
        if (*s == char(c)) return const_cast<char*>(s);
        if (!*s) return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    const char* found = nullptr;
    for (;; ++s) {
        // Also tested before the end, so a search for 0 finds the terminator here too.
        if (*s == char(c)) found = s;
        if (!*s) return const_cast<char*>(found);
    }
}

size_t strspn(const char* s, const char* set) {
    size_t k = 0;
    while (s[k] && strchr(set, s[k])) ++k;
    return k;
}

size_t strcspn(const char* s, const char* set) {
    size_t k = 0;
    while (s[k] && !strchr(set, s[k])) ++k;
    return k;
}

char* strpbrk(const char* s, const char* set) {
    // strcspn stops at the first character from the set or at the terminator; the next line tells
    // the two apart.
    s += strcspn(s, set);
    return *s ? const_cast<char*>(s) : nullptr;
}

char* strstr(const char* s, const char* sub) { return __vx_strstr(s, sub); }

// These tests use fixed ASCII ranges and no table, so a negative value or one above 127 is simply
// in no class.
int isalnum(int c) { return isalpha(c) || isdigit(c); }
int isalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int isblank(int c) { return c == ' ' || c == '\t'; }
int iscntrl(int c) { return (c >= 0 && c < 32) || c == 127; }
int isdigit(int c) { return c >= '0' && c <= '9'; }
int isgraph(int c) { return c > 32 && c < 127; }
int islower(int c) { return c >= 'a' && c <= 'z'; }
int isprint(int c) { return c >= 32 && c < 127; }
int ispunct(int c) { return isgraph(c) && !isalnum(c); }
int isspace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
int isupper(int c) { return c >= 'A' && c <= 'Z'; }
int isxdigit(int c) { return isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The two cases lie 32 apart in ASCII: 'A' is 65 and 'a' is 97. Other values pass unchanged.
int tolower(int c) { return isupper(c) ? c + 32 : c; }
int toupper(int c) { return islower(c) ? c - 32 : c; }

int strcasecmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = tolower(static_cast<unsigned char>(*a)),
            cb = tolower(static_cast<unsigned char>(*b));
        // Equal characters that are 0 mean both strings have ended, and the difference returned is
        // then 0.
        if (ca != cb || !ca) return ca - cb;
    }
}

int strncasecmp(const char* a, const char* b, size_t n) {
    for (; n; --n, ++a, ++b) {
        int ca = tolower(static_cast<unsigned char>(*a)),
            cb = tolower(static_cast<unsigned char>(*b));
        if (ca != cb || !ca) return ca - cb;
    }
    return 0;
}

unsigned long long strtoull(const char* s, char** end, int base) {
    const char* p = s;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    // The prefix counts only if a hex digit follows. In "0xg" just the 0 is read, and end is left
    // at the x.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        isxdigit(static_cast<unsigned char>(p[2]))) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // A leading 0 selects octal and is itself read as a digit, so a lone "0" still counts as a
        // number.
        base = *p == '0' ? 8 : 10;
    }
    unsigned long long v = 0;
    bool any = false, over = false;
    for (;; ++p) {
        int c = static_cast<unsigned char>(*p), d;
        if (isdigit(c))
            d = c - '0';
        else if (isalpha(c))
            d = tolower(c) - 'a' + 10;
        else
            break;
        // Letters stand for 10 to 35, so a digit too large for the base ends the number: "129" in
        // base 8 gives 10 and stops at the 9.
        if (d >= base) break;
        any = true;
        // Below 2^58 no digit of a base up to 36 can overflow: no division.
        if (v >> 58 != 0 && v > (~0ULL - unsigned(d)) / unsigned(base)) over = true;
        // After an overflow the loop keeps consuming digits, so end lands behind the whole number
        // and not in its middle.
        v = v * unsigned(base) + unsigned(d);
    }
    // Without a single digit, end goes back to the very start, before skipped blanks and sign.
    if (end) *end = const_cast<char*>(any ? p : s);
    if (over) {
        errno = ERANGE;
        return ~0ULL;
    }
    // A minus sign wraps modulo 2^64, which strtoll undoes to get the magnitude.
    return neg ? 0 - v : v;
}

long long strtoll(const char* s, char** end, int base) {
    const char* p = s;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    // strtoull parses again from s and applies the sign itself; this look ahead only tells how to
    // read its result.
    bool neg = *p == '-';
    unsigned long long v = strtoull(s, end, base);
    unsigned long long mag = neg ? 0 - v : v;
    if (!neg && mag > (unsigned long long)LLONG_MAX) {
        errno = ERANGE;
        return LLONG_MAX;
    }
    if (neg && mag > (unsigned long long)LLONG_MAX + 1) {
        errno = ERANGE;
        return LLONG_MIN;
    }
    // Subtracting 1 first keeps the cast in range for a magnitude of 2^63, which gives LLONG_MIN.
    // For 0 the wrapped value comes back to 0.
    return neg ? -(long long)(mag - 1) - 1 : (long long)mag;
}

long strtol(const char* s, char** end, int base) {
    long long v = strtoll(s, end, base);
    // The comma expression sets errno and then returns the limit, not the error number.
    if (v > LONG_MAX) return errno = ERANGE, LONG_MAX;
    if (v < LONG_MIN) return errno = ERANGE, LONG_MIN;
    return long(v);
}

unsigned long strtoul(const char* s, char** end, int base) {
    return (unsigned long)strtoull(s, end, base);
}

int atoi(const char* s) { return int(strtol(s, nullptr, 10)); }
long atol(const char* s) { return strtol(s, nullptr, 10); }

double strtod(const char* s, char** end) {
    const char* p = s;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    double v = 0;
    if (strncasecmp(p, "inf", 3) == 0) {
        // The longer word is tried first, so that end passes all of "infinity" and not just its
        // first three letters.
        p += strncasecmp(p, "infinity", 8) == 0 ? 8 : 3;
        v = __builtin_inf();
    } else if (strncasecmp(p, "nan", 3) == 0) {
        p += 3;
        v = __builtin_nan("");
    } else {
        bool any = false;
        for (; isdigit(static_cast<unsigned char>(*p)); ++p, any = true) v = v * 10 + (*p - '0');
        if (*p == '.') {
            ++p;
            double scale = 0.1;
            // Each digit is weighted by its place: for "12.5" v is 12 and gains 5 * 0.1, giving
            // 12.5.
            for (; isdigit(static_cast<unsigned char>(*p)); ++p, any = true, scale /= 10)
                v += (*p - '0') * scale;
        }
        // A sign or a point alone is not a number: the result is 0 and end returns to the start.
        if (!any) {
            if (end) *end = const_cast<char*>(s);
            return 0;
        }
        if ((*p == 'e' || *p == 'E')) {
            // The exponent is read through q, and p follows only once a digit is found. In "2em"
            // the value is 2 and end stays at the e.
            const char* q = p + 1;
            bool eneg = false;
            if (*q == '+' || *q == '-') eneg = *q++ == '-';
            if (isdigit(static_cast<unsigned char>(*q))) {
                int e = 0;
                for (; isdigit(static_cast<unsigned char>(*q)); ++q)
                    if (e < 10000) e = e * 10 + (*q - '0');
                for (; e > 0; --e) v = eneg ? v / 10 : v * 10;
                p = q;
            }
        }
    }
    if (end) *end = const_cast<char*>(p);
    return neg ? -v : v;
}

double atof(const char* s) { return strtod(s, nullptr); }

int abs(int v) { return v < 0 ? -v : v; }
long labs(long v) { return v < 0 ? -v : v; }

double trunc(double x) {
    // From 2^52 on a double has no fraction bits. The negated test also catches NaN, which fails
    // both comparisons, and keeps the cast below within the range of long long.
    if (!(x < 4503599627370496.0 && x > -4503599627370496.0)) return x;  // whole already, or NaN
    return double((long long)x);
}
double fabs(double x) { return x < 0 ? -x : x; }

}  // extern "C"

// 64-bit division for a 32-bit processor, which the compiler calls by these
// names (shift and subtract; the kit divides 64-bit values only in a few
// conversions).
namespace {
unsigned long long udivmod(unsigned long long n, unsigned long long d, unsigned long long* rem) {
    // A zero divisor gives quotient 0 and remainder 0 instead of a processor exception.
    if (d == 0) {
        if (rem) *rem = 0;
        return 0;
    }
    if ((n | d) >> 32 == 0) {
        // The usual case, numbers of the formatter: one DIV.
        const uint32_t a = uint32_t(n), b = uint32_t(d);
        // The operands must be 32 bits wide: a 64-bit division here would call __udivdi3 and so
        // come back to this function.
        if (rem) *rem = a % b;
        return a / b;
    }
    unsigned long long q = 0, r = 0;
    // Long division in binary, with r below d after each step. For 2^32 / 3, r is 1 at bit 32, 2
    // at bit 31 and 4 at bit 30, where 3 comes off and the first quotient bit is set; the end is
    // 1431655765, remainder 1.
    for (int bit = 63; bit >= 0; --bit) {
        r = r << 1 | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= 1ULL << bit;
        }
    }
    if (rem) *rem = r;
    return q;
}
}  // namespace

extern "C" {
unsigned long long __udivdi3(unsigned long long n, unsigned long long d) {
    return udivmod(n, d, nullptr);
}
unsigned long long __umoddi3(unsigned long long n, unsigned long long d) {
    unsigned long long r;
    udivmod(n, d, &r);
    return r;
}
long long __divdi3(long long n, long long d) {
    // Divides magnitudes and then sets the sign, which rounds toward zero: -7 / 2 gives -3.
    // Negating as unsigned is defined even for LLONG_MIN.
    const bool neg = (n < 0) != (d < 0);
    unsigned long long q = udivmod(n < 0 ? 0 - (unsigned long long)n : n,
                                   d < 0 ? 0 - (unsigned long long)d : d, nullptr);
    return neg ? -(long long)q : (long long)q;
}
long long __moddi3(long long n, long long d) {
    unsigned long long r;
    udivmod(n < 0 ? 0 - (unsigned long long)n : n, d < 0 ? 0 - (unsigned long long)d : d, &r);
    // The remainder takes the sign of n alone: -7 % 2 gives -1, which fits the quotient -3, as -3
    // * 2 - 1 is -7.
    return n < 0 ? -(long long)r : (long long)r;
}
}

extern "C" unsigned long long __udivmoddi4(unsigned long long n, unsigned long long d,
                                           unsigned long long* rem) {
    // Quotient and remainder from one pass; rem may be null.
    return udivmod(n, d, rem);
}
