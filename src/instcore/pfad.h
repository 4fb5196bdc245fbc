// Joining DOS paths the way every step writes them.
#pragma once

#include <string>

// dir + "\" + name (no second backslash after a root such as "C:\").
std::string pfad_verbinden(const char* dir, const char* name);
