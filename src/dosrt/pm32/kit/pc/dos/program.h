// The running program as the kit's DOS build sees it: its path, arguments and
// environment, taken from the PSP at start.
#pragma once

#include "pc/api.h"

namespace pc {

class Program {
  public:
    int argc() const { return argc_; }
    char** argv() { return argv_; }  // argv()[0] is the path; ends with a null entry
    char** envp() { return dos::environ(); }
    const char* path() const { return argv_[0]; }

    // Builds the one program object from the PSP (once, at start).
    static Program& from_psp();

  private:
    static constexpr int MAX_ARGS = 32;
    int argc_ = 0;
    char* argv_[MAX_ARGS + 1] = {};
};

}  // namespace pc
