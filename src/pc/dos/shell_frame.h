// The programs the command interpreter runs in: a "COMMAND" program when
// nothing runs yet, and a child interpreter for dos::system.
#pragma once

#include <memory>
#include <string>

#include "pc/api.h"

namespace pc {

class Machine;
class Program;
class RunningScope;

// A stream that writes to the screen as DOS standard output (teletype).
dos::FILE* open_console(Machine& m, Program* owner);

// The running program, or for the scope's lifetime a new "COMMAND" program with
// the machine's initial environment and the console as standard output.
class CommandHost {
  public:
    explicit CommandHost(Machine& m);
    ~CommandHost();
    CommandHost(const CommandHost&) = delete;
    CommandHost& operator=(const CommandHost&) = delete;
    Program& program() { return *program_; }

  private:
    std::unique_ptr<Program> own_;
    std::unique_ptr<RunningScope> scope_;
    Program* program_;
};

// True when the interpreter file `path` (COMSPEC) is answered by vxpc's own:
// a COMMAND.COM, or a name that is no file on the drives. Another program that
// COMSPEC names is the user's interpreter and runs as the program it is.
bool own_interpreter(Machine& m, const std::string& path);

// dos::system: a child interpreter with a copy of the parent's environment and
// its standard output runs the line (COMSPEC's program with "/C line" when it
// is not vxpc's own); returns the command's status.
int run_in_child_shell(Program& parent, const std::string& line);

}  // namespace pc
