/* The kit's C library for DOS: wide character classes exist only as types. */
#pragma once
#include <wchar.h>
typedef unsigned long wctype_t;
typedef const int* wctrans_t;
