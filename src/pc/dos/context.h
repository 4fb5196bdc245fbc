// Which machine and program are running now (internal to the layer's DOS part).
#pragma once

namespace pc {

class Machine;
class Program;

// The machine of the innermost live Program on this thread, or null.
Machine* current_machine();
// The innermost running program of the current machine, or null outside a run.
Program* current_or_null();

}  // namespace pc
