/*
 * Executes one line through an Interpreter bound to the program that CommandHost supplies.
 */
#include "pc/dos/shell.h"

#include "pc/dos/interpreter.h"
#include "pc/dos/shell_frame.h"

namespace pc {

int run_command(Machine& m, const std::string& line) {
    CommandHost host(m);
    shell::Interpreter in(host.program());
    return in.execute(line);
}

}  // namespace pc
