// The installer's objects that live for the whole run ("constructed before
// main"): one per-run object owned by the installer's main, reached from the
// modules through these accessors.
#pragma once

#include <memory>

class c_install;
class c_desktop;
class c_window;
class c_nachladen;

c_install& inst();
c_desktop& install();   // desktop of main and the error exits
c_desktop& install1();  // carries the yes/no menus
c_desktop& installa();
c_desktop& installc();
c_desktop& installg();
c_window& w2();       // window of the start-up-file editing
c_nachladen& nala();  // the driver pre-load of the run (set by InstallerRun only)

struct InstallerObjects {
    c_install* inst;
    c_desktop* install;
    c_desktop* install1;
    c_desktop* installa;
    c_desktop* installc;
    c_desktop* installg;
    c_window* w2;
};
// Set by the installer's main for the run (tests set their own).
void set_installer_objects(const InstallerObjects* objects);

// The objects of one installer run, made in the order the modules rely on (inst
// first, then nala, the desktops install, install1, installa, installc, installg,
// then w2), registered for the accessors above and as the desktop of the fatal
// exits, and destroyed in reverse order: the desktops clear the screen, nala
// deletes its work file, inst makes its drive ilau current.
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
