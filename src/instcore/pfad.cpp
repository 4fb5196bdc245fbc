/*
 * Joins a directory and a name; an empty directory adds no backslash.
 */
#include "instcore/pfad.h"

std::string pfad_verbinden(const char* dir, const char* name) {
    std::string p(dir);
    if (!p.empty() && p.back() != '\\') p += '\\';
    return p + name;
}
