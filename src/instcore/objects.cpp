#include "instcore/objects.h"

#include <stdexcept>

namespace {
const InstallerObjects* objects = nullptr;

const InstallerObjects& current_objects() {
    if (!objects) throw std::logic_error("the installer's objects are used outside a run");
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
