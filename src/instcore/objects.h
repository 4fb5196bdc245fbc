// The installer's objects that live for the whole run ("constructed before
// main"): one per-run object owned by the installer's main, reached from the
// steps through these accessors.
#pragma once

class c_install;
class c_desktop;
class c_window;

c_install& inst();
c_desktop& install();   // desktop of main and the error exits
c_desktop& install1();  // carries the yes/no menus
c_desktop& installa();
c_desktop& installc();
c_desktop& installg();
c_window& w2();  // window of the start-up-file editing

struct InstallerObjects {
    c_install* inst;
    c_desktop* install;
    c_desktop* install1;
    c_desktop* installa;
    c_desktop* installc;
    c_desktop* installg;
    c_window* w2;
};
// Set by the installer's main for the run (tests set their own); nullptr ends it.
void set_installer_objects(const InstallerObjects* objects);
// The objects set now (nullptr outside a run).
const InstallerObjects* installer_objects();
