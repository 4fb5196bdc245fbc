#include "installer/globals.h"

#include <bits/functexcept.h>

#include "hardware/tnach.h"
#include "installer/install.h"
#include "pc/api.h"
#include "tui/desktop.h"
#include "tui/sprach.h"

namespace {
const InstallerObjects* objects = nullptr;
c_nachladen* preload = nullptr;

// A fault of the caller: a logic_error on the host; the DOS run-time ends the
// program with the message, as it has no exceptions.
const InstallerObjects& current_objects() {
    if (!objects) std::__throw_logic_error("the installer's objects are used outside a run");
    return *objects;
}
}  // namespace

void set_installer_objects(const InstallerObjects* o) { objects = o; }

c_install& inst() { return *current_objects().inst; }
c_desktop& install() { return *current_objects().install; }
c_desktop& install1() { return *current_objects().install1; }
c_desktop& installa() { return *current_objects().installa; }
c_desktop& installc() { return *current_objects().installc; }
c_desktop& installg() { return *current_objects().installg; }
c_window& w2() { return *current_objects().w2; }
c_nachladen& nala() {
    if (!preload) std::__throw_logic_error("the installer's objects are used outside a run");
    return *preload;
}

// Declared in the order of construction; members are destroyed in reverse.
struct InstallerRun::Members {
    c_install inst;
    c_nachladen nala;
    c_desktop install;
    c_desktop install1;
    c_desktop installa;
    c_desktop installc;
    c_desktop installg;
    c_window w2;
};

namespace {
// An exit from below ends the run as leaving the installer's main does.
void end_run(void* run) { static_cast<InstallerRun*>(run)->~InstallerRun(); }
}  // namespace

InstallerRun::InstallerRun() : outer_(objects) {
    dos::at_exit(end_run, this);
    members_ = std::make_unique<Members>();
    Members& m = *members_;
    objects_ = {&m.inst, &m.install, &m.install1, &m.installa, &m.installc, &m.installg, &m.w2};
    set_installer_objects(&objects_);
    set_error_desktop(&m.install);
    outer_nala_ = preload;
    preload = &m.nala;
}

InstallerRun::~InstallerRun() {
    dos::at_exit_cancel(end_run, this);
    members_.reset();
    // Nothing of the run outlives it. A run started by another one leaves the
    // catalogue to the outer run, which still shows its texts.
    if (outer_ == nullptr) speicherfrei();
    preload = outer_nala_;
    set_error_desktop(outer_ ? outer_->install : nullptr);
    set_installer_objects(outer_);
}
