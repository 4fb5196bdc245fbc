// The machine files shipped beside the demo disks, run as a person would:
// each PC's card and board answer the kit as its file says, and each PC's own
// hard disk, seeded from the demo seed on first use, takes an installation to
// its end and then boots what was installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// One row of the test table. The name selects the .ini file and labels the scratch folder; the
// other three texts are searched for as substrings of the output, so they need not be whole lines.
struct MachineCase {
    std::string name;
    std::string enabler;  // a line the enabler prints in program mode
    std::string kboard;   // what KBOARD.SYS finds when DEVICE.COM loads it
    std::string gboard;   // the same for GBOARD.SYS
};

// GoogleTest finds this by argument-dependent lookup and shows a case by its name instead of
// dumping its bytes.
void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.name; }

class ShippedMachine : public testing::TestWithParam<MachineCase> {
  protected:
    // The demo disks and machine files are copied, so the hard disks the
    // machines create stay inside the test's own folder.
    void SetUp() override {
        const fs::path demo = fs::path(VX_BUILD_DIR) / "demo";
        ASSERT_TRUE(fs::is_directory(demo / "machines"))
            << "the demo disks are not laid out in " << demo << ": build the demo_disks target";
        root_ = fs::temp_directory_path() /
                ("vx-machines-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* part : {"disk1", "disk2", "machines", "c-seed"})
            fs::copy(demo / part, root_ / part, fs::copy_options::recursive);
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }

    std::string run(const std::string& dos_command) {
        const fs::path out = root_ / "out.txt";
        const std::string cmd = std::string(VX_BUILD_DIR) + "/vxpc --machine " +
                                (root_ / "machines" / (GetParam().name + ".ini")).string() +
                                " --cd 'A:\\' -- " + dos_command + " </dev/null >" + out.string() +
                                " 2>&1";
        const int rc = std::system(cmd.c_str());
        // Only a normal end is required; the exit status itself is not compared, so a case is
        // judged by its text.
        EXPECT_TRUE(WIFEXITED(rc));
        std::ifstream f(out);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    fs::path root_;
};

// The three runs share one root_, so a later run starts with the files an earlier one left there,
// while out.txt is overwritten each time.
TEST_P(ShippedMachine, CardAndBoardAnswerAsTheFileSays) {
    const MachineCase& c = GetParam();
    const std::string enabler = run("VXPOINT.EXE");
    EXPECT_NE(enabler.find(c.enabler), std::string::npos) << enabler;
    const std::string kboard = run("DEVICE.COM KBOARD.SYS");
    EXPECT_NE(kboard.find(c.kboard), std::string::npos) << kboard;
    const std::string gboard = run("DEVICE.COM GBOARD.SYS");
    EXPECT_NE(gboard.find(c.gboard), std::string::npos) << gboard;
}

const char* kCompleted = "Initialization using A:\\VXPOINT.INI completed!";
const char* kNoBoard = "no CD board answers";

// No case expects both drivers to find a board: GBOARD.SYS does in logic-board-1, KBOARD.SYS in
// card-in-socket-b, monochrome and windows95, and neither in the other three.
INSTANTIATE_TEST_SUITE_P(
    Dist, ShippedMachine,
    testing::Values(MachineCase{"logic-board-1", kCompleted, kNoBoard,
                                "CD board found at port 0378h"},
                    MachineCase{"logic-board-2", kCompleted, kNoBoard, kNoBoard},
                    MachineCase{"no-board", kCompleted, kNoBoard, kNoBoard},
                    MachineCase{"card-in-socket-b", "Found PCCARD: VANTREX PCCARD-IDE Adapter",
                                "CD board found at port 0278h", kNoBoard},
                    MachineCase{"foreign-card", "The PC Card in socket A is no VANTREX PC Card!",
                                kNoBoard, kNoBoard},
                    MachineCase{"monochrome", kCompleted, "CD board found at port 0378h", kNoBoard},
                    MachineCase{"windows95", kCompleted, "CD board found at port 0378h", kNoBoard}),
    [](const testing::TestParamInfo<MachineCase>& i) {
        // GoogleTest allows only letters, digits and underscores here, so logic-board-1 becomes
        // logic_board_1; the .ini lookup keeps the hyphens.
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

// An installation on one machine: the keys up to what the machine is there
// to show and the text then on the screen, the keys of the whole run with the
// installer's exit status, the board driver the installation puts under the
// name CONFIG.SYS loads, and a line the boot of the installed PC prints.
struct InstallCase {
    std::string name;
    std::string show_keys, shows;
    std::string keys;
    int status;
    std::string board_driver;  // TETRA-CD.SYS is a copy of it ("": not checked)
    std::string boot;
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.name; }

class ShippedInstallation : public testing::TestWithParam<InstallCase> {
  protected:
    void SetUp() override {
        const fs::path demo = fs::path(VX_BUILD_DIR) / "demo";
        ASSERT_TRUE(fs::is_directory(demo / "c-seed")) << "the demo disks are not laid out";
        root_ = fs::temp_directory_path() /
                ("vx-install-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* part : {"disk1", "disk2", "machines", "c-seed"})
            fs::copy(demo / part, root_ / part, fs::copy_options::recursive);
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }
    fs::path c() const { return root_ / ("C-" + GetParam().name); }

    int vxpc(const std::string& args, const std::string& keys, std::string* screen) {
        const fs::path shot = root_ / "screen.txt";
        std::string cmd = std::string(VX_BUILD_DIR) + "/vxpc --machine " +
                          (root_ / "machines" / (GetParam().name + ".ini")).string();
        if (!keys.empty()) cmd += " --keys '" + keys + "' --screen " + shot.string();
        cmd += " " + args + " </dev/null >" + (root_ / "out.txt").string() + " 2>&1";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc));
        if (screen) *screen = read(keys.empty() ? root_ / "out.txt" : shot);
        return WEXITSTATUS(rc);
    }
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    fs::path root_;
};

// The example in the file's comment, pasted into a shell in the source folder
// (here one whose build/ holds vxpc and this copy of the demo), starts the
// installer on this machine: it waits at the language screen for a key.
TEST_P(ShippedInstallation, ExampleLineOfTheFileWorksWhenPasted) {
    const std::string text = read(root_ / "machines" / (GetParam().name + ".ini"));
    const std::string start = "; build/vxpc ";
    const size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos) << "no example line";
    const std::string line = text.substr(at + 2, text.find('\n', at) - at - 2);
    const fs::path source = root_ / "source";
    fs::create_directories(source / "build");
    fs::create_symlink(fs::path(VX_BUILD_DIR) / "vxpc", source / "build" / "vxpc");
    fs::create_directory_symlink(root_, source / "build" / "demo");
    const fs::path shot = root_ / "pasted.txt";
    // The screen file goes in before the line's own options.
    const std::string cmd = "cd '" + source.string() + "' && build/vxpc --screen '" +
                            shot.string() + "' " + line.substr(std::string("build/vxpc ").size()) +
                            " </dev/null >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 125) << line;
    EXPECT_NE(read(shot).find("CHOOSE YOUR  LANGUAGE"), std::string::npos) << line;
}

TEST_P(ShippedInstallation, ReachesWhatTheMachineShowsAndItsEnd) {
    const InstallCase& k = GetParam();
    ASSERT_FALSE(fs::exists(c()));
    std::string screen;
    if (!k.show_keys.empty()) {
        EXPECT_EQ(vxpc("--cd 'A:\\' -- VXINST.EXE", k.show_keys, &screen), 125);
        EXPECT_NE(screen.find(k.shows), std::string::npos) << screen;
        fs::remove_all(c());
    }

    EXPECT_EQ(vxpc("--cd 'A:\\' -- VXINST.EXE", k.keys, &screen), k.status) << screen;
    // The seed is there: the option step found SYSTEM.INI and the user's files.
    EXPECT_TRUE(fs::exists(c() / "WINDOWS" / "WIN.COM"));
    EXPECT_TRUE(fs::exists(c() / "DOS" / "MSCDEX.EXE"));
    if (k.status != 3) {
        EXPECT_EQ(read(c() / "CONFIG.SYS"), read(root_ / "c-seed" / "CONFIG.SYS"))
            << "an installation that ends early leaves CONFIG.SYS alone";
        return;
    }
    EXPECT_NE(read(c() / "VX" / "UNINST.TXT"), "");
    if (!k.board_driver.empty()) {
        EXPECT_EQ(read(c() / "VX" / "TETRA-CD.SYS"), read(c() / "VX" / k.board_driver));
    }

    std::string booted;
    vxpc("boot", "", &booted);
    EXPECT_NE(booted.find(k.boot), std::string::npos) << booted;
}

// Automatic mode with the PC Card component; interactive mode with the board
// component (its disk-2 file, then the board step); card-in-socket-b takes
// both, so the disk-2 file is asked about twice (the second time: overwrite).
const std::string kAuto = "e,Space,F10,Space,F10,disk:2,Enter,disk:1,Enter,Enter";
const std::string kBoard = "e,Down,Space,F10,Down,Space,F10,Enter,Enter,disk:2,Enter,disk:1,Enter";
const std::string kBoth =
    "e,Space,Down,Space,F10,Down,Space,F10,Enter,Enter,disk:2,Enter,Enter,disk:1,Enter";
const std::string kNoBoardNotice = "No CD board answered on the printer ports of this computer.";
const std::string kEnabled = "Initialization using C:\\VX\\VXPOINT.INI completed!";

INSTANTIATE_TEST_SUITE_P(
    Dist, ShippedInstallation,
    testing::Values(
        // The board answers after image 1: its driver is taken without a question.
        InstallCase{"logic-board-1", "", "", kBoard + ",Enter,Enter", 3, "GBOARD.SYS",
                    "CD board found at port 0378h"},
        // It answers only after image 2: the installer asks; the standard driver is chosen.
        InstallCase{"logic-board-2", kBoard, kNoBoardNotice,
                    kBoard + ",Enter,Down,Space,F10,Enter,Enter", 3, "KBOARD.SYS",
                    "no CD board answers"},
        // No board at all: the installer asks; the user ends the installation there.
        InstallCase{"no-board", kBoard, kNoBoardNotice, kBoard + ",Enter,Space,F10", 0, "", ""},
        InstallCase{"card-in-socket-b", "", "", kBoth + ",Enter,Enter", 3, "KBOARD.SYS",
                    "VANTREX CD board found at port 0278h"},
        InstallCase{"foreign-card", "", "", kAuto, 3, "",
                    "ERROR: The PC Card in socket A is no VANTREX PC Card!"},
        InstallCase{"monochrome", "", "", kAuto, 3, "", kEnabled},
        InstallCase{"windows95", "e", "Windows 95 is running or installed on this computer.",
                    "e,Enter," + kAuto.substr(2), 3, "", kEnabled}),
    [](const testing::TestParamInfo<InstallCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == '-') ch = '_';
        return n;
    });

}  // namespace
