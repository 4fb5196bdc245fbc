// The table of registered programs and drivers, looked up by image tag.
#pragma once

#include <optional>
#include <string>

#include "pc/dos/program.h"

namespace pc {

std::optional<ProgramMain> find_program(const std::string& tag);
std::optional<DriverInterrupt> find_driver(const std::string& tag);

}  // namespace pc
