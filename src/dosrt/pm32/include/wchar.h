/* The kit's C library for DOS: wide characters exist only as types. */
#pragma once
#include <stddef.h>
#include <stdarg.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef unsigned int wint_t;
/* A plain struct, so callers can keep one by value and clear it with an empty initialiser. */
typedef struct { int count; unsigned value; } mbstate_t;
/* wint_t is unsigned, so this is 0xFFFFFFFF: compare with WEOF itself, as a test for a value below
   zero can't succeed. */
#define WEOF ((wint_t)-1)
size_t wcslen(const wchar_t* s);
/* In the wmem functions n counts wide characters, not bytes, unlike the mem functions of string.h. */
wchar_t* wmemcpy(wchar_t* d, const wchar_t* s, size_t n);
wchar_t* wmemmove(wchar_t* d, const wchar_t* s, size_t n);
wchar_t* wmemset(wchar_t* d, wchar_t c, size_t n);
int wmemcmp(const wchar_t* a, const wchar_t* b, size_t n);
wchar_t* wmemchr(const wchar_t* s, wchar_t c, size_t n);
size_t mbrlen(const char* s, size_t n, mbstate_t* ps);
size_t mbrtowc(wchar_t* w, const char* s, size_t n, mbstate_t* ps);
size_t wcrtomb(char* s, wchar_t w, mbstate_t* ps);
int mbsinit(const mbstate_t* ps);
wint_t btowc(int c);
long wcstol(const wchar_t* s, wchar_t** end, int base);
unsigned long wcstoul(const wchar_t* s, wchar_t** end, int base);
long long wcstoll(const wchar_t* s, wchar_t** end, int base);
unsigned long long wcstoull(const wchar_t* s, wchar_t** end, int base);
float wcstof(const wchar_t* s, wchar_t** end);
double wcstod(const wchar_t* s, wchar_t** end);
long double wcstold(const wchar_t* s, wchar_t** end);
int vswprintf(wchar_t* s, size_t n, const wchar_t* fmt, va_list ap);
int wctob(wint_t c);
#ifdef __cplusplus
}
#endif
