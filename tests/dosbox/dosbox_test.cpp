// The real VXINST.EXE and UNINST.EXE in DOSBox with DOSBox's own command
// interpreter, installing from the folder of both floppy disks that `make
// disks` writes (DOSBox 0.74 mounts no set of floppy images on one drive): C:
// ends byte for byte as vxpc leaves it after the same choices from its disk
// set, with the disk changes, and the uninstaller then restores the start-up
// files as it does on vxpc.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

// English, the enabler and CD-ROM driver component (its text file is on disk
// 2), automatic mode, the closing screen. vxpc changes to disk 2 and back to
// disk 1 when asked; in DOSBox both disks are in the one folder, so it is not
// asked. DOSBox waits until the enabler that the installer pre-loads through
// DEVICE.COM (with its 2-second pause) has ended, and until the start-up files
// are written: keys typed meanwhile would reach a menu that then flushes them.
const char* const VXPC_INSTALL = "e,Space,F10,Space,F10,disk:2,Enter,disk:1,Enter,Enter";
std::string dosbox_install(const fs::path& c) {
    return "e space F10 until:" + (c / "D001.$$$").string() +
           "|resident space F10 until:" + (c / "VX" / "UNINST.TXT").string() + "|VXCD= Return";
}
const char* const VXPC_UNINSTALL = "y,Enter";
const char* const DOSBOX_UNINSTALL = "y Return";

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
        folder_ = BUILD / "disks" / "VXDISKS";
        ASSERT_TRUE(fs::is_directory(folder_)) << "the floppy disks are built with the programs";
        root_ =
            BUILD / "test-dosbox" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        seed(root_ / "box");
        seed(root_ / "vxpc");
        for (const char* disk : {"disk1", "disk2"})
            fs::copy(BUILD / "demo" / disk, root_ / disk, fs::copy_options::recursive);
        write(root_ / "machine.ini",
              "[drives]\nA = " + (root_ / "disk1").string() + ";" + (root_ / "disk2").string() +
                  "\nC = " + (root_ / "vxpc").string() + "\n[environment]\nPATH = C:\\DOS\n");
    }

    int vxpc(const std::string& cd, const std::string& keys, const std::string& program) const {
        const std::string cmd = quoted(BUILD / "vxpc") + " --machine " +
                                quoted(root_ / "machine.ini") + " --cd '" + cd + "' --keys '" +
                                keys + "' -- '" + program + "' >/dev/null";
        return std::system(cmd.c_str());
    }

    // DOSBox's own COMMAND.COM runs everything, the installer's copies included.
    int dosbox(const std::vector<std::string>& run, const std::string& keys, bool floppy) const {
        std::string cmd = "python3 " + quoted(SOURCE / "tests" / "dosbox" / "run_dosbox.py");
        if (floppy) cmd += " --drive A=" + quoted(folder_);
        cmd += " --drive C=" + quoted(root_ / "box");
        for (const std::string& r : run) cmd += " --run '" + r + "'";
        cmd += " --keys '" + keys + "' --pace 0.3 --timeout 90";
        return std::system(cmd.c_str());
    }

    fs::path root_, folder_;
};

TEST_F(DosBox, InstallationFromTheDisksThenUninstallationMatchVxpc) {
    ASSERT_EQ(WEXITSTATUS(vxpc("A:\\", VXPC_INSTALL, "VXINST.EXE")), 3);
    // DOSBox has no TEMP: the installer's work file is C:\D001.$$$.
    ASSERT_EQ(dosbox({"A:", "VXINST.EXE"}, dosbox_install(root_ / "box"), true), 0);

    const auto want = tree(root_ / "vxpc");
    const auto got = tree(root_ / "box");
    ASSERT_TRUE(want.count("VX/VXCDINFO.TXT")) << "vxpc did not install the file of disk 2";
    for (const char* name :
         {"CONFIG.SYS", "AUTOEXEC.BAT", "VX/UNINST.TXT", "VX/UNINST.EXE", "VX/VXCDINFO.TXT"}) {
        ASSERT_TRUE(got.count(name)) << name << " is missing after the installation in DOSBox";
    }
    EXPECT_EQ(differences(got, want), std::vector<std::string>{}) << "C: after the installation";

    ASSERT_NE(vxpc("C:\\VX", VXPC_UNINSTALL, "C:\\VX\\UNINST.EXE"), -1);
    ASSERT_EQ(dosbox({"C:", "CD \\VX", "C:\\VX\\UNINST.EXE", "CD \\"}, DOSBOX_UNINSTALL, false), 0);
    const auto restored = tree(root_ / "box");
    EXPECT_EQ(differences(restored, tree(root_ / "vxpc")), std::vector<std::string>{})
        << "C: after the uninstallation";
    EXPECT_FALSE(restored.count("VX/UNINST.TXT"));
}

}  // namespace
