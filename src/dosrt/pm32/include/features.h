/* The kit's C library for DOS: nothing to select. */
#pragma once
#define __GLIBC_PREREQ(maj, min) 0
