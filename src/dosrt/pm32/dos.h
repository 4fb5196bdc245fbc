// The handle functions of int 21h as the run-time's streams use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dosrt/pm32/pm32.h"

namespace dosrt {

constexpr size_t PATH_MAX_DOS = 144;

pm32::RmRegs& int21(pm32::RmRegs& r);         // in place
int open(const char* path, int access);       // handle, or -1
int create(const char* path, bool new_only);  // handle, or -1 (new_only: fails on an existing file)
bool close(uint16_t handle);
int read(uint16_t handle, void* p, size_t n);  // bytes, or -1
int write(uint16_t handle, const void* p, size_t n);
bool seek(uint16_t handle, uint32_t off, int whence);
long last_position();  // the position the last seek reached
bool remove(const char* path);
bool rename(const char* from, const char* to);

}  // namespace dosrt
