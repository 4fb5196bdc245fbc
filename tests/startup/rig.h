// A small virtual PC for the start-up-file editing and the uninstaller: A:
// holds the script, the catalogue and the test program STARTUP, C: is the boot
// drive with the installation directory C:\VX and its uninstall log. The test
// program sets up the installer's objects, loads the catalogue (each text is
// the upper-case ID and " text": "cfg12" reads "CFG12 text") and runs the
// body the test gives it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/dos_text.h"
#include "../support/screen.h"
#include "apps/programs.h"
#include "installer/install.h"
#include "installer/run.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "pc/dos/program.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"
#include "tui/extio.h"
#include "tui/sprach.h"

namespace srig {

namespace fs = std::filesystem;

// What the body gets: the selection flags (components 1..22) and the
// program's environment.
struct Lauf {
    int16_t flags[23] = {};
    char** env = nullptr;
};

inline std::function<void(Lauf&)>& body() {
    static std::function<void(Lauf&)> b;
    return b;
}
inline std::string& selection() {
    static std::string s;
    return s;
}

inline int startup_main(pc::Program& p) {
    reset_colours();
    InstallerRun run;
    text_an_verketten(1);
    inst().set_installpath("C:\\VX");
    Lauf lauf;
    for (size_t k = 0; k < selection().size() && k < 22; ++k)
        lauf.flags[k + 1] = selection()[k] == '1' ? 1 : -1;
    lauf.env = p.envp();
    body()(lauf);
    return 40;
}

inline std::string upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
inline std::string text_of(const std::string& id) { return upper(id) + " text"; }

using vxsupport::crlf_only;
using vxsupport::dos_text;

class Rig {
  public:
    fs::path root, a, c;
    std::map<std::string, std::string> texts;  // message ID -> text
    std::string machine_extra;                 // more machine-file sections
    std::vector<std::string> env;              // "NAME=value"

    Rig() {
        static int count = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->name()) : "rig";
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        root = fs::temp_directory_path() / ("vxstart-" + std::to_string(getpid()) + "-" +
                                            std::to_string(++count) + "-" + name.substr(0, 40));
        fs::remove_all(root);
        a = root / "a";
        c = root / "c";
        fs::create_directories(a);
        fs::create_directories(c / "VX");
        for (const char* id :
             {"cfg01", "cfg02", "cfg03", "cfg04", "cfg05", "cfg06", "cfg07", "cfg08", "cfg09",
              "cfg12", "sco01", "sco02", "sco03", "sco04", "cco01", "cco02", "cco03", "cco04",
              "cco05", "cco06", "cco07", "cco08", "cco09", "cco10", "feh01", "feh02", "feh03",
              "feh06", "feh07", "feh08", "fehs1", "fehs2", "fehs3", "fehs4", "fehs5", "fehs6",
              "fehs7", "fehs8", "des01", "des02", "cmt01", "cmt02", "cmt03", "cmt04"})
            texts[id] = text_of(id);
        write_c("VX\\UNINST.TXT", "[DIRECTORY]\nC:\\VX\n");
    }
    ~Rig() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    static void raw(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream o(p, std::ios::binary | std::ios::trunc);
        o << bytes;
    }
    static std::string bytes_of(const fs::path& p) {
        std::ifstream i(p, std::ios::binary);
        std::stringstream ss;
        ss << i.rdbuf();
        return ss.str();
    }
    static fs::path at(const fs::path& base, std::string name) {
        for (auto& ch : name)
            if (ch == '\\') ch = '/';
        return base / upper(name);
    }

    // Files on C: by DOS name below the root (stored in upper case).
    void write_c(const std::string& name, const std::string& text) const {
        raw(at(c, name), dos_text(text));
    }
    void raw_c(const std::string& name, const std::string& bytes) const { raw(at(c, name), bytes); }
    std::string bytes_c(const std::string& name) const { return bytes_of(at(c, name)); }
    // As a program reads it: CR LF as "\n".
    std::string text_c(const std::string& name) const {
        std::string out;
        for (char ch : bytes_c(name))
            if (ch != '\r') out += ch;
        return out;
    }
    bool exists_c(const std::string& name) const { return fs::exists(at(c, name)); }

    // A script whose [CONFIG] and [AUTOEXEC] sections hold the given lines ("" =
    // an empty section).
    void script(const std::string& config, const std::string& autoexec) const {
        raw(a / "VXINST.INI",
            dos_text("[FEATURES]\n\n[LOAD]\n\n[DEVICE]\n\n[FILES]\n\n[CONFIG]\n" +
                     (config.empty() ? "\n" : config) + "[AUTOEXEC]\n" +
                     (autoexec.empty() ? "\n" : autoexec) + "[WINDOWS]\n\n[CALLS]\n\n"));
    }

    // Runs the body in the test program with the components marked "1" in `sel`.
    pc::RunResult run(std::function<void(Lauf&)> step, const std::string& sel = "",
                      const std::string& keys = "") {
        static const bool registered = [] {
            apps::register_all();
            pc::register_program("STARTUP", startup_main);
            return true;
        }();
        (void)registered;
        std::string cat = "eng&&anf\n";
        for (const auto& [id, text] : texts) cat += id + " \"" + text + "\"\n";
        cat += "eng&&end\n";
        raw(a / "LANGUAGE.TX$", dos_text(cat));
        raw(a / "DELO.TX$", dos_text("eng&&anf\n$$$111\nHELP LINE\n$$$222\neng&&end\n"));
        auto exe = pc::make_exe("STARTUP", std::vector<uint8_t>(16, 0x90));
        raw(a / "STARTUP.EXE", std::string(exe.begin(), exe.end()));
        body() = std::move(step);
        selection() = sel;
        pc::RunResult r = pc::run_headless(ini(), "A:\\STARTUP.EXE", options(keys, "A:\\"));
        body() = nullptr;
        return r;
    }

    // Runs UNINST.EXE in C:\<dir> (put there first), as a user starts it.
    pc::RunResult uninstall(const std::string& keys, const std::string& dir = "VX") const {
        apps::register_all();
        auto exe = pc::make_exe("UNINST", {0xB8, 0x00, 0x4C, 0xCD, 0x21});
        raw(at(c, dir + "\\UNINST.EXE"), std::string(exe.begin(), exe.end()));
        return pc::run_headless(ini(), "UNINST.EXE", options(keys, "C:\\" + dir));
    }

  private:
    pc::Ini ini() const {
        return pc::Ini::parse("[drives]\nA = " + a.string() + "\nC = " + c.string() + "\n" +
                              machine_extra);
    }
    pc::RunOptions options(const std::string& keys, const std::string& cd) const {
        pc::RunOptions opt;
        opt.keys = keys;
        opt.cd = cd;
        opt.set = env;
        return opt;
    }
};

using vxsupport::cells;
using vxsupport::on_screen;

}  // namespace srig
