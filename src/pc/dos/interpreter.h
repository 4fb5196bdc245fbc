// One instance of the command interpreter: its echo state, the batch file it is
// running, the last program's exit status; runs one line at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/dos/cmdline.h"

namespace pc {
class Machine;
class Program;
}  // namespace pc

namespace pc::shell {

struct Batch;

class Interpreter {
  public:
    explicit Interpreter(Program& host);
    ~Interpreter();

    // Runs one command line; returns the command's status.
    int execute(const std::string& line);

    Program& host() { return host_; }
    Machine& machine();

    bool echo = true;
    int errorlevel = 0;            // of the last program run (IF ERRORLEVEL)
    bool exit_requested = false;   // EXIT
    bool call_next_batch = false;  // CALL: the next batch file returns here
    Batch* batch = nullptr;        // the innermost batch file running
    int batch_depth = 0;

    // "C:\VX>"
    std::string prompt();

  private:
    int dispatch(const CommandLine& cl);
    int run_external(const std::string& word, const std::string& tail);

    Program& host_;
};

// Reads a line typed on the keyboard, echoed on standard output; Backspace
// edits, Esc starts over, Enter ends it.
std::string read_console_line(size_t max_length);

}  // namespace pc::shell
