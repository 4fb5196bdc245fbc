// The uninstall log uninst.txt: the input is the log in C:\VX. Its lines go
// through the uninstaller's pure helpers (directory levels, option words), a
// small program reads every section as the uninstaller does, and then UNINST
// runs on it for real, confirmed with Y, on a C: that looks installed.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/program.h"
#include "pc/machine/machine.h"
#include "sandbox.h"
#include "uninstaller/ulog.h"
#include "uninstaller/uschritte.h"

namespace {

const char* const kSections[] = {"[FILE]", "[AUTOEXEC]", "[CONFIG]", "[OPTION]", "[DIRECTORY]",
                                 "[NONE]"};

void check_levels(const std::string& dir) {
    const auto teile = uninst::ver_zerlegen(dir);
    if (teile.empty()) return;
    const std::string& drive = teile[0];
    if (drive.size() != 2 || drive[1] != ':') fuzz::fault("'" + dir + "' gave the drive " + drive);
    for (size_t k = 1; k < teile.size(); ++k) {
        const std::string& t = teile[k];
        if (t.empty() || t == "." || t == ".." || t.find_first_of(":\\") != std::string::npos)
            fuzz::fault("'" + dir + "' gave the level '" + t + "'");
    }
}

void check_option(const std::string& line, const std::string& key, const std::string& word) {
    // The uninstaller passes over entries with an empty word.
    if (word.empty()) return;
    const std::string out = uninst::wort_weg(line, key, word);
    if (out.size() > line.size()) fuzz::fault("taking a word out made the line longer");
    if (out != line && out.back() != '\n') fuzz::fault("a changed option line lost its end");
}

void pure_helpers(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size() && lines.size() < 64) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        check_levels(lines[i]);
        const std::string& next = lines[(i + 1) % lines.size()];
        check_option(lines[i] + "\n", next.substr(0, next.find('|')),
                     next.substr(next.find('|') + 1));
    }
}

int reader(pc::Program&) {
    for (const char* kopf : kSections) {
        uninst::Zeilen e;
        if (!uninst::abschnitt_lesen(kopf, e)) fuzz::fault("the log did not open");
        for (const auto& z : e)
            if (z.empty() || z.find('\n') != std::string::npos)
                fuzz::fault(std::string("an entry of ") + kopf + " is empty or holds a line end");
    }
    uninst::Zeilen all;
    if (!uninst::zeilen_lesen("uninst.txt", all)) fuzz::fault("the log did not read");
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i].empty() || all[i].back() != '\n') fuzz::fault("a line lost its line end");
    return 40;
}

void lay_out(fuzz::Sandbox& box, const std::string& log) {
    box.reset();
    box.put_images('C', "VX");
    box.put('C', "VX\\uninst.txt", log);
    box.put('C', "VX\\README.TXT", fuzz::dos_text("read me\n"));
    box.put('C', "VX\\SUB\\NOTE.TXT", fuzz::dos_text("a note\n"));
    box.put('C', "FZULOG.EXE", pc::make_exe("FZULOG", {0xCD, 0x20}));
    box.put('C', "CONFIG.SYS",
            fuzz::dos_text("DOS=HIGH\nDEVICE=C:\\VX\\VXPOINT.EXE /SA\nFILES=40\n"));
    box.put('C', "AUTOEXEC.BAT",
            fuzz::dos_text("@ECHO OFF\nSET VXCD=C:\\VX\nC:\\DOS\\MSCDEX.EXE /D:VXCD001\n"));
    box.put('C', "CONFIG.VX", fuzz::dos_text("DOS=HIGH\n"));
    box.put('C', "WINDOWS\\SYSTEM.INI", fuzz::dos_text("[386Enh]\ndrivers=mmsystem vxcdmci.drv\n"));
    box.put('D', "DATA.TXT", fuzz::dos_text("on drive D\n"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    pc::register_program("FZULOG", reader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text_of(data, size);
    pure_helpers(text);

    fuzz::Sandbox& box = fuzz::Sandbox::get();
    lay_out(box, text);
    {
        pc::Machine m(box.ini());
        const auto r = fuzz::run(m, "C:\\FZULOG.EXE", "", "C:\\VX");
        if (r.status != 40) fuzz::fault("the reader ended with status " + std::to_string(r.status));
        const auto u = fuzz::run(m, "UNINST.EXE", "Y,Enter", "C:\\VX");
        if (u.status != 0 && !u.keys_exhausted)
            fuzz::fault("UNINST ended with status " + std::to_string(u.status));
    }
    box.check_confined();
    return 0;
}
