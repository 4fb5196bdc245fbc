/* The kit's C library for DOS: the error number. */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
extern int errno;
#define EDOM 33
#define EILSEQ 84
#define ERANGE 34
#ifdef __cplusplus
}
#endif
