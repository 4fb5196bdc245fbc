// Installation state, the yes/no/cancel question, the rights screen, the
// missing-file exit, and the target-directory step with its free-space check.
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

    // "J", "N", "B" or "E".
    const char* jn_abfrage(const char* titel, int sprache, char modus);
    void show_copyright(int sprache, char modus);
    void fexists(const char* name);  // returns, or ends with exit status 1
    // 1: Esc (call again); 0: the installation directory is set.
    int get_path(int sprache, int16_t* flags, char modus);
    int32_t ini_freiplz(const char* startdir, int startdrive);
    void hd_pruefen(int32_t needed, int drive);

  private:
    char bootdrive[4];
    char installpath[131];
    char temppath[131];
    char drivename[81];
    int16_t drive_found;
    char winpath[131];
    int16_t ilau;
    char driveid_[81];
    char pfad_[131];  // the path the target-directory step offers; kept for the run
};
