// The program-side services of the DOS API: standard output, the command
// interpreter, the environment, exit and the program's own path.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pc/api.h"
#include "pc/dos/context.h"
#include "pc/dos/program.h"
#include "pc/dos/shell_frame.h"
#include "pc/machine/machine.h"

namespace pc {

Program* current_or_null() {
    Machine* m = current_machine();
    if (m == nullptr || m->running().empty()) return nullptr;
    return m->running().back();
}

Program& current() {
    Program* p = current_or_null();
    if (p == nullptr) throw std::logic_error("no DOS program is running");
    return *p;
}

}  // namespace pc

namespace dos {

FILE* std_out() { return pc::current().std_out(); }

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(std_out(), fmt, ap);
    va_end(ap);
    return n;
}

int puts(const char* s) {
    if (fputs(s, std_out()) == END) return END;
    return fputc('\n', std_out()) == END ? END : 0;
}

int putchar(int c) { return fputc(c, std_out()); }

int system(const char* command) {
    if (command == nullptr) return 1;  // a command interpreter is present
    return pc::run_in_child_shell(pc::current(), command);
}

char** environ() { return pc::current().envp(); }

const char* getenv(const char* name) {
    // Case-sensitive, as DOS keeps the names in upper case and the C library
    // compares them as given.
    const size_t n = std::strlen(name);
    for (char** e = environ(); *e != nullptr; ++e) {
        if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    }
    return nullptr;
}

void exit(int status) { throw pc::ProgramExit{status}; }

// exit unwinds the stack here, so the objects clean up in their destructors.
void at_exit(void (*)(void*), void*) {}
void at_exit_cancel(void (*)(void*), void*) {}

const char* program_path() { return pc::current().path().c_str(); }

}  // namespace dos
