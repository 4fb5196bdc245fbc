// VXINST.EXE: the installer's main on the DOS run-time.
#include "installer/vxinst.h"
#include "pc/dos/program.h"

namespace dosrt {
int program_main() { return vxinst_main(pc::Program::from_psp()); }
}  // namespace dosrt
