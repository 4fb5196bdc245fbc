/* The kit's C library for DOS: comparisons without case. */
#pragma once
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
int strcasecmp(const char* a, const char* b);
int strncasecmp(const char* a, const char* b, size_t n);
#ifdef __cplusplus
}
#endif
