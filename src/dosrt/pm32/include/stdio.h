/* The kit's C library for DOS: only the string formatter; the kit's streams
   are dos::FILE (pc/api.h). */
#pragma once
#include <stddef.h>
#include <stdarg.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef struct __libc_file FILE;
typedef long fpos_t;
#define EOF (-1)
#define BUFSIZ 512
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
int snprintf(char* s, size_t n, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char* s, size_t n, const char* fmt, va_list ap);
int sprintf(char* s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int vsprintf(char* s, const char* fmt, va_list ap);
#ifdef __cplusplus
}
#endif
