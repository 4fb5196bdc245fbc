#include "installer/run.h"

#include <stdexcept>

#include "hardware/tnach.h"
#include "instcore/state.h"
#include "tui/desktop.h"
#include "tui/sprach.h"

namespace {
c_nachladen* preload = nullptr;
}  // namespace

c_nachladen& nala() {
    if (!preload) throw std::logic_error("the installer's objects are used outside a run");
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

InstallerRun::InstallerRun() : outer_(installer_objects()) {
    members_ = std::make_unique<Members>();
    Members& m = *members_;
    objects_ = {&m.inst, &m.install, &m.install1, &m.installa, &m.installc, &m.installg, &m.w2};
    set_installer_objects(&objects_);
    set_error_desktop(&m.install);
    outer_nala_ = preload;
    preload = &m.nala;
}

InstallerRun::~InstallerRun() {
    members_.reset();
    // Nothing of the run outlives it. A run started by another one leaves the
    // catalogue to the outer run, which still shows its texts.
    if (outer_ == nullptr) speicherfrei();
    preload = outer_nala_;
    set_error_desktop(outer_ ? outer_->install : nullptr);
    set_installer_objects(outer_);
}
