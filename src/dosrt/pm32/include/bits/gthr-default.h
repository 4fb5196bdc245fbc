// One thread on DOS: the single-threaded model of the C++ library.
#pragma once
#include <bits/gthr-single.h>
