// A hard drive's folder made on first use as a copy of a seed folder.
#pragma once

#include <filesystem>
#include <string>

namespace pc {

// Makes `folder` as a copy of `seed` when `folder` does not exist yet; an
// existing folder is left as it is. The copy is made beside it and renamed, so
// an interrupted copy leaves no half drive, and of two runs that start together
// the first rename wins. Returns false with `error` set when nothing could be
// made.
bool seed_folder(const std::filesystem::path& folder, const std::filesystem::path& seed,
                 std::string& error);

}  // namespace pc
