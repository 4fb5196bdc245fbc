// The machine files shipped beside the demo disks, run as a person would:
// each PC's card and board answer the kit as its file says.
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
        // The process id and the case name keep test processes running side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("vx-machines-" + std::to_string(::getpid()) + "-" + GetParam().name);
        // Process ids are reused, so a folder left by an earlier run may still be there.
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* part : {"disk1", "disk2", "machines"})
            fs::copy(demo / part, root_ / part, fs::copy_options::recursive);
    }
    void TearDown() override {
        // root_ is still empty when the assertion in SetUp fails, as TearDown runs even then.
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

}  // namespace
