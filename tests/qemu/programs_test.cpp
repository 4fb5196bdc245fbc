// The test programs and demo drivers that tests/dosbox runs, on a real DOS
// kernel: each prints the text it prints in DOSBox and on vxpc. One boot runs
// them all (each case of its own would boot QEMU again). VXCDROM.SYS is left
// out: QEMU's PC has an ATAPI drive of its own at 170h, which DOSBox and vxpc
// lack; the boot of the installed C: (install_test.cpp) shows the driver finding it.
#include <gtest/gtest.h>

#include <sstream>

#include "../dosbox/expected.h"
#include "../support/dos_text.h"
#include "peer.h"

namespace {

namespace fs = std::filesystem;

struct Program {
    const char* command;
    std::string expected;  // "\n" ends
};

std::string without_lines(const std::string& text, const char* prefix) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) != 0) out += line + "\n";
    return out;
}

TEST(QemuPrograms, PrintWhatTheyPrintInDosBoxAndOnVxpc) {
    QEMU_PEER_OR_SKIP();
    const std::vector<Program> programs = {
        {"HELLO.COM a \"b c\"", "Hello from COM (2 args)\narg 1: [a] 1A2B\narg 2: [b c] 3456\n"},
        {"HELLOEXE.EXE x", "Hello from EXE (1 args)\narg 1: [x] 1A2B\n"},
        {"DEVICE.COM HELLOSYS.SYS /A b",
         "Hello from SYS (2 args)\narg 1: [/A]\narg 2: [b]\nHELLO$    status 0100h  resident 0 "
         "bytes\n"},
        {"DEVICE.COM HELLOEXE.EXE", "Not a device driver: C:\\HELLOEXE.EXE\n"},
        {"DEVICE.COM NOPE.SYS", "Driver file not found: C:\\NOPE.SYS\n"},
        {"FILES.COM", expected::kFiles},
        {"EXECPAR.COM", expected::kExecpar},
        {"TIMER.COM", expected::kTimer},
        {"VIDEO.COM", expected::kVideo},
        {"KEYS.COM", expected::kKeysStuffed},
        // Lines about the socket controller are vxpc's alone.
        {"PORTS.COM", expected::kPortsCommon},
        {"MEMPSP.COM a  b", expected::kMempsp},
        {"DEVICE.COM TESTDRV.SYS /fail", expected::kTestdrvFails},
        {"DEVICE.COM KBOARD.SYS",
         "KBOARD: VANTREX CD board driver (identification board)\n"
         "no CD board answers\nKBOARD$   status 810Ch  resident 0 bytes\n"},
        {"DEVICE.COM GBOARD.SYS",
         "GBOARD: VANTREX CD board driver (logic board)\n"
         "no CD board answers\nGBOARD$   status 810Ch  resident 0 bytes\n"},
        // FreeDOS has no CD-ROM extensions of vxpc's kind for the stand-in.
        {"MSCDEX.EXE /D:MSCD001 /L:E", expected::kMscdexElsewhere},
        {"MSCDEX.EXE", expected::kMscdexElsewhere},
        {"WIN.COM", "WIN.COM stand-in: this demo PC has no Windows to start.\n"},
        // The board driver's timer hook is gone: the same driver runs again.
        {"DEVICE.COM KBOARD.SYS",
         "KBOARD: VANTREX CD board driver (identification board)\n"
         "no CD board answers\nKBOARD$   status 810Ch  resident 0 bytes\n"},
        // Last: the driver stays resident, and its device TESTDRV then stands for
        // TESTDRV.SYS on a real DOS (a device name hides a file of any extension).
        {"DEVICE.COM TESTDRV.SYS /x Opt", expected::kTestdrv},
    };
    const fs::path w = qemu::work_dir("programs");
    const qemu::Tidy tidy(w);
    qemu::stage(w / "c", {"HELLO.COM", "HELLOEXE.EXE", "HELLOSYS.SYS", "DEVICE.COM", "FILES.COM",
                          "EXECPAR.COM", "CHILD.COM", "CHILDEXE.EXE", "TIMER.COM", "VIDEO.COM",
                          "KEYS.COM", "PORTS.COM", "MEMPSP.COM", "TESTDRV.SYS", "KBOARD.SYS",
                          "GBOARD.SYS", "MSCDEX.EXE", "WIN.COM"});
    // The exit codes reach the command interpreter as on vxpc: 3, 7, and 1
    // from DEVICE.COM for a driver that refused to load.
    std::string autoexec =
        "FILES.COM > NUL\nIF ERRORLEVEL 3 IF NOT ERRORLEVEL 4 ECHO 3> C:\\OUT\\E1.TXT\n"
        "EXECPAR.COM > NUL\nIF ERRORLEVEL 7 IF NOT ERRORLEVEL 8 ECHO 7> C:\\OUT\\E2.TXT\n"
        "DEVICE.COM TESTDRV.SYS /fail > NUL\nIF ERRORLEVEL 1 IF NOT ERRORLEVEL 2 ECHO 1> "
        "C:\\OUT\\E3.TXT\n";
    // No blank before ">": FreeCOM leaves it in the program's tail.
    for (size_t i = 0; i < programs.size(); ++i)
        autoexec +=
            std::string(programs[i].command) + "> C:\\OUT\\" + std::to_string(i + 1) + ".TXT\n";
    qemu::Boot b;
    b.dirs = {w / "c"};
    b.autoexec = autoexec;
    b.timeout_s = 180;
    const auto q = qemu::run(b, w / "q");
    ASSERT_EQ(q.status, "quit(0)") << q.console;
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(programs[i].command);
        std::string got = without_lines(
            qemu::read_file(q.out / "C" / "OUT" / (std::to_string(i + 1) + ".TXT")), "pcic ");
        // QEMU's CPU may run the program's spin with interrupts off in less
        // than one tick (55 ms): then no tick was missed to be delivered.
        const std::string none = "after STI: 0 tick(s)", one = "after STI: 1 tick(s)";
        if (const size_t at = got.find(none); at != std::string::npos)
            got.replace(at, none.size(), one);
        EXPECT_EQ(got, vxsupport::dos_text(without_lines(programs[i].expected, "pcic ")));
    }
    EXPECT_EQ(qemu::read_file(q.out / "C" / "OUT" / "E1.TXT"), "3\r\n");
    EXPECT_EQ(qemu::read_file(q.out / "C" / "OUT" / "E2.TXT"), "7\r\n");
    EXPECT_EQ(qemu::read_file(q.out / "C" / "OUT" / "E3.TXT"), "1\r\n");
}

}  // namespace
