/*
 * Keeps the paths and drives that the installation steps share. The setters copy the text into
 * fixed fields, cutting what is too long and turning null into an empty text. The constructor
 * notes the current drive, and the destructor makes the noted drive current again.
 */
#include "instcore/state.h"

#include <cstdio>
#include <cstring>

#include "pc/api.h"

namespace {

// The fields take whatever a caller passes; a text that does not fit is cut, never
// written past the field.
template <size_t N>
void copy_into(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text ? text : "");
}

}  // namespace

c_install::c_install()
    : bootdrive{},
      installpath{},
      temppath{},
      drivename{},
      drive_found(0),
      winpath{},
      ilau(int16_t(dos::getdisk())),
      driveid_{},
      pfad_{} {}

c_install::~c_install() { dos::setdisk(ilau); }

void c_install::set_installpath(const char* p) { copy_into(installpath, p); }
void c_install::set_temppath(const char* p) { copy_into(temppath, p); }
void c_install::set_winpath(const char* p) { copy_into(winpath, p); }
void c_install::set_bootdrive(const char* p) { copy_into(bootdrive, p); }
void c_install::set_offered_path(const char* p) { copy_into(pfad_, p); }

// For "D:|ABC\n" in drivename this gives "ABC"; without a bar it gives "". The pointer leads to a
// member that the next call overwrites.
const char* c_install::show_driveid() {
    driveid_[0] = '\0';
    const char* bar = std::strchr(drivename, '|');
    if (!bar) return driveid_;
    size_t n = 0;
    for (const char* c = bar + 1; *c && n + 1 < sizeof driveid_; ++c)
        if (*c != '\n' && *c != '\r') driveid_[n++] = *c;
    driveid_[n] = '\0';
    return driveid_;
}
