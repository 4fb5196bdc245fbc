// Starting the virtual PC as DOS does: CONFIG.SYS drivers, then AUTOEXEC.BAT.
#pragma once

namespace pc {

class Machine;

// C: becomes current at its root; the DEVICE= and DEVICEHIGH= lines of
// C:\CONFIG.SYS are loaded in order, each followed by a line naming the driver,
// its status and its resident size (or the load error); then C:\AUTOEXEC.BAT
// runs when present. Returns 0.
int boot(Machine& m);

}  // namespace pc
