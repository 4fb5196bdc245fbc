// The real VXINST.EXE and UNINST.EXE in DOSBox: an installation typed into
// DOSBox's window leaves C: byte for byte as the same keys leave it on vxpc,
// and the uninstaller then restores the start-up files as it does on vxpc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path BUILD = VX_BUILD_DIR;
const fs::path SOURCE = VX_SOURCE_DIR;

// One key as both sides name it: vxpc's key list and xdotool.
struct Key {
    const char* vxpc;
    const char* xdotool;
};
// In DOSBox only: wait until the enabler that the installer pre-loads through
// DEVICE.COM (with its 2-second pause) has ended; the keys typed meanwhile would
// reach the next menu at once, and the one after it would be flushed with it.
const Key PRELOAD_ENDED = {nullptr, nullptr};
// English, the MSCDEX component alone (it needs no second disk), automatic mode,
// the closing screen.
const Key INSTALL_KEYS[] = {{"e", "e"},         {"Down", "Down"}, {"Down", "Down"},
                            {"Space", "space"}, {"Down", "Down"}, {"Down", "Down"},
                            {"Down", "Down"},   {"F10", "F10"},   PRELOAD_ENDED,
                            {"Space", "space"}, {"F10", "F10"},   {"Enter", "Return"}};
const Key UNINSTALL_KEYS[] = {{"y", "y"}, {"Enter", "Return"}};

// `preload_out`: the host file that the pre-loaded driver's output goes to.
template <size_t N>
std::string key_list(const Key (&keys)[N], bool vxpc, const std::string& preload_out = "") {
    std::string s;
    for (const Key& k : keys) {
        if (!k.vxpc && vxpc) continue;
        const std::string key =
            k.vxpc ? (vxpc ? k.vxpc : k.xdotool) : "until:" + preload_out + "|resident";
        s += (s.empty() ? "" : vxpc ? "," : " ") + key;
    }
    return s;
}

bool have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null").c_str()) == 0;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every file below a folder, by relative upper-case name.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string name = fs::relative(e.path(), root).string();
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out[name] = s.str();
    }
    return out;
}

// A user's own start-up files, with a blank line and an unterminated last line.
void seed(const fs::path& c) {
    write(c / "CONFIG.SYS", "DEVICE=C:\\DOS\\HIMEM.SYS\r\nDOS=HIGH\r\n\r\nFILES=30\r\nBUFFERS=15");
    write(c / "AUTOEXEC.BAT",
          "@ECHO OFF\r\nPROMPT $P$G\r\nPATH C:\\DOS\r\nC:\\DOS\\MSCDEX.EXE /D:MSCD000\r\n");
    write(c / "DOS" / "MSCDEX.EXE", "MZ");
    // The script's option step adds its driver to the Windows SYSTEM.INI.
    write(c / "WINDOWS" / "SYSTEM.INI", "[boot]\r\nshell=progman.exe\r\ndrivers=mmsystem.dll\r\n");
    fs::create_directories(c / "TEMP");
}

// The names whose contents differ, or which only one side has.
std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) out.push_back(name);
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out.push_back(name);
    return out;
}

class DosBox : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"dosbox", "Xvfb", "xdotool"}) {
            if (!have(tool)) GTEST_SKIP() << tool << " is not installed (make deps)";
        }
        image_ = BUILD / "disks" / "VXDISK1.IMG";
        ASSERT_TRUE(fs::exists(image_)) << "the floppy images are built with the programs";
        root_ =
            BUILD / "test-dosbox" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        seed(root_ / "box");
        seed(root_ / "vxpc");
        // vxpc runs the installer's host build; its disk 1 carries the real
        // UNINST.EXE, so the copy it makes is the same file DOSBox copies.
        fs::copy(BUILD / "demo" / "disk1", root_ / "disk1", fs::copy_options::recursive);
        fs::copy_file(BUILD / "dos32" / "UNINST.EXE", root_ / "disk1" / "UNINST.EXE",
                      fs::copy_options::overwrite_existing);
        fs::create_directories(root_ / "tools");
        fs::copy_file(BUILD / "dos32" / "VXSHELL.EXE", root_ / "tools" / "VXSHELL.EXE");
        write(root_ / "machine.ini", "[drives]\nA = " + (root_ / "disk1").string() + ";" +
                                         (BUILD / "demo" / "disk2").string() +
                                         "\nC = " + (root_ / "vxpc").string() +
                                         "\n[environment]\nPATH = C:\\DOS\n");
    }

    int vxpc(const std::string& cd, const std::string& keys, const std::string& program) const {
        const std::string cmd = quoted(BUILD / "vxpc") + " --machine " +
                                quoted(root_ / "machine.ini") + " --cd '" + cd + "' --keys '" +
                                keys + "' -- '" + program + "' >/dev/null";
        return std::system(cmd.c_str());
    }

    int dosbox(const std::vector<std::string>& run, const std::string& keys, bool floppy) const {
        std::string cmd = "python3 " + quoted(SOURCE / "tests" / "dosbox" / "run_dosbox.py");
        if (floppy) cmd += " --drive A=" + quoted(image_);
        cmd += " --drive C=" + quoted(root_ / "box") + " --drive D=" + quoted(root_ / "tools");
        // DOSBox's own COPY refuses /V; the test shell drops the switch.
        cmd += " --run 'SET COMSPEC=D:\\VXSHELL.EXE'";
        for (const std::string& r : run) cmd += " --run '" + r + "'";
        cmd += " --keys '" + keys + "' --pace 0.3 --timeout 60";
        return std::system(cmd.c_str());
    }

    fs::path root_, image_;
};

TEST_F(DosBox, InstallationThenUninstallationMatchVxpc) {
    ASSERT_NE(vxpc("A:\\", key_list(INSTALL_KEYS, true), "VXINST.EXE"), -1);
    // DOSBox has no TEMP: the installer's work file is C:\D001.$$$.
    ASSERT_EQ(dosbox({"A:", "VXINST.EXE"},
                     key_list(INSTALL_KEYS, false, (root_ / "box" / "D001.$$$").string()), true),
              0);

    const auto want = tree(root_ / "vxpc");
    const auto got = tree(root_ / "box");
    ASSERT_TRUE(want.count("VX/UNINST.TXT")) << "vxpc did not install";
    for (const char* name : {"CONFIG.SYS", "AUTOEXEC.BAT", "VX/UNINST.TXT", "VX/UNINST.EXE"}) {
        ASSERT_TRUE(got.count(name)) << name << " is missing after the installation in DOSBox";
    }
    EXPECT_EQ(differences(got, want), std::vector<std::string>{}) << "C: after the installation";

    // vxpc runs the uninstaller's host build under the name the user starts.
    fs::copy_file(BUILD / "demo" / "disk1" / "UNINST.EXE", root_ / "vxpc" / "VX" / "UNINST.EXE",
                  fs::copy_options::overwrite_existing);
    ASSERT_NE(vxpc("C:\\VX", key_list(UNINSTALL_KEYS, true), "C:\\VX\\UNINST.EXE"), -1);
    ASSERT_EQ(dosbox({"C:", "CD \\VX", "C:\\VX\\UNINST.EXE", "CD \\"},
                     key_list(UNINSTALL_KEYS, false), false),
              0);
    const auto restored = tree(root_ / "box");
    EXPECT_EQ(differences(restored, tree(root_ / "vxpc")), std::vector<std::string>{})
        << "C: after the uninstallation";
    EXPECT_FALSE(restored.count("VX/UNINST.TXT"));
}

}  // namespace
