// VXSHELL.EXE: the command interpreter of the DOSBox tests. DOSBox's own
// COMMAND.COM refuses COPY's /V switch, which DOS accepts; this one drops the
// switch and hands the rest to Z:\COMMAND.COM.
#include <cstring>

#include "pc/api.h"
#include "pc/dos/program.h"

namespace dosrt {
int program_main() {
    pc::Program& p = pc::Program::from_psp();
    char line[128] = "";
    for (int k = 1; k < p.argc(); ++k) {
        const char* a = p.argv()[k];
        if (k == 1 && (std::strcmp(a, "/C") == 0 || std::strcmp(a, "/c") == 0)) continue;
        if (std::strcmp(a, "/V") == 0 || std::strcmp(a, "/v") == 0) continue;
        if (*line) std::strncat(line, " ", sizeof line - std::strlen(line) - 1);
        std::strncat(line, a, sizeof line - std::strlen(line) - 1);
    }
    static char comspec[] = "COMSPEC=Z:\\COMMAND.COM";
    for (char** e = dos::environ(); *e; ++e)
        if (std::strncmp(*e, "COMSPEC=", 8) == 0) *e = comspec;
    return dos::system(line);
}
}  // namespace dosrt
