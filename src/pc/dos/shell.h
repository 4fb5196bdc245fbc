// The command interpreter: one command line at a time, the interactive prompt.
#pragma once

#include <string>

namespace pc {

class Machine;

// Runs one command line (a built-in command, a program or a batch file) on the
// emulated drives and returns its exit status. Inside a running program it acts
// in that program's context; otherwise a "COMMAND" program with the machine's
// initial environment and the console as standard output hosts it.
int run_command(Machine& m, const std::string& line);

// The DOS prompt ("C:\>"): reads lines from the keyboard and runs them until EXIT.
int dos_prompt(Machine& m);

}  // namespace pc
