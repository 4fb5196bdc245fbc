// Both builds of the enabler on a real DOS kernel, a PC without a socket
// controller: as DEVICE= drivers they print what vxpc's boot prints, leave
// nothing in memory and the boot goes on; from the prompt and under
// DEVICE.COM each command prints what it prints on vxpc.
#include <gtest/gtest.h>

#include <cstdio>

#include "apps/programs.h"
#include "pc/front/headless.h"
#include "pc/machine/ini.h"
#include "peer.h"

namespace {

namespace fs = std::filesystem;

const char RULE[] = "------------------------------------------------------------";

// The machine that stands for QEMU's PC: no socket controller.
std::string machine(const fs::path& c) {
    return "[drives]\nC = " + c.string() + "\n[pcic]\nbase = none\n";
}

// The enablers' own lines: from the first rule to the last.
std::vector<std::string> enabler_lines(const std::string& text) {
    std::vector<std::string> all = qemu::lines(text), out;
    size_t first = all.size(), last = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != RULE) continue;
        first = std::min(first, i);
        last = i;
    }
    for (size_t i = first; i <= last && i < all.size(); ++i) out.push_back(all[i]);
    return out;
}

// vxpc's boot names each driver's INIT status, as DEVICE.COM does; a real
// kernel prints nothing of its own there.
std::vector<std::string> without_status(std::vector<std::string> v) {
    std::erase_if(v,
                  [](const std::string& l) { return l.find("  resident ") != std::string::npos; });
    return v;
}

std::string vxpc_boot(const fs::path& c) {
    const fs::path ini = c.parent_path() / "vxpc.ini";
    qemu::write_file(ini, machine(c));
    const std::string cmd = "'" + (fs::path(VX_BUILD_DIR) / "vxpc").string() +
                            "' boot --machine '" + ini.string() + "' </dev/null 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

const char CONFIG[] = "FILES=20\nDEVICE=C:\\VXPOINT.EXE\nDEVICE=C:\\VXPOINT2.EXE /SB /I\n";

TEST(QemuEnabler, AsConfigSysDriversPrintTheirTextAndLeaveNothingResident) {
    QEMU_PEER_OR_SKIP();
    const fs::path w = qemu::work_dir("enabler_boot");
    const qemu::Tidy tidy(w);
    qemu::stage(w / "c", {"VXPOINT.EXE", "VXPOINT2.EXE"});
    fs::copy_file(qemu::peers() / "probes" / "MEMINFO.COM", w / "c" / "MEMINFO.COM");
    // Without the enablers, then with them: the same memory and device chain.
    const std::string probe = "C:\\MEMINFO.COM > C:\\MEM.TXT\nECHO boot went on> C:\\ON.TXT";
    qemu::Boot boot;
    boot.dirs = {w / "c"};
    boot.autoexec = probe;
    const auto bare = qemu::run(boot, w / "bare");
    boot.config = CONFIG;
    const auto with = qemu::run(boot, w / "with");
    ASSERT_EQ(bare.status, "quit(0)");
    ASSERT_EQ(with.status, "quit(0)") << with.console;
    EXPECT_EQ(qemu::read_file(with.out / "C" / "ON.TXT"), "boot went on\r\n");
    const std::string mem = qemu::read_file(with.out / "C" / "MEM.TXT");
    EXPECT_NE(mem.find("device chain"), std::string::npos) << mem;
    EXPECT_EQ(mem.find("VXPCCARD"), std::string::npos) << mem;
    EXPECT_EQ(mem, qemu::read_file(bare.out / "C" / "MEM.TXT"));

    // vxpc's boot of the same CONFIG.SYS prints the same lines, and leaves
    // its memory and device chain as a boot without the drivers does.
    fs::copy(w / "c", w / "vxpc-bare");
    qemu::write_file(w / "vxpc-bare" / "AUTOEXEC.BAT", "C:\\MEMINFO.COM > C:\\MEM.TXT\r\n");
    fs::copy(w / "vxpc-bare", w / "vxpc");
    qemu::write_file(w / "vxpc" / "CONFIG.SYS",
                     "FILES=20\r\nDEVICE=C:\\VXPOINT.EXE\r\n"
                     "DEVICE=C:\\VXPOINT2.EXE /SB /I\r\n");
    vxpc_boot(w / "vxpc-bare");
    const std::string on_vxpc = vxpc_boot(w / "vxpc");
    // The free memory and the device chain; the MCB lines' name fields hold
    // whatever the memory held before (the drivers' own bytes among them).
    auto free_and_chain = [](const std::string& meminfo) {
        std::string out;
        bool chain = false;
        for (const std::string& l : qemu::lines(meminfo)) {
            chain = chain || l.rfind("device chain", 0) == 0;
            if (chain || l.find("largest free block") != std::string::npos) out += l + "\n";
        }
        return out;
    };
    const std::string vxpc_mem = qemu::read_file(w / "vxpc" / "MEM.TXT");
    EXPECT_NE(vxpc_mem.find("device chain"), std::string::npos) << vxpc_mem;
    EXPECT_EQ(free_and_chain(vxpc_mem),
              free_and_chain(qemu::read_file(w / "vxpc-bare" / "MEM.TXT")));
    const auto want = without_status(enabler_lines(on_vxpc));
    ASSERT_FALSE(want.empty()) << on_vxpc;
    EXPECT_EQ(enabler_lines(with.console), want) << with.console;
    // Both drivers refused to stay: two status lines, each with nothing resident.
    size_t refused = 0;
    for (const auto& l : qemu::lines(on_vxpc))
        if (l.find("status 810Ch  resident 0 bytes") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 2u) << on_vxpc;
}

// Every command's output on QEMU and on vxpc; the settings file is one a user
// edits. Left out: a socket base the enabler reads as a controller, since
// QEMU's PC answers at ports vxpc leaves open (/B alone probes port 0, the DMA
// controller, and the enabler reports "no PCCARD" instead of a foreign card).
void same_as_vxpc(const std::string& name, const std::vector<std::string>& commands) {
    apps::register_all();
    const fs::path w = qemu::work_dir(name);
    const qemu::Tidy tidy(w);
    qemu::stage(w / "c", {"VXPOINT.EXE", "VXPOINT2.EXE", "DEVICE.COM", "KBOARD.SYS", "GBOARD.SYS"});
    qemu::write_file(w / "c" / "SET.INI",
                     "; the user's settings\r\nIO_WINDOW1 = 1F0, 1F7\r\nIRQ_BYTE = 6E\r\n"
                     "WIN_ENABLE = E1\r\nBOGUS = 1\r\n");
    std::string autoexec;  // the FreeDOS disk has an empty C:\OUT
    for (size_t i = 0; i < commands.size(); ++i)
        autoexec += commands[i] + " > C:\\OUT\\" + std::to_string(i + 1) + ".TXT\n";
    qemu::Boot boot;
    boot.dirs = {w / "c"};
    boot.autoexec = autoexec;
    boot.timeout_s = 180;
    const auto q = qemu::run(boot, w / "q");
    ASSERT_EQ(q.status, "quit(0)") << q.console;
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        const std::string got =
            qemu::read_file(q.out / "C" / "OUT" / (std::to_string(i + 1) + ".TXT"));
        ASSERT_FALSE(got.empty());
        pc::RunOptions opt;
        opt.cd = "C:\\";
        const auto r = pc::run_headless(pc::Ini::parse(machine(w / "c")), commands[i], opt);
        EXPECT_EQ(r.fault, "");
        EXPECT_EQ(qemu::lines(got), qemu::lines(r.out));
    }
}

// Two boots side by side: each run of the enabler ends with its 2-second pause.
TEST(QemuEnabler, HelpInfoAndSettingsFromThePromptAsOnVxpc) {
    QEMU_PEER_OR_SKIP();
    same_as_vxpc("enabler_prompt",
                 {"VXPOINT.EXE /?", "VXPOINT2.EXE /?", "VXPOINT.EXE /I", "VXPOINT2.EXE /SB /I",
                  "VXPOINT.EXE /FC:\\SET.INI", "VXPOINT.EXE /FNONE.INI /SA"});
}

TEST(QemuEnabler, WrongOptionsAndUnderDeviceComAsOnVxpc) {
    QEMU_PEER_OR_SKIP();
    same_as_vxpc(
        "enabler_device",
        {"VXPOINT.EXE /X", "VXPOINT2.EXE /SC", "DEVICE.COM VXPOINT.EXE /SA",
         "DEVICE.COM VXPOINT2.EXE /FSET.INI /I", "DEVICE.COM KBOARD.SYS", "DEVICE.COM GBOARD.SYS"});
}

}  // namespace
