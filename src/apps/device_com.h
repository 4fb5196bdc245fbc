// DEVICE.COM: loads the device driver its command line names, as a DEVICE=
// line of CONFIG.SYS would, and reports the driver's status.
#pragma once

namespace pc {
class Program;
}

namespace apps {

int device_com_main(pc::Program& p);

}  // namespace apps
