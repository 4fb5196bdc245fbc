// A small virtual PC for running one installer step: drive A: is a set of two
// disks, C: a folder, both in a fresh temporary folder; a test program sets up
// the installer's objects, loads a catalogue whose texts are the upper-case IDs
// ("fco04" reads "FCO04 text"), and runs the step the test gives it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/screen.h"
#include "installer/install.h"
#include "installer/run.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "pc/dos/program.h"
#include "pc/dos/shell.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"
#include "tui/extio.h"
#include "tui/sprach.h"

namespace steprig {

namespace fs = std::filesystem;

inline std::function<void()>& body() {
    static std::function<void()> b;
    return b;
}

inline int step_main(pc::Program&) {
    reset_colours();
    InstallerRun run;
    text_an_verketten(1);
    body()();
    return 0;
}

// Waits for a key that never comes: the run ends there and the screen dump
// shows what the step left.
inline void hold() { con::bios_key_wait(); }

inline std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline std::string text_of(const std::string& id) { return upper(id) + " text"; }

class Rig {
  public:
    fs::path root, disk1, disk2, c;
    std::map<std::string, std::string> texts;  // message ID -> text
    std::string machine_extra;                 // more machine-file sections
    std::string help_file = "eng&&anf\n$$$1111\nCLOSING HELP LINE\n$$$2222\n";

    Rig() {
        static int count = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->name()) : "rig";
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        root = fs::temp_directory_path() /
               ("vxstep-" + std::to_string(getpid()) + "-" + std::to_string(++count) + "-" + name);
        fs::remove_all(root);
        disk1 = root / "disk1";
        disk2 = root / "disk2";
        c = root / "c";
        for (const auto& d : {disk1, disk2, c}) fs::create_directories(d);
        file(disk1 / "DISK1.IDN", "");
        file(disk2 / "DISK2.IDN", "");
        for (const char* id :
             {"fea00", "feal1", "feal2", "feh01", "feh06", "feh08", "fco01", "fco02", "fco03",
              "fco04", "fco05", "fco06", "fco07", "fco08", "fco09", "fco10", "fco11", "mac01",
              "mac02", "mac03", "mac04", "mac05", "mac06", "mes01", "mes02", "mes03", "mes04",
              "get04", "gwi01", "gwi02", "gwi03", "gwi04", "gwi05", "gwi06", "gwi07", "wco01",
              "wco02", "wco03", "wco04", "wco05", "win01", "win02", "win03", "enh01", "cep01",
              "cep02", "cep03", "ien01", "ien02", "ien03", "ien04", "ien05", "ien06", "ien07",
              "ien08", "ien09", "ien10", "ien11", "ien12", "ien13", "ins16", "ins17", "ins18",
              "ins19", "ins20", "mai02", "mai08", "man01", "man02", "des01", "des02", "hil01",
              "hil02", "hil03", "hil04", "hil05", "hil06", "hil07", "mak01", "mak02", "mak03",
              "mak04"})
            texts[id] = text_of(id);
        for (int k = 1; k <= 22; ++k) {
            texts["fea0" + std::to_string(k)] = "Component " + std::to_string(k);
            for (int l = 1; l <= 2; ++l)
                texts["fea" + std::to_string(k) + std::to_string(l)] =
                    "Help " + std::to_string(k) + "." + std::to_string(l);
        }
    }
    ~Rig() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A DOS text file: "\n" becomes CR LF.
    static void file(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream o(p, std::ios::binary | std::ios::trunc);
        for (char ch : text) {
            if (ch == '\n') o << '\r';
            o << ch;
        }
    }
    static void raw_file(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream o(p, std::ios::binary | std::ios::trunc);
        o << bytes;
    }
    // A text file as read back: CR LF as "\n"; "" when missing.
    static std::string read(const fs::path& p) {
        std::ifstream i(p, std::ios::binary);
        std::stringstream ss;
        ss << i.rdbuf();
        std::string s = ss.str(), out;
        for (char ch : s)
            if (ch != '\r') out += ch;
        return out;
    }
    // Every disk carries the same script.
    void script(const std::string& text) const {
        file(disk1 / "VXINST.INI", text);
        file(disk2 / "VXINST.INI", text);
    }

    pc::RunResult run(std::function<void()> step, const std::string& keys,
                      const std::string& cd = "A:\\") {
        static const bool registered = [] {
            pc::register_program("STEPRIG", step_main);
            return true;
        }();
        (void)registered;
        std::string cat = "eng&&anf\n";
        for (const auto& [id, text] : texts) cat += id + " \"" + text + "\"\n";
        cat += "eng&&end\n";
        for (const auto& d : {disk1, disk2}) {
            file(d / "LANGUAGE.TX$", cat);
            file(d / "DELO.TX$", help_file);
        }
        auto exe = pc::make_exe("STEPRIG", std::vector<uint8_t>(32, 0x90));
        raw_file(c / "STEPRIG.EXE", std::string(exe.begin(), exe.end()));
        std::string ini = "[drives]\nA = " + disk1.string() + ";" + disk2.string() +
                          "\nC = " + c.string() + "\n" + machine_extra;
        body() = std::move(step);
        pc::RunOptions opt;
        opt.keys = keys;
        opt.cd = cd;
        pc::RunResult r = pc::run_headless(pc::Ini::parse(ini), "C:\\STEPRIG.EXE", opt);
        body() = nullptr;
        return r;
    }
};

// A command interpreter as DOSBox's is to the installer: its COPY refuses the
// /V switch and copies nothing (the message goes to NUL with the rest of the
// command's output); other lines run on vxpc's own interpreter. With `copies`
// false it copies nothing at all. `lines` holds every line it was given.
struct PickyShell {
    std::vector<std::string> lines;
    bool copies = true;
};

inline PickyShell& picky_shell() {
    static PickyShell s;
    return s;
}

inline int picky_shell_main(pc::Program& p) {
    std::string line = p.tail();
    line.erase(0, line.find_first_not_of(' '));
    if (line.size() >= 2 && line[0] == '/' &&
        std::toupper(static_cast<unsigned char>(line[1])) == 'C')
        line.erase(0, 2);
    line.erase(0, line.find_first_not_of(' '));
    picky_shell().lines.push_back(line);
    std::istringstream words(line);
    for (std::string w; words >> w;)
        if (upper(w) == "/V") return 1;
    if (!picky_shell().copies) return 1;
    return pc::run_command(p.machine(), line);
}

// Puts the shell on C: and names it in COMSPEC (on top of `rig.machine_extra`).
inline void use_picky_shell(Rig& rig, bool copies = true) {
    static const bool registered = [] {
        pc::register_program("PICKYSH", picky_shell_main);
        return true;
    }();
    (void)registered;
    picky_shell() = PickyShell{};
    picky_shell().copies = copies;
    auto exe = pc::make_exe("PICKYSH", std::vector<uint8_t>(32, 0x90));
    Rig::raw_file(rig.c / "PICKYSH.EXE", std::string(exe.begin(), exe.end()));
    rig.machine_extra += "[environment]\nCOMSPEC = C:\\PICKYSH.EXE\n";
}

using vxsupport::cells;
using vxsupport::on_screen;

}  // namespace steprig
