// A virtual PC for the benchmarks: drives A: (a set of two disks) and C: in a
// fresh temporary folder, a machine file whose extra sections the benchmark
// gives, and the program BENCH, which runs a body inside the PC (where the DOS,
// console and port services work) and returns its value as exit status.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/front/headless.h"
#include "pc/machine/machine.h"

namespace bench {

namespace fs = std::filesystem;

// The demo PC's hardware: the card in socket A, a CD board on LPT1 (`board`).
std::string demo_hardware(const std::string& board = "cdboard-id");

class Rig {
  public:
    explicit Rig(std::string extra_ini = "");
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Drive 'A' (disk 1), 'B' (disk 2 of drive A:) or 'C'.
    fs::path folder(char drive) const;
    void write(char drive, const std::string& name, const std::string& bytes);
    void write(char drive, const std::string& name, const std::vector<uint8_t>& bytes);
    // Every program and driver image of the kit, into a folder of a drive.
    void put_images(char drive, const std::string& folder);
    // Empties drive C:.
    void clear_c();

    // The machine, built on first use.
    pc::Machine& machine();
    // A fresh machine from the same file.
    std::unique_ptr<pc::Machine> new_machine() const;

    pc::RunResult command(const std::string& line, const std::string& keys = "",
                          const std::string& cd = "C:\\");
    // Runs `body` as the program BENCH in `cd`.
    pc::RunResult run(std::function<int()> body, const std::string& cd = "C:\\");

  private:
    fs::path root_;
    std::string ini_text_;
    std::unique_ptr<pc::Machine> machine_;
};

// DOS text: "\n" written as CR LF.
std::string dos_text(const std::string& text);

// A DOS program or driver the build made (build/dos/`built`); empty when missing.
std::vector<uint8_t> real_binary(const std::string& built);

}  // namespace bench
