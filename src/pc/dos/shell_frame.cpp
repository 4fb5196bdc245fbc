/*
 * Finds or makes the Program that a command line runs in, and holds a program made here in a
 * RunningScope while it is needed. The COMSPEC value in the environment decides whether a child's
 * line is run here or handed to another program.
 */
#include "pc/dos/shell_frame.h"

#include "pc/dos/dos.h"
#include "pc/dos/loader.h"
#include "pc/dos/lookup.h"
#include "pc/dos/program.h"
#include "pc/dos/shell.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {
const char* const command_path = "C:\\COMMAND.COM";

std::string interpreter_path(const std::vector<std::string>& env) {
    for (const auto& e : env) {
        // "COMSPEC=" is 8 characters, so an entry with no value is passed over.
        if (e.rfind("COMSPEC=", 0) == 0 && e.size() > 8) return e.substr(8);
    }
    return command_path;
}
}  // namespace

bool own_interpreter(Machine& m, const std::string& path) {
    const std::string full = full_path_upper(m, path);
    // The backslash counts among the 12 characters: C:\DOS\COMMAND.COM matches, C:\MYCOMMAND.COM
    // does not.
    const bool named =
        full.size() >= 12 && full.compare(full.size() - 12, 12, "\\COMMAND.COM") == 0;
    return named || !is_file(m, path);
}

dos::FILE* open_console(Machine& m, Program* owner) {
    return m.dos().open_sink(
        [&m](const char* data, size_t n) {
            m.console_output(data, n);
            return true;
        },
        owner);
}

CommandHost::CommandHost(Machine& m) {
    if (!m.running().empty()) {
        program_ = m.running().back();
        return;
    }
    auto env = m.initial_environment();
    const std::string path = interpreter_path(env);
    own_ =
        std::make_unique<Program>(m, path, std::vector<std::string>{path}, std::move(env), nullptr);
    // The stream needs its owner's pointer, so the program is built first with a null output.
    own_->set_std_out(open_console(m, own_.get()));
    scope_ = std::make_unique<RunningScope>(m, *own_);
    program_ = own_.get();
}

// Members go in reverse order, so the scope ends before its program is deleted.
CommandHost::~CommandHost() = default;

int run_in_child_shell(Program& parent, const std::string& line) {
    Machine& m = parent.machine();
    auto env = parent.env_copy();
    const std::string path = interpreter_path(env);
    if (!own_interpreter(m, path))
        return run_program(m, path, " /C " + line, env, parent.std_out());
    Program child(m, path, {path, "/C"}, std::move(env), parent.std_out());
    child.set_tail(" /C " + line);
    RunningScope scope(m, child);
    try {
        return run_command(m, line);
    } catch (const ProgramExit& e) {
        // An exit ends only the child; the low byte is kept, so 256 gives 0.
        return e.status & 0xFF;
    }
}

}  // namespace pc
