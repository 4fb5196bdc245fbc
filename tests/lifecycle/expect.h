// What the demo distribution puts on the demo PC for a choice of components:
// the files, the start-up lines, the option word and the uninstall log, as the
// demo's users are promised them.
#pragma once

#include <string>
#include <vector>

#include "journey.h"
#include "texts.h"

namespace life {

// Files in the installation directory after the installation (upper case, sorted), the log
// included.
std::vector<std::string> installed_files(const Plan& p);
// Files the Windows component adds to C:\WINDOWS.
std::vector<std::string> windows_files(const Plan& p);

// CONFIG.SYS, AUTOEXEC.BAT and WINDOWS\SYSTEM.INI as the installation leaves
// them, built from the seed's lines.
std::vector<std::string> config_after(const Plan& p, const Texts& t,
                                      const std::vector<std::string>& seed);
std::vector<std::string> autoexec_after(const Plan& p, const Texts& t,
                                        const std::vector<std::string>& seed);
std::vector<std::string> system_ini_after(const std::vector<std::string>& seed);

// The uninstall log, line by line.
std::vector<std::string> log_after(const Plan& p);

// The change record when the user asks for it instead of the changes.
std::string change_record(const Plan& p, const Texts& t);

// The user's MSCDEX call of the seed, and the same call with the drive switches
// of the kit's two drivers merged into it.
inline const char* const USER_MSCDEX = "C:\\DOS\\MSCDEX.EXE /D:MSCD000 /M:8";
inline const char* const MERGED_MSCDEX =
    "C:\\DOS\\MSCDEX.EXE /D:MSCD000 /M:8 /D:VXCD001 /D:VXCD002";

// Lines of CONFIG.SYS and AUTOEXEC.BAT that name a driver or entry of the kit
// or its installation directory.
bool names_kit_entry(const std::string& line, const Plan& p);

}  // namespace life
