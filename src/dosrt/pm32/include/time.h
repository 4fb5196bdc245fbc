/* The kit's C library for DOS: time types. */
#pragma once
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
/* Signed and 32 bits wide, so the largest value is 2147483647. */
typedef long time_t;
typedef long clock_t;
/* Whole-number division by this drops the part of a second: 45 ticks give 2. */
#define CLOCKS_PER_SEC 18
struct tm {
    /* tm_mon counts from 0 and tm_year from 1900. */
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};
struct timespec {
    time_t tv_sec;
    long tv_nsec;
};
clock_t clock(void);
time_t time(time_t* t);
double difftime(time_t a, time_t b);
time_t mktime(struct tm* t);
char* asctime(const struct tm* t);
char* ctime(const time_t* t);
struct tm* gmtime(const time_t* t);
struct tm* localtime(const time_t* t);
size_t strftime(char* s, size_t n, const char* fmt, const struct tm* t);
#ifdef __cplusplus
}
#endif
