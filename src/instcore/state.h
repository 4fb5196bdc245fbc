// The state of one installation: the directories and the boot drive the steps
// agree on, the drive the installer was started from, and the card drive found.
#pragma once

#include <cstdint>

class c_install {
  public:
    c_install();   // texts empty, drive_found 0, ilau = the current drive
    ~c_install();  // makes drive ilau current

    void set_installpath(const char* p);
    void set_temppath(const char* p);
    void set_winpath(const char* p);
    void set_bootdrive(const char* p);
    const char* show_installpath() const { return installpath; }
    const char* show_temppath() const { return temppath; }
    const char* show_winpath() const { return winpath; }
    const char* show_bootdrive() const { return bootdrive; }
    const char* show_drivename() const { return drivename; }
    const char* show_driveid();
    void set_ilau(int drive) { ilau = int16_t(drive); }
    int show_ilau() const { return ilau; }
    void set_drive_found(int v) { drive_found = int16_t(v); }

    // The path the target-directory step offers; kept for the run, so that the
    // step called again offers what was typed before.
    void set_offered_path(const char* p);
    const char* show_offered_path() const { return pfad_; }

  private:
    char bootdrive[4];
    char installpath[131];
    char temppath[131];
    char drivename[81];
    int16_t drive_found;
    char winpath[131];
    int16_t ilau;
    char driveid_[81];
    char pfad_[131];
};
