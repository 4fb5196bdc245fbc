// The built-in demo PC: what `vxpc` runs without a machine file.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "pc/dos/seed.h"
#include "pc/machine/machine.h"

#ifndef VX_DEMO_DIR
#define VX_DEMO_DIR "demo"
#endif

namespace pc {

namespace fs = std::filesystem;

namespace {

// C: persists between runs; the first run copies the seed into it.
void seed_drive_c(const fs::path& demo) {
    std::error_code ec;
    const fs::path c = demo / "C";
    std::string why;
    if (!seed_folder(c, demo / "c-seed", why)) throw std::runtime_error("the demo PC's C: " + why);
    // TEMP of the demo environment must exist.
    fs::create_directories(c / "TEMP", ec);
}

}  // namespace

Ini demo_machine_ini() {
    fs::path demo = VX_DEMO_DIR;
    // Without the laid-out disks there is no demo PC; seeding C: now would
    // leave an empty C: that the real seed never reaches.
    std::error_code ec;
    if (!fs::is_directory(demo / "disk1", ec) || !fs::is_directory(demo / "c-seed", ec))
        throw std::runtime_error("the built-in demo PC is not laid out in " + demo.string() +
                                 " yet: build first (make), or give --machine");
    seed_drive_c(demo);
    return demo_machine_ini((demo / "disk1").string() + ";" + (demo / "disk2").string(),
                            (demo / "C").string());
}

Ini demo_machine_ini(const std::string& drive_a, const std::string& drive_c) {
    Ini ini;
    ini.set("drives", "A", drive_a);
    ini.set("drives", "C", drive_c);
    ini.set("video", "adapter", "colour");
    ini.set("dos", "version", "MS-DOS Version 6.22");
    ini.set("windows", "running", "none");
    ini.set("pcic", "base", "3E0");
    ini.set("socket A", "card", "in");
    ini.set("socket A", "manufacturer", "VANTREX");
    ini.set("socket A", "product", "PCCARD-IDE Adapter");
    ini.set("socket A", "info", "ATAPI CD-ROM");
    ini.set("socket A", "version", "4.1");
    ini.set("socket A", "model", "VANTREX CD-ROM CDR-8X");
    // The demo disc, when the build has written it.
    const fs::path disc = fs::path(VX_DEMO_DIR) / "VXDEMO.ISO";
    std::error_code ec;
    if (fs::is_regular_file(disc, ec)) ini.set("socket A", "disc", disc.string());
    ini.set("socket B", "card", "none");
    ini.set("lpt", "bios", "378");
    ini.set("lpt", "378", "cdboard-id");
    ini.set("environment", "PATH", "C:\\DOS");
    ini.set("environment", "TEMP", "C:\\TEMP");
    return ini;
}

}  // namespace pc
