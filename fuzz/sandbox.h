// A sandbox for the fuzz targets that run programs: drive folders for A: (a
// set of two disks), C: and D: below marker folders in one temporary folder,
// so that a path that leaves its drive lands on something that is checked.
// One sandbox lives for the whole process; every input starts from empty drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/front/headless.h"
#include "pc/machine/ini.h"

namespace fuzz {

namespace fs = std::filesystem;

// The demo PC's hardware: the card in socket A, a CD board on LPT1.
extern const char kDemoHardware[];

// Registers the kit's programs and drivers (once).
void register_programs();

// Reports a fault found by a target and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fault(const std::string& what);

// The input as text (bytes kept as they are, NUL included).
std::string text_of(const uint8_t* data, size_t size);

// DOS text: "\n" written as CR LF.
std::string dos_text(const std::string& text);

// An input cut into at most `max_parts` parts at lines that hold only "----"
// (the marker line goes; later markers stay in the last part).
std::vector<std::string> parts_of(const std::string& text, size_t max_parts);

class Sandbox {
  public:
    static Sandbox& get();  // made on first use, removed at exit

    // Host folder of drive 'A' (disk 1), 'B' (disk 2 of drive A:), 'C' or 'D'.
    fs::path drive(char d) const;
    // Empties every drive folder.
    void reset();
    // A host file below a drive folder; `name` uses '\' and is taken as written.
    void put(char d, const std::string& name, const std::string& bytes);
    void put(char d, const std::string& name, const std::vector<uint8_t>& bytes);
    // Every program and driver image of the kit, in a folder of a drive.
    void put_images(char d, const std::string& folder);
    // The machine file of the drives, with `extra` sections after [drives].
    pc::Ini ini(const std::string& extra = "") const;
    // Aborts through fault() when anything outside the drive folders was made,
    // changed or removed since the sandbox was made, or when the process's
    // working folder gained or lost an entry.
    void check_confined() const;
    // Whether a host path lies inside one of the drive folders.
    bool inside_drives(const fs::path& p) const;

    ~Sandbox();

  private:
    Sandbox();
    std::string snapshot() const;
    static std::string cwd_listing();

    fs::path root_, drives_;
    std::string before_, cwd_before_;
};

// Runs `command` headless on `m` with the keys and current directory given;
// the exceptions a run may end with by design are not faults.
pc::RunResult run(pc::Machine& m, const std::string& command, const std::string& keys,
                  const std::string& cd, bool boot = false);
// The same with all the options of a run (a time limit, say).
pc::RunResult run(pc::Machine& m, const std::string& command, const pc::RunOptions& opt);

}  // namespace fuzz
