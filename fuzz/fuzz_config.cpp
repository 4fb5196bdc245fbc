// CONFIG.SYS at boot: the reader that picks the DEVICE lines, then a whole boot
// of a PC whose C:\CONFIG.SYS is the input, with the kit's drivers on C: and
// the demo hardware, so that the lines that name them really load them.
#include <cstdint>
#include <string>

#include "pc/dos/config.h"
#include "pc/machine/machine.h"
#include "sandbox.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text_of(data, size);
    for (const auto& line : pc::config_device_lines(text)) {
        if (line.find_first_of("\r\n") != std::string::npos)
            fuzz::fault("a DEVICE text holds a line end: '" + line + "'");
    }

    fuzz::Sandbox& box = fuzz::Sandbox::get();
    box.reset();
    box.put_images('C', "VX");
    box.put('C', "VX\\VXPOINT.INI", fuzz::dos_text("IO_WINDOW1 = 170, 177\nIRQ_BYTE = 6F\n"));
    box.put('C', "CONFIG.SYS", text);
    {
        pc::Machine m(box.ini(fuzz::kDemoHardware));
        fuzz::run(m, "", "", "", true);
    }
    box.check_confined();
    return 0;
}
