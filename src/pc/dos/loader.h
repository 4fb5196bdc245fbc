// The program loader: runs a program file of the emulated drives (the program
// registered under the tag its image carries) and loads device drivers.
#pragma once

#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/dos/driver.h"

namespace pc {

class Machine;
class Program;

// Runs the program file `dos_path` with the command tail `tail` (the text after
// the program name, as typed), the environment `env` and the standard output
// `std_out`. Returns its exit status (0-255); a file the loader cannot run gets
// "Bad command or file name" (or "Error in EXE file") on `std_out` and status 1.
int run_program(Machine& m, const std::string& dos_path, const std::string& tail,
                std::vector<std::string> env, dos::FILE* std_out);

// Splits a command tail into words at blanks and tabs; a pair of double quotes
// groups words into one (the quotes themselves are dropped).
std::vector<std::string> split_args(const std::string& tail);

// Keeps a program on the machine's running list for the scope's lifetime, and
// closes the streams it left open when the scope ends (also while unwinding).
class RunningScope {
  public:
    RunningScope(Machine& m, Program& p);
    ~RunningScope();
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

  private:
    Machine& machine_;
    Program& program_;
};

}  // namespace pc
