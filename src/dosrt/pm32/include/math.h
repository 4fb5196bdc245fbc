/* The kit's C library for DOS: the few functions of floating point it uses. */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif
double trunc(double x);
double floor(double x);
double ceil(double x);
double fabs(double x);
#ifdef __cplusplus
}
#endif
