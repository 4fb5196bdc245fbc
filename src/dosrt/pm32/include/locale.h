/* The kit's C library for DOS: only the C locale. */
#pragma once
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
struct lconv {
    char* decimal_point;
    char* thousands_sep;
};
#define LC_ALL 0
#define LC_COLLATE 1
#define LC_CTYPE 2
#define LC_MONETARY 3
#define LC_NUMERIC 4
#define LC_TIME 5
typedef struct __locale_struct* __locale_t;
typedef __locale_t locale_t;
char* setlocale(int category, const char* locale);
struct lconv* localeconv(void);
#ifdef __cplusplus
}
#endif
