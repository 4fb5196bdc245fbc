/* The kit's C library for DOS: memory, conversions, the end of the program. */
#pragma once
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
/* Quotient and remainder travel back together in one struct returned by value. */
typedef struct { int quot, rem; } div_t;
/* As long is 32 bits here, this holds the same range as div_t; only lldiv_t is wider. */
typedef struct { long quot, rem; } ldiv_t;
typedef struct { long long quot, rem; } lldiv_t;
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define RAND_MAX 32767
/* One byte makes a whole character, in step with MB_LEN_MAX in limits.h. */
#define MB_CUR_MAX 1
void* malloc(size_t n);
void* calloc(size_t n, size_t size);
void* realloc(void* p, size_t n);
void free(void* p);
void* aligned_alloc(size_t align, size_t n);
/* The attribute lets the compiler drop whatever follows a call, so a definition must not return. */
__attribute__((noreturn)) void abort(void);
__attribute__((noreturn)) void exit(int status);
__attribute__((noreturn)) void _Exit(int status);
__attribute__((noreturn)) void quick_exit(int status);
int atexit(void (*fn)(void));
int at_quick_exit(void (*fn)(void));
int atoi(const char* s);
long atol(const char* s);
long long atoll(const char* s);
double atof(const char* s);
/* Clamps to the 32-bit range: "3000000000" gives 2147483647 with errno set to ERANGE. */
long strtol(const char* s, char** end, int base);
unsigned long strtoul(const char* s, char** end, int base);
long long strtoll(const char* s, char** end, int base);
unsigned long long strtoull(const char* s, char** end, int base);
double strtod(const char* s, char** end);
float strtof(const char* s, char** end);
long double strtold(const char* s, char** end);
int abs(int v);
long labs(long v);
long long llabs(long long v);
div_t div(int a, int b);
ldiv_t ldiv(long a, long b);
lldiv_t lldiv(long long a, long long b);
int rand(void);
void srand(unsigned seed);
char* getenv(const char* name);
int system(const char* command);
void qsort(void* base, size_t n, size_t size, int (*cmp)(const void*, const void*));
/* The array must already be sorted in the order cmp defines, or a present key can be missed. */
void* bsearch(const void* key, const void* base, size_t n, size_t size,
              int (*cmp)(const void*, const void*));
int mblen(const char* s, size_t n);
int mbtowc(wchar_t* w, const char* s, size_t n);
int wctomb(char* s, wchar_t w);
size_t mbstowcs(wchar_t* d, const char* s, size_t n);
size_t wcstombs(char* d, const wchar_t* s, size_t n);
#ifdef __cplusplus
}
#endif
