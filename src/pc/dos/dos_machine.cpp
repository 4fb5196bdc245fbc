// The DOS of a machine: console output goes to the machine's screen.
#include "pc/dos/dos.h"
#include "pc/machine/machine.h"

namespace pc {

Dos::Dos(Machine& m)
    : Dos(m.ini(), [&m](const char* data, size_t n) {
          m.console_output(data, n);
          return true;
      }) {}

}  // namespace pc
