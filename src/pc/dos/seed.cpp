#include "pc/dos/seed.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace pc {

namespace {

// Copies that a run killed while seeding left beside the folder ("C.seeding.PID"
// of a process that no longer runs) go before a new one is made.
void sweep_dead_copies(const fs::path& folder) {
    const std::string prefix = folder.filename().string() + ".seeding.";
    std::error_code ec;
    for (fs::directory_iterator it(folder.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path path = it->path();
        const std::string name = path.filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(digits));
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

}  // namespace

bool seed_folder(const fs::path& folder, const fs::path& seed, std::string& error) {
    std::error_code ec;
    if (fs::exists(folder, ec)) return true;
    sweep_dead_copies(folder);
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
