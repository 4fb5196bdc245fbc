#include "pc/dos/seed.h"

#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

namespace pc {

bool seed_folder(const fs::path& folder, const fs::path& seed, std::string& error) {
    std::error_code ec;
    if (fs::exists(folder, ec)) return true;
    // One copy per process, named after it, beside the folder.
    const fs::path tmp = folder.parent_path() /
                         (folder.filename().string() + ".seeding." + std::to_string(::getpid()));
    fs::remove_all(tmp, ec);
    fs::create_directories(folder.parent_path(), ec);
    if (!fs::create_directory(tmp, ec) || ec) {
        error = "cannot create " + tmp.string() + ": " + ec.message();
        return false;
    }
    fs::copy(seed, tmp, fs::copy_options::recursive, ec);
    if (ec) {
        error = "cannot copy " + seed.string() + ": " + ec.message();
        fs::remove_all(tmp, ec);
        return false;
    }
    fs::rename(tmp, folder, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(tmp, ignored);
        // Another run made it first: that one is as good.
        if (fs::is_directory(folder, ignored)) return true;
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace pc
