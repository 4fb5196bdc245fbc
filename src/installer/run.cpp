#include "installer/run.h"

#include <bits/functexcept.h>

#include "hardware/tnach.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "tui/desktop.h"
#include "tui/sprach.h"

namespace {
c_nachladen* preload = nullptr;
}  // namespace

c_nachladen& nala() {
    // A fault of the caller: a logic_error on the host; the DOS run-time, which
    // has no exceptions, ends the program with the message.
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

InstallerRun::InstallerRun() : outer_(installer_objects()) {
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
