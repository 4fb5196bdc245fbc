// UNINST.EXE: the uninstaller's main on the DOS run-time.
#include "pc/dos/program.h"
#include "uninstaller/uninst.h"

namespace dosrt {
int program_main() { return uninst_main(pc::Program::from_psp()); }
}  // namespace dosrt
