// The objects of one installer run, made in the order the modules rely on (inst
// first, then nala, the desktops install, install1, installa, installc, installg,
// then w2), registered for the accessors of instcore/objects.h and as the desktop
// of the fatal exits, and destroyed in reverse order: the desktops clear the
// screen, nala deletes its work file, inst makes its drive ilau current.
#pragma once

#include <memory>

#include "instcore/objects.h"

class c_nachladen;

c_nachladen& nala();  // the driver pre-load of the run (set by InstallerRun only)

class InstallerRun {
  public:
    InstallerRun();
    ~InstallerRun();
    InstallerRun(const InstallerRun&) = delete;
    InstallerRun& operator=(const InstallerRun&) = delete;

  private:
    struct Members;
    std::unique_ptr<Members> members_;
    InstallerObjects objects_{};
    const InstallerObjects* outer_ = nullptr;  // a run that started this one
    c_nachladen* outer_nala_ = nullptr;
};
