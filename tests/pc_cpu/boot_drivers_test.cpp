// Low memory after boot and drivers of CONFIG.SYS that DOS must not keep:
// where a program's PSP lands and how much it gets, a break address in video
// memory, EXEC from INIT, a driver file bigger than memory, a crashing INIT,
// and a resident device named like its own file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cpu_fixture.h"
#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"
#include "pc/dos/kernel.h"

namespace cpu_test {
namespace {

constexpr unsigned kMinFreeKb = 600;  // what a DOS loaded high leaves at least

struct Block {
    unsigned psp = 0, paragraphs = 0;
};

// MEMFREE's line "PPPP SSSS" at the end of the output.
Block memfree(const std::string& out) {
    Block b;
    const size_t at = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    std::sscanf(out.c_str() + (at == std::string::npos ? 0 : at + 1), "%4x %4x", &b.psp,
                &b.paragraphs);
    return b;
}

class BootDrivers : public CpuTest {
  protected:
    void SetUp() override {
        CpuTest::SetUp();
        put("MEMFREE.COM");
        put("CPUDRV.SYS");
        write("AUTOEXEC.BAT", "@MEMFREE\r\n");
    }
    pc::RunResult boot(const std::string& config) {
        write("CONFIG.SYS", config);
        pc::RunOptions opt;
        opt.boot = true;
        opt.cd = "C:\\";
        return run("", opt);
    }
    uint16_t word_at(uint32_t linear) {
        return uint16_t(machine().bus().read(linear) | machine().bus().read(linear + 1) << 8);
    }
};

// The first program's PSP sits right above DOS's data and the boot drivers'
// resident parts; it gets more than 600 KB (FreeDOS with DOS=HIGH: 611 KB).
TEST_F(BootDrivers, TheFirstProgramGetsMostOfConventionalMemory) {
    const Block alone = memfree(run("MEMFREE").out);
    EXPECT_LT(alone.psp, 0x0200u);
    EXPECT_GE(alone.paragraphs * 16u, kMinFreeKb * 1024) << alone.paragraphs * 16u / 1024 << " KB";
    EXPECT_EQ(alone.psp + alone.paragraphs, unsigned(pc::Kernel::memory_top));

    new_machine();
    const auto r = boot("DEVICE=C:\\CPUDRV.SYS\r\n");
    EXPECT_NE(r.out.find("CPUDRV$   status 0100h  resident 33 bytes\n"), std::string::npos)
        << r.out;
    const Block after = memfree(r.out);
    EXPECT_EQ(after.psp, alone.psp + 3) << "33 bytes resident: three paragraphs";
    EXPECT_GE(after.paragraphs * 16u, kMinFreeKb * 1024);
}

// A break address in video memory: the driver goes, its hook with it, and the
// memory arena stays below A000h.
TEST_F(BootDrivers, ABreakAddressAtVideoMemoryIsRefused) {
    put("HIGHBRK.SYS");
    const auto r = boot("DEVICE=C:\\HIGHBRK.SYS\r\nDEVICE=C:\\CPUDRV.SYS\r\n");
    EXPECT_NE(r.out.find("Break address A000:0000 is past the driver's memory: C:\\HIGHBRK.SYS\n"
                         "C:\\CPUDRV.SYS\n"
                         "CPUDRV$   status 0100h  resident 33 bytes\n"),
              std::string::npos)
        << r.out;
    const Block b = memfree(r.out);
    EXPECT_LT(b.psp, 0x0200u) << r.out;
    EXPECT_GE(b.paragraphs * 16u, kMinFreeKb * 1024) << r.out;
    EXPECT_EQ(word_at(0x60 * 4), 0x60 * pc::cpu::Cpu::stub_stride) << "the BIOS's vector again";
    EXPECT_EQ(word_at(0x60 * 4 + 2), pc::cpu::Cpu::bios_segment);
}

// INIT runs a program; it loads clear of the driver, which then stays.
TEST_F(BootDrivers, ExecFromInitLoadsClearOfTheDriver) {
    put("EXECDRV.SYS");
    put("CHILD.COM");
    const auto r = boot("DEVICE=C:\\EXECDRV.SYS\r\n");
    EXPECT_NE(r.out.find("[ boot]\nC:\\CHILD.COM\nEXECDRV: image intact\nEXECDRV   status 0100h"),
              std::string::npos)
        << r.out;
    const Block b = memfree(r.out);
    EXPECT_LT(b.psp, 0x0200u) << "the arena INIT needed went again: " << r.out;
    EXPECT_GE(b.paragraphs * 16u, kMinFreeKb * 1024) << r.out;
}

// INIT asks for memory: the blocks lie above the driver's 64 KB, and the
// arena laid for INIT goes again for the programs after it.
TEST_F(BootDrivers, MemoryAskedForInInitLiesAboveTheDriver) {
    put("FREEDRV.SYS");
    const auto r = boot("DEVICE=C:\\FREEDRV.SYS\r\n");
    unsigned largest = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%4x", &largest), 1) << r.out;
    EXPECT_EQ(largest, unsigned(pc::Kernel::memory_top - pc::Kernel::first_free - 0x1000 - 1))
        << r.out;
    EXPECT_LT(memfree(r.out).psp, 0x0200u) << r.out;
}

// The file is read whole before anything is placed: 1 MB does not wrap the
// paragraph count, and nothing of it reaches memory.
TEST_F(BootDrivers, ADriverFileBiggerThanMemoryIsRefused) {
    const unsigned psp = memfree(boot("DEVICE=C:\\CPUDRV.SYS\r\n").out).psp;
    for (size_t size : {size_t(700) * 1024, size_t(1) << 20, (size_t(1) << 20) + 16}) {
        new_machine();
        std::string big = read("CPUDRV.SYS");
        big.resize(size, '\xCC');
        write("BIG.SYS", big);
        const auto r = boot("DEVICE=C:\\BIG.SYS\r\nDEVICE=C:\\CPUDRV.SYS\r\n");
        EXPECT_NE(r.out.find("Insufficient memory for driver: C:\\BIG.SYS\nC:\\CPUDRV.SYS\n"
                             "CPUDRV$   status 0100h  resident 33 bytes\n"),
                  std::string::npos)
            << size << ": " << r.out;
        EXPECT_EQ(memfree(r.out).psp, psp) << size << ": " << r.out;
        EXPECT_NE(machine().bus().read(0x90000), 0xCC) << size;
    }
}

// A fault in INIT is reported; the boot goes on with the next line.
TEST_F(BootDrivers, ACrashingDriverIsReportedAndTheBootGoesOn) {
    put("CRASHDRV.SYS");
    const auto r = boot("DEVICE=C:\\CRASHDRV.SYS\r\nDEVICE=C:\\CPUDRV.SYS\r\n");
    EXPECT_NE(r.out.find("CRASHDRV: before the crash\nDriver crashed during INIT (Invalid opcode"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("): C:\\CRASHDRV.SYS\nC:\\CPUDRV.SYS\n"
                         "CPUDRV$   status 0100h  resident 33 bytes\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(memfree(r.out).psp, 0x0200u) << r.out;
}

// Once a resident driver's device is named CLASH, C:\CLASH.SYS, C:\CLASH and
// any CLASH.* in any directory are that device, as on DOS: the file cannot
// be copied (the device reads as empty) nor deleted, and no such file is made.
TEST_F(BootDrivers, AResidentDeviceHidesTheFilesNamedLikeIt) {
    std::string driver = read("CPUDRV.SYS");
    driver.replace(0x0A, 8, "CLASH   ");
    write("CLASH.SYS", driver);
    write("AUTOEXEC.BAT",
          "@ECHO OFF\r\nCOPY C:\\CLASH.SYS C:\\OUT.SYS\r\nDEL C:\\CLASH.SYS\r\n"
          "ECHO text>C:\\clash.txt\r\nCOPY C:\\MEMFREE.COM C:\\Clash\r\n"
          "COPY C:\\MEMFREE.COM C:\\KEPT.SYS\r\n");
    const auto r = boot("DEVICE=C:\\CLASH.SYS\r\n");
    EXPECT_NE(r.out.find("CLASH     status 0100h  resident 33 bytes\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Access denied - CLASH.SYS"), std::string::npos) << r.out;
    EXPECT_EQ(read("CLASH.SYS"), driver);
    EXPECT_EQ(read("OUT.SYS"), "");
    EXPECT_FALSE(std::filesystem::exists(root_ / "C" / "CLASH.TXT"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "C" / "CLASH"));
    EXPECT_EQ(read("KEPT.SYS"), read("MEMFREE.COM")) << "other names are files as before";
}

// DEVICE.COM from the command line: it keeps only what it is, gives the
// driver a block of its size and INIT's room, and leaves exactly what the
// break address says.
class DeviceCom : public BootDrivers {
  protected:
    void SetUp() override {
        BootDrivers::SetUp();
        std::filesystem::copy_file(std::filesystem::path(VX_BUILD_DIR) / "dos" / "DEVICE.com",
                                   root_ / "C" / "DEVICE.COM");
        alone_ = memfree(run("MEMFREE").out);
        new_machine();
    }
    Block alone_;
};

TEST_F(DeviceCom, TheDriverGetsMostOfMemory) {
    put("FREEDRV.SYS");
    const auto r = run("DEVICE.COM C:\\FREEDRV.SYS");
    unsigned largest = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%4x", &largest), 1) << r.out;
    // DEVICE itself and the driver's 64 KB segment: less than 80 KB together.
    EXPECT_GE(largest * 16u, alone_.paragraphs * 16u - 80 * 1024) << r.out;
    EXPECT_NE(r.out.find("FREEDRV   status 0100h  resident 0 bytes"), std::string::npos) << r.out;
    EXPECT_EQ(memfree(run("MEMFREE").out).paragraphs, alone_.paragraphs) << "all of it back";
}

// A resident driver stays after DEVICE ends and its device is in the chain:
// C:\CLASH.SYS is the device CLASH now.
TEST_F(DeviceCom, AResidentDriverStaysAndJoinsTheDeviceChain) {
    std::string driver = read("CPUDRV.SYS");
    driver.replace(0x0A, 8, "CLASH   ");
    write("CLASH.SYS", driver);
    const auto loaded = run("DEVICE.COM C:\\CLASH.SYS");
    EXPECT_NE(loaded.out.find("CLASH     status 0100h  resident 33 bytes"), std::string::npos)
        << loaded.out;
    EXPECT_EQ(loaded.status, 0);
    EXPECT_NE(run("DEL C:\\CLASH.SYS").out.find("Access denied - CLASH.SYS"), std::string::npos);
    EXPECT_EQ(read("CLASH.SYS"), driver);
    EXPECT_LT(memfree(run("MEMFREE").out).paragraphs, alone_.paragraphs)
        << "the driver's block stays";
}

// Ctrl-Break while the driver's INIT waits for a key: the read goes on (DEVICE
// holds the break), and DEVICE ends through its exit only once it has kept
// the driver's block, which the hooked vector points into, so nothing points
// into freed memory.
TEST_F(DeviceCom, CtrlBreakDuringInitEndsDeviceOnceTheDriverIsKept) {
    put("KEYDRV.SYS");
    pc::RunOptions opt;
    opt.keys = "Ctrl-Break,x";
    const auto r = run("DEVICE.COM C:\\KEYDRV.SYS", opt);
    EXPECT_NE(r.out.find("^C\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("KEYDRV    status 0100h  resident 34 bytes"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.keys_exhausted);
    const uint16_t seg = word_at(0x60 * 4 + 2);
    EXPECT_EQ(word_at(uint32_t(seg - 1) * 16 + 1), 0x0008) << "the block is DOS's";
    EXPECT_LT(memfree(run("MEMFREE").out).paragraphs, alone_.paragraphs)
        << "the driver's block stays";
}

// A driver that hooks a vector and then fails goes with its hook: the vector
// that pointed into its freed block is as it was; one it set elsewhere stays.
TEST_F(DeviceCom, AFailingDriverLeavesNoVectorIntoItsFreedBlock) {
    put("HOOKFAIL.SYS");
    const auto r = run("DEVICE.COM C:\\HOOKFAIL.SYS");
    EXPECT_NE(r.out.find("HOOKFAIL  status 810Ch  resident 0 bytes"), std::string::npos) << r.out;
    // The BIOS stub of vector 60h again, as before the driver.
    EXPECT_EQ(word_at(0x60 * 4), 0x60 * 4);
    EXPECT_EQ(word_at(0x60 * 4 + 2), 0xF000);
    EXPECT_EQ(word_at(0x61 * 4), 0xFFF0);
    EXPECT_EQ(word_at(0x61 * 4 + 2), 0xF000);
    EXPECT_EQ(memfree(run("MEMFREE").out).paragraphs, alone_.paragraphs) << "all of it back";
}

TEST_F(DeviceCom, ABreakAddressPastTheBlockIsRefused) {
    put("HIGHBRK.SYS");
    const auto r = run("DEVICE.COM C:\\HIGHBRK.SYS");
    EXPECT_NE(r.out.find("HIGHBRK   status 0100h  resident"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Break address A000:0000 is past the driver's memory: C:\\HIGHBRK.SYS"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(word_at(0x60 * 4), 0x60 * pc::cpu::Cpu::stub_stride) << "the BIOS's vector again";
    EXPECT_EQ(memfree(run("MEMFREE").out).paragraphs, alone_.paragraphs) << "nothing kept";
}

}  // namespace
}  // namespace cpu_test
