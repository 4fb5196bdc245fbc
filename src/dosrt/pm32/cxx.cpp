// What the C++ library headers leave to the run-time: its error paths (fatal
// exits, as there are no exceptions), pure virtual calls, and the string
// class itself, which the host's library would otherwise provide compiled.
#include <bits/functexcept.h>

#include <cstdlib>
#include <string>

#include "dosrt/pm32/pm32.h"

namespace std {
void __throw_bad_alloc() { pm32::fatal("Not enough memory."); }
void __throw_bad_array_new_length() { pm32::fatal("Not enough memory."); }
void __throw_length_error(const char* what) { pm32::fatal(what); }
void __throw_logic_error(const char* what) { pm32::fatal(what); }
void __throw_out_of_range(const char* what) { pm32::fatal(what); }
void __throw_out_of_range_fmt(const char* what, ...) { pm32::fatal(what); }
void __throw_invalid_argument(const char* what) { pm32::fatal(what); }
void __throw_bad_function_call() { pm32::fatal("bad function call"); }
void __throw_bad_optional_access() { pm32::fatal("bad optional access"); }

template class __cxx11::basic_string<char>;
}  // namespace std

extern "C" void __cxa_pure_virtual() { pm32::fatal("pure virtual call"); }
extern "C" void abort() { pm32::fatal("Program aborted."); }
