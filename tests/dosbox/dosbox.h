// Runs DOS command lines in DOSBox (headless) on a folder mounted as C: and
// returns what each printed, for comparing the real binaries with vxpc.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dosbox {

// True when DOSBox is installed on this machine.
bool available();

// Copies the named files of build/dos (lower-case names there) into `dir`
// under their DOS names (upper case).
void stage(const std::filesystem::path& dir, const std::vector<std::string>& dos_names);

// Runs the command lines in order in one DOSBox session; one output per line
// (standard output as the program wrote it, CR LF included).
std::vector<std::string> run(const std::filesystem::path& dir,
                             const std::vector<std::string>& commands, int timeout_s = 30);

}  // namespace dosbox
