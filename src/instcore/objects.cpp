#include "instcore/objects.h"

#include <bits/functexcept.h>

namespace {
const InstallerObjects* objects = nullptr;

// A fault of the caller: a logic_error on the host; the DOS run-time, which has
// no exceptions, ends the program with the message.
const InstallerObjects& current_objects() {
    if (!objects) std::__throw_logic_error("the installer's objects are used outside a run");
    return *objects;
}
}  // namespace

void set_installer_objects(const InstallerObjects* o) { objects = o; }
const InstallerObjects* installer_objects() { return objects; }

c_install& inst() { return *current_objects().inst; }
c_desktop& install() { return *current_objects().install; }
c_desktop& install1() { return *current_objects().install1; }
c_desktop& installa() { return *current_objects().installa; }
c_desktop& installc() { return *current_objects().installc; }
c_desktop& installg() { return *current_objects().installg; }
c_window& w2() { return *current_objects().w2; }
