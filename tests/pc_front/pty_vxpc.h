// vxpc on a pseudo-terminal, for the terminal front-end's tests.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Starts vxpc with `args` on a pseudo-terminal of `rows` x `cols` with
// TERM=`term`, in `cwd` when one is given. Sets `fd` to the terminal's side;
// returns the child's pid, or -1 when it could not start.
inline pid_t start_vxpc_on_pty(std::vector<std::string> args, int& fd, int rows, int cols,
                               const char* term, const std::string& cwd = "") {
    winsize size{};
    size.ws_row = uint16_t(rows);
    size.ws_col = uint16_t(cols);
    fd = -1;
    std::string exe = (std::filesystem::path(VX_BUILD_DIR) / "vxpc").string();
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        setenv("TERM", term, 1);
        std::vector<char*> argv{exe.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Appends to `out` what shows on `fd` within `wait_ms`; false when nothing did.
inline bool read_pty(int fd, std::string& out, int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, size_t(n));
    return true;
}
