// The real VXINST.EXE from the floppy images on a real DOS kernel, typed into
// QEMU: C: afterwards holds, byte for byte, what the same keys leave on vxpc
// with the same disks. Then the installed C: boots, and UNINST.EXE from C:\VX
// leaves it as on vxpc, with nothing of the kit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "peer.h"

namespace {

namespace fs = std::filesystem;

const fs::path BUILD = VX_BUILD_DIR;

using qemu::Step;

// English; every component marked. FreeCOM's VER prints no "DOS" (only
// "FreeCom version ..."), so with WIN.COM in the last PATH directory the
// installer takes the PC for one with Windows 95 and warns, as it should;
// vxpc's VER says "MS-DOS Version 6.22". Enter accepts the warning.
const std::vector<Step> CHOOSE = {
    {"CHOOSE YOUR", {"e"}},
    {"Windows 95 is running", {"Enter"}, true},
    {"Parallel-port CD board driver",
     {"Space", "Down", "Space", "Down", "Space", "Down", "Space", "Down", "Space", "Down", "F10"}}};

// The automatic installation: disk 2 for the files, disk 1 again, the closing screen.
std::vector<Step> automatic() {
    std::vector<Step> s = CHOOSE;
    s.push_back({"Installation with questions", {"Space", "F10"}});
    s.push_back({"insert disk 2", {"disk:2", "Enter"}});
    s.push_back({"insert disk 1", {"disk:1", "Enter"}});
    s.push_back({"The installation is complete", {"Enter"}});
    return s;
}

// With questions: the target directory typed in, Windows where it is, the
// shared text kept once, no CD board (the standard driver), and the start-up
// changes only listed in CHANGES.VX.
std::vector<Step> with_questions() {
    std::vector<Step> s = CHOOSE;
    s.push_back({"Installation with questions", {"Down", "Space", "F10"}});
    s.push_back({"By continuing the installation", {"Enter"}});
    s.push_back({"Install into this directory", {"Down", "Enter"}});
    s.push_back({"Target directory:", {"\"C:\\VXKIT\"", "Enter"}});
    s.push_back({"Where is Windows installed", {"Enter"}});
    s.push_back({"insert disk 2", {"disk:2", "Enter"}});
    s.push_back({"already exists in the installation", {"Enter"}});
    s.push_back({"The Windows part of the installation is complete", {"Enter"}});
    s.push_back({"insert disk 1", {"disk:1", "Enter"}});
    s.push_back({"No CD board answered", {"Enter"}});
    s.push_back({"Use the standard driver", {"Down", "Space", "F10"}});
    s.push_back({"Change the start-up files", {"Down", "Enter"}});
    s.push_back({"The installation is complete", {"Enter"}});
    return s;
}

const std::vector<Step> UNINSTALL = {{"Do you want to continue", {"y", "Enter"}}};

// The two DOS prompts' worth of typing that vxpc's command line stands for.
std::string at_prompt(const std::string& wait, const std::vector<std::string>& commands) {
    std::string s = "wait " + wait + " 90\nkeydelay 0.25\n";
    for (const std::string& c : commands) s += "type " + c + "\nkey ret\n";
    return s;
}
// After the program's last key: back at the prompt, DOS writes its buffers and QEMU ends.
const char ENDING[] = "sleep 3\ntype c:\\quit\nkey ret\n";

class QemuInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        QEMU_PEER_OR_SKIP();
        w_ = qemu::work_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        tidy_ = std::make_unique<qemu::Tidy>(w_);
        // Copies: QEMU locks an image it has in a drive, and the cases run side by side.
        for (const char* name : {"VXDISK1.IMG", "VXDISK2.IMG"}) {
            ASSERT_TRUE(fs::exists(BUILD / "disks" / name)) << name << " (make disks)";
            fs::copy_file(BUILD / "disks" / name, w_ / name);
            disks_.push_back(w_ / name);
        }
        // vxpc reads the same disks as folders: the images' files, unpacked.
        qemu::unpack(disks_[0], w_ / "disk1");
        qemu::unpack(disks_[1], w_ / "disk2");
        // The demo's C:, with FreeDOS's HIMEM first: without it FreeCOM, started
        // by the installer for VER, finds too little memory to load its texts
        // ("Out of memory loading STRINGS."). vxpc only reads the line.
        seed_ = w_ / "seed";
        fs::copy(BUILD / "demo" / "c-seed", seed_, fs::copy_options::recursive);
        // A memory manager or a DPMI host of the case's own instead (the 32-bit
        // programs then run as VCPI or DPMI clients).
        qemu::write_file(seed_ / "CONFIG.SYS",
                         (manager_.config.empty() ? std::string("DEVICE=C:\\FDOS\\HIMEM.EXE\r\n")
                                                  : manager_.config) +
                             qemu::read_file(seed_ / "CONFIG.SYS"));
        qemu::write_file(seed_ / "AUTOEXEC.BAT",
                         manager_.autoexec + qemu::read_file(seed_ / "AUTOEXEC.BAT"));
        for (const std::string& f : manager_.files)
            fs::copy_file(qemu::peers() / "dos" / f, seed_ / f);
        fs::copy(seed_, w_ / "vxpc", fs::copy_options::recursive);
        // QEMU's PC: no socket controller; LPT1 at 378h with no CD board. The
        // environment is what the seed's AUTOEXEC.BAT sets on FreeDOS.
        qemu::write_file(w_ / "vxpc.ini", "[drives]\nA = " + (w_ / "disk1").string() + ";" +
                                              (w_ / "disk2").string() +
                                              "\nC = " + (w_ / "vxpc").string() +
                                              "\n[environment]\nPATH = C:\\DOS;C:\\WINDOWS\n"
                                              "TEMP = C:\\TEMP\n[pcic]\nbase = none\n"
                                              "[lpt]\nbios = 378\n378 = printer\n");
    }

    void TearDown() override { tidy_.reset(); }

    int vxpc(const std::string& cd, const std::string& keys, const std::string& command,
             const std::string& mode = "") const {
        const std::string cmd = "'" + (BUILD / "vxpc").string() + "' " + mode + " --machine '" +
                                (w_ / "vxpc.ini").string() + "' --cd '" + cd + "' --keys '" + keys +
                                "' -- '" + command + "' >'" + (w_ / "vxpc.out").string() +
                                "' 2>&1 </dev/null";
        return WEXITSTATUS(std::system(cmd.c_str()));
    }

    // The installation on both; C: compared. Returns QEMU's run.
    qemu::Result install(const std::vector<Step>& steps) {
        EXPECT_EQ(vxpc("A:\\", qemu::vxpc_keys(steps), "VXINST.EXE"), 3)
            << qemu::read_file(w_ / "vxpc.out");
        qemu::Boot b;
        b.dirs = {seed_};
        b.config = (seed_ / "CONFIG.SYS").string();
        b.autoexec = (seed_ / "AUTOEXEC.BAT").string();
        b.quit = false;
        b.floppy = disks_[0];
        b.timeout_s = 240;
        b.keys = at_prompt("Good morning.", {"a:", "vxinst"}) + qemu::qmon_script(steps, disks_) +
                 ENDING;
        auto q = qemu::run(b, w_ / "install");
        EXPECT_EQ(q.status, "quit(0)");
        EXPECT_FALSE(q.waited_out) << q.screen_at_timeout;
        return q;
    }

    // The installed C: booted on QEMU, and UNINST.EXE from C:\VX. Returns QEMU's run.
    qemu::Result uninstall(const qemu::Result& installed) {
        qemu::Boot b;
        b.c_image = installed.out / "c.img";
        b.config = "-";
        b.autoexec = "-";
        b.timeout_s = 180;
        b.keys = at_prompt("Good morning.", {"cd \\vx", "uninst"}) +
                 qemu::qmon_script(UNINSTALL, {}) + ENDING;
        auto u = qemu::run(b, w_ / "uninstall");
        EXPECT_EQ(u.status, "quit(0)");
        EXPECT_FALSE(u.waited_out) << u.screen_at_timeout;
        return u;
    }

    // C: on QEMU without FreeDOS's own files.
    static std::map<std::string, std::string> kit_side(const fs::path& c) {
        auto t = qemu::tree(c);
        std::erase_if(t, [](const auto& e) { return qemu::freedos_file(e.first); });
        return t;
    }

    struct Manager {
        std::string config, autoexec;  // lines put first into CONFIG.SYS and AUTOEXEC.BAT
        std::vector<std::string> files;  // the peer's programs they name, copied to the root
    };
    Manager manager_;
    std::vector<fs::path> disks_;
    fs::path w_, seed_;
    std::unique_ptr<qemu::Tidy> tidy_;
};

TEST_F(QemuInstall, AutomaticThenBootThenUninstallAsOnVxpc) {
    const auto q = install(automatic());
    const auto want = qemu::tree(w_ / "vxpc");
    ASSERT_TRUE(want.count("VX/UNINST.TXT")) << "vxpc did not install";
    for (const char* name : {"CONFIG.SYS", "AUTOEXEC.BAT", "CONFIG.VX", "AUTOEXEC.VX",
                             "VX/UNINST.TXT", "VX/UNINST.EXE", "WINDOWS/SYSTEM.INI"})
        EXPECT_TRUE(want.count(name)) << name;
    EXPECT_EQ(qemu::differences(kit_side(q.out / "C"), want), std::vector<std::string>{})
        << "C: after the installation";

    // The installed C: boots on both; then UNINST.EXE from C:\VX.
    const auto u = uninstall(q);
    ASSERT_EQ(vxpc("C:\\", "", "", "boot"), 0);
    const std::string booted = qemu::read_file(w_ / "vxpc.out");
    for (const std::string& line : qemu::lines(booted)) {
        // vxpc's own report of each driver, and of HIMEM, which is FreeDOS's.
        // QEMU's PC has an ATAPI CD-ROM drive of its own at 170h, which the
        // CD-ROM driver finds there (vxpc's drive is on the card only).
        // MSCDEX's lines are vxpc's CD-ROM extensions answering; FreeDOS has
        // none that take the stand-in's call.
        if (line.find("  resident ") != std::string::npos ||
            line.find("HIMEM") != std::string::npos || line.rfind("VXCDROM: ", 0) == 0 ||
            line.rfind("MSCDEX stand-in", 0) == 0 ||
            line.rfind("Device driver not found", 0) == 0 || line.rfind("Drive ", 0) == 0)
            continue;
        EXPECT_NE(u.console.find(line + "\n"), std::string::npos) << line << "\n" << u.console;
    }
    EXPECT_NE(u.console.find("VXCDROM: device name VXCD001\n"), std::string::npos) << u.console;
    EXPECT_EQ(vxpc("C:\\VX", qemu::vxpc_keys(UNINSTALL), "C:\\VX\\UNINST.EXE"), 0)
        << qemu::read_file(w_ / "vxpc.out");
    const auto restored = qemu::tree(w_ / "vxpc");
    EXPECT_FALSE(restored.count("VX/UNINST.TXT"));
    EXPECT_EQ(qemu::differences(kit_side(u.out / "C"), restored), std::vector<std::string>{})
        << "C: after the uninstallation";
    for (const auto& [name, bytes] : kit_side(u.out / "C"))
        EXPECT_NE(name.rfind("VX/", 0), 0u) << name << " is left of the kit";
    // The user's own MSCDEX line as it was before the installation.
    auto mscdex = [](const std::string& autoexec) {
        for (const std::string& l : qemu::lines(autoexec))
            if (l.find("MSCDEX.EXE") != std::string::npos) return l;
        return std::string();
    };
    const std::string line = mscdex(qemu::read_file(u.out / "C" / "AUTOEXEC.BAT"));
    EXPECT_EQ(line, mscdex(qemu::read_file(seed_ / "AUTOEXEC.BAT")));
}

TEST_F(QemuInstall, WithQuestionsIntoATypedDirectoryAsOnVxpc) {
    const auto q = install(with_questions());
    const auto want = qemu::tree(w_ / "vxpc");
    ASSERT_TRUE(want.count("VXKIT/UNINST.TXT")) << "vxpc did not install";
    // "No" to the changes: the start-up files stay, CHANGES.VX lists what to do.
    EXPECT_TRUE(want.count("VXKIT/CHANGES.VX"));
    EXPECT_EQ(want.at("CONFIG.SYS"), qemu::read_file(seed_ / "CONFIG.SYS"));
    EXPECT_EQ(qemu::differences(kit_side(q.out / "C"), want), std::vector<std::string>{})
        << "C: after the installation";
}

}  // namespace

// The installation and the uninstallation where the 32-bit programs are VCPI
// clients (JEMMEX: DOS in virtual-8086 mode) and DPMI clients (HDPMI32 over
// JEMMEX): the same files as on vxpc, where they switch by themselves. The
// automatic mode's CD board search calibrates its delay on the timer there too.
struct ManagerCase {
    const char* name;
    const char* config;
    const char* autoexec;
};

class QemuInstallUnder : public QemuInstall, public ::testing::WithParamInterface<ManagerCase> {
  protected:
    void SetUp() override {
        const ManagerCase& m = GetParam();
        manager_.config = m.config;
        manager_.autoexec = m.autoexec;
        manager_.files = {"JEMMEX.EXE", "HIMEMX.EXE", "JEMM386.EXE", "HDPMI32.EXE"};
        QemuInstall::SetUp();
    }
};

TEST_P(QemuInstallUnder, AutomaticThenUninstallAsOnVxpc) {
    const auto q = install(automatic());
    const auto want = qemu::tree(w_ / "vxpc");
    ASSERT_TRUE(want.count("VX/UNINST.TXT")) << "vxpc did not install";
    EXPECT_EQ(qemu::differences(kit_side(q.out / "C"), want), std::vector<std::string>{})
        << "C: after the installation";
    EXPECT_EQ(q.console.find("virtual-8086 mode"), std::string::npos) << q.console;

    const auto u = uninstall(q);
    EXPECT_EQ(vxpc("C:\\VX", qemu::vxpc_keys(UNINSTALL), "C:\\VX\\UNINST.EXE"), 0)
        << qemu::read_file(w_ / "vxpc.out");
    EXPECT_EQ(qemu::differences(kit_side(u.out / "C"), qemu::tree(w_ / "vxpc")),
              std::vector<std::string>{})
        << "C: after the uninstallation";
}

INSTANTIATE_TEST_SUITE_P(
    Dos, QemuInstallUnder,
    ::testing::Values(ManagerCase{"vcpi_jemmex", "DEVICE=C:\\JEMMEX.EXE\r\n", ""},
                      ManagerCase{"vcpi_himemx_jemm386",
                                  "DEVICE=C:\\HIMEMX.EXE\r\nDEVICE=C:\\JEMM386.EXE\r\n", ""},
                      ManagerCase{"dpmi_hdpmi32", "DEVICE=C:\\JEMMEX.EXE\r\n",
                                  "C:\\HDPMI32.EXE -r\r\n"},
                      ManagerCase{"dpmi_hdpmi32_over_himemx", "DEVICE=C:\\HIMEMX.EXE\r\n",
                                  "C:\\HDPMI32.EXE -r\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The floppy taken out at the disk change: the installer's start-up fails
// the call (no "Abort, Retry, Fail?"), so it asks again, and with disk 2 in
// it goes on. Ctrl-Break at the disk change: the installer ends through its
// clean-ups. Both as a VCPI client under JEMMEX, against vxpc with the same keys.
class QemuInstallBreaks : public QemuInstall {
  protected:
    void SetUp() override {
        manager_.config = "DEVICE=C:\\JEMMEX.EXE\r\n";
        manager_.files = {"JEMMEX.EXE"};
        QemuInstall::SetUp();
    }
    std::vector<Step> to_disk_2() const {
        std::vector<Step> s = CHOOSE;
        s.push_back({"Installation with questions", {"Space", "F10"}});
        return s;
    }
};

TEST_F(QemuInstallBreaks, EjectAtTheDiskChangeAsksAgain) {
    std::vector<Step> s = to_disk_2();
    s.push_back({"insert disk 2", {"disk:0", "Enter"}});
    s.push_back({"insert disk 2", {"disk:2", "Enter"}});
    s.push_back({"insert disk 1", {"disk:1", "Enter"}});
    s.push_back({"The installation is complete", {"Enter"}});
    const auto q = install(s);
    EXPECT_EQ(q.console.find("Abort"), std::string::npos) << q.console;
    const auto want = qemu::tree(w_ / "vxpc");
    ASSERT_TRUE(want.count("VX/UNINST.TXT")) << "vxpc did not install";
    EXPECT_EQ(qemu::differences(kit_side(q.out / "C"), want), std::vector<std::string>{});
}

TEST_F(QemuInstallBreaks, CtrlBreakAtTheDiskChangeEndsCleanly) {
    std::vector<Step> s = to_disk_2();
    s.push_back({"insert disk 2", {"Ctrl-Break"}});
    // vxpc ends with status 0 (the kit's abort); FreeDOS is back at its prompt.
    EXPECT_EQ(vxpc("A:\\", qemu::vxpc_keys(s), "VXINST.EXE"), 0) << qemu::read_file(w_ / "vxpc.out");
    qemu::Boot b;
    b.dirs = {seed_};
    b.config = (seed_ / "CONFIG.SYS").string();
    b.autoexec = (seed_ / "AUTOEXEC.BAT").string();
    b.quit = false;
    b.floppy = disks_[0];
    b.timeout_s = 200;
    b.keys = at_prompt("Good morning.", {"a:", "vxinst"}) + qemu::qmon_script(s, disks_) +
             "wait A:\\> 60\n" + ENDING;
    const auto q = qemu::run(b, w_ / "break");
    EXPECT_EQ(q.status, "quit(0)");
    EXPECT_FALSE(q.waited_out) << q.screen_at_timeout;
    const auto got = kit_side(q.out / "C");
    EXPECT_FALSE(got.count("TEMP/D001.$$$"));
    EXPECT_EQ(qemu::differences(got, qemu::tree(w_ / "vxpc")), std::vector<std::string>{});
}
