// What a DOS path names on the emulated drives, for the loader and the command
// interpreter (both confined through the Dos path rules).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/paths.h"

namespace pc {

class Machine;

bool is_file(Machine& m, const std::string& dos_path);
bool is_directory(Machine& m, const std::string& dos_path);
// The whole file, or nullopt when it is missing, refused or unreadable.
std::optional<std::vector<uint8_t>> read_file(Machine& m, const std::string& dos_path);
// "C:\VX\FILE.EXE": the full path in upper case.
std::string full_path_upper(Machine& m, const std::string& dos_path);
// True when both paths name the same existing file.
bool same_file(Machine& m, const std::string& a, const std::string& b);

// One copy of the DOS name rules: upper case and wildcard test come from dospath.
using dospath::has_wildcards;
using dospath::upper;

// Parts of a DOS path: "C:\VX\" and "*.SYS" of "C:\VX\*.SYS" ("C:" and "X" of "C:X").
std::string directory_part(const std::string& path);
std::string name_part(const std::string& path);
// dir + "\" + name, without doubling a separator.
std::string join_path(const std::string& dir, const std::string& name);

}  // namespace pc
