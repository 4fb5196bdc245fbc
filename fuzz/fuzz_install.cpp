// The installer's script in a whole automatic installation: the input is
// vxinst.ini on both disks of drive A:; the installer runs with the product's
// messages, every component it offers marked, and a user who answers each
// disk prompt. Whatever the script names (files to copy, lines for the
// start-up files, programs to call, drivers to load), nothing outside the
// drives may change.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/programs.h"
#include "pc/dos/program.h"
#include "pc/machine/machine.h"
#include "sandbox.h"

namespace {

namespace fs = std::filesystem;

std::string source_file(const std::string& name) {
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// English; every one of up to five components marked; the automatic mode; then
// disk changes and the closing screen, as many as the script calls for.
const char kKeys[] =
    "Enter,Space,Down,Space,Down,Space,Down,Space,Down,Space,F10,Space,F10,"
    "disk:2,Enter,disk:1,Enter,Enter,disk:2,Enter,disk:1,Enter,Enter,Enter";

void lay_out(fuzz::Sandbox& box, const std::string& script) {
    static const std::string messages = source_file("dist/language.tx$");
    static const std::string help = source_file("dist/delo.tx$");
    box.reset();
    box.put_images('A', "");
    for (char disk : {'A', 'B'}) {
        box.put(disk, "vxinst.ini", script);
        box.put(disk, disk == 'A' ? "DISK1.IDN" : "DISK2.IDN", fuzz::dos_text("disk\n"));
    }
    // The standard board driver under the name the demo script copies.
    static const std::vector<uint8_t> board_driver = [] {
        for (const auto& i : apps::all_images())
            if (i.file_name == "KBOARD.SYS") return i.bytes;
        return std::vector<uint8_t>{};
    }();
    box.put('A', "TETRA-CD.SYS", board_driver);
    box.put('A', "language.tx$", messages);
    box.put('A', "delo.tx$", help);
    box.put('A', "VXPOINT.INI", fuzz::dos_text("IRQ_BYTE = 6F\n"));
    // Disk 2 as the demo distribution has it.
    for (const auto& e : fs::directory_iterator(std::string(VX_SOURCE_DIR) + "/dist/disk2"))
        box.put('B', e.path().filename().string(),
                source_file("dist/disk2/" + e.path().filename().string()));
    box.put('C', "CONFIG.SYS", fuzz::dos_text("DOS=HIGH\nFILES=40\n"));
    box.put('C', "AUTOEXEC.BAT", fuzz::dos_text("@ECHO OFF\nC:\\DOS\\MSCDEX.EXE /D:MSCD000\n"));
    box.put_images('C', "DOS");
    box.put('C', "WINDOWS\\WIN.COM", pc::tag_bytes("WIN"));
    box.put('C', "WINDOWS\\SYSTEM.INI", fuzz::dos_text("[386Enh]\ndrivers=mmsystem\n"));
    box.put('C', "TEMP\\KEEP.TXT", "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    lay_out(box, fuzz::text_of(data, size));
    {
        pc::Machine m(box.ini(std::string(fuzz::kDemoHardware) +
                              "[environment]\nPATH = C:\\DOS\nTEMP = C:\\TEMP\n"));
        fuzz::run(m, "VXINST.EXE", kKeys, "A:\\");
    }
    box.check_confined();
    return 0;
}
