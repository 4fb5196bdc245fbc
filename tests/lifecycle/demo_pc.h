// The demo PC on copies: drive A: holds copies of the built demo disks 1 and 2,
// drive C: a copy of the seed that the demo PC starts from, all in a fresh
// temporary folder per test. The hardware is the demo PC's own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pc/front/headless.h"
#include "pc/machine/ini.h"

namespace life {

class DemoPc {
  public:
    DemoPc();
    ~DemoPc();
    DemoPc(const DemoPc&) = delete;
    DemoPc& operator=(const DemoPc&) = delete;

    // A machine-file value to use instead of the demo PC's ("lpt", "378", "none").
    void set(const std::string& section, const std::string& key, const std::string& value);

    // `command` run in `cd` with the keys of `keys` (a key list).
    pc::RunResult run(const std::string& command, const std::string& keys,
                      const std::string& cd = "A:\\") const;
    pc::RunResult boot(const std::string& keys = "") const;  // keys for AUTOEXEC's programs
    // Boots, then types `keys` at the DOS prompt that follows AUTOEXEC.BAT.
    pc::RunResult boot_then_prompt(const std::string& keys) const;
    // UNINST.EXE started in the installation directory, as the user is told to.
    pc::RunResult uninstall(const std::string& keys = "Y,Enter",
                            const std::string& directory = "C:\\VX") const;

    // Drive C: as the host sees it; names relative to its root, any case.
    bool exists_c(const std::string& name) const;
    std::string bytes_c(const std::string& name) const;
    // The lines of a DOS text file on C:, without their CR LF, as UTF-8.
    std::vector<std::string> lines_c(const std::string& name) const;
    // Every file below a folder of C: (relative to it, upper case, sorted).
    std::vector<std::string> files_c(const std::string& folder) const;
    // The same, of the seed C: started from.
    std::vector<std::string> seed_files(const std::string& folder) const;
    std::string seed_bytes(const std::string& name) const;
    std::vector<std::string> seed_lines(const std::string& name) const;
    // A file of C: written as DOS text ("\n" becomes CR LF).
    void write_c(const std::string& name, const std::vector<std::string>& lines) const;

    const std::filesystem::path& disk1() const { return disk1_; }

  private:
    std::filesystem::path root_, disk1_, disk2_, c_, seed_;
    pc::Ini ini_;
};

// Rows of the screen that hold `text` (UTF-8, as the screen dump shows it).
bool on_screen(const pc::RunResult& r, const std::string& text);
std::string screen_text(const pc::RunResult& r);

// Splits DOS text at CR LF; false from `crlf_only` when a lone CR or LF is in it.
std::vector<std::string> dos_lines(const std::string& bytes);
bool crlf_only(const std::string& bytes);

}  // namespace life
