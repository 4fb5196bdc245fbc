// The fatal exits of the start-up-file editing: the work files of the pass
// are removed (they only hold copies) and the file-error exit shows the
// message of the given ID and ends the installer.
#pragma once

[[noreturn]] void startup_fehler(const char* id);
