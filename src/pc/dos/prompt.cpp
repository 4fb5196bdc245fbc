// The interactive prompt and the line input it reads from the keyboard.
#include "pc/api.h"
#include "pc/dos/interpreter.h"
#include "pc/dos/shell.h"
#include "pc/dos/shell_frame.h"

namespace pc {

namespace shell {

namespace {
constexpr int key_enter = '\r', key_backspace = '\b', key_escape = 0x1B;
constexpr size_t command_line_length = 127;  // what fits in a program's command tail
}  // namespace

std::string read_console_line(size_t max_length) {
    std::string line;
    while (true) {
        const int c = con::bios_key_wait() & 0xFF;
        if (c == key_enter) {
            dos::putchar('\n');
            return line;
        }
        if (c == key_backspace) {
            if (!line.empty()) {
                line.pop_back();
                dos::printf("\b \b");
            }
        } else if (c == key_escape) {
            dos::printf("\\\n");  // DOS drops the line and starts a new one below
            line.clear();
        } else if (c == 0 || c == 0xE0 || (c < 0x20 && c != '\t')) {
            // extended and control keys do not edit this line
        } else if (line.size() < max_length) {
            line += char(c);
            dos::putchar(c);
        } else {
            dos::putchar('\a');
        }
    }
}

}  // namespace shell

int dos_prompt(Machine& m) {
    CommandHost host(m);
    shell::Interpreter in(host.program());
    while (!in.exit_requested) {
        if (in.echo) dos::printf("%s", in.prompt().c_str());
        const std::string line = shell::read_console_line(shell::command_line_length);
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        in.execute(line);
        if (!in.exit_requested) dos::printf("\n");
    }
    return 0;
}

}  // namespace pc
