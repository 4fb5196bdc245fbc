// The CD's drive letter: MSCDEX's switches, then the letter for every
// program (DIR, TYPE, CD, COPY, a program's own find-first, open, read and
// seek), writes refused, the multiplex interface, a disc change.
#include <gtest/gtest.h>

#include "cd_rig.h"
#include "pc/bus/bus.h"
#include "pc/cpu/cpu.h"
#include "pc/devices/atapi.h"
#include "pc/dos/cdex.h"
#include "pc/dos/kernel.h"

namespace cdtest {
namespace {

// Every test starts with the driver loaded from C: and the discs made by genisoimage, but with
// MSCDEX not yet installed, so that the tests can choose its switches.
class CdLetter : public ::testing::Test {
  protected:
    // Can be called again within a test: it overwrites the copied programs and builds a new
    // machine, so nothing installed earlier remains.
    void SetUp() override {
        tree = rig.dir() / "tree";
        // 34 bytes with both line ends, the size that DIR and CDREAD must report.
        CdRig::write(tree / "README.TXT", "Hello from the CD.\r\nSecond line.\r\n");
        CdRig::write(tree / "DOCS" / "GUIDE.TXT", "the guide\r\n");
        CdRig::write(tree / "DOCS" / "DEEP" / "A" / "B" / "C" / "NOTE.TXT", "deep down\r\n");
        std::string big(200000, '\0');
        // 131 alone would repeat the same 256 bytes; the second term shifts the pattern every 977
        // bytes, so misplaced sectors show up in a comparison.
        for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 131 + i / 977);
        CdRig::write(tree / "BIG.DAT", big);
        CdRig::write(rig.dir() / "tree2" / "OTHER.TXT", "the second disc\r\n");
        CdRig::write(rig.dir() / "meta" / "COPYR.TXT", "c");
        // The three names go into the volume descriptor, where the multiplex test reads the first
        // two back; the directory listing still shows just the two files of the tree.
        if (!CdRig::make_iso(tree, rig.dir() / "one.iso", "VX_TEST",
                             "-copyright COPYR.TXT -abstract ABSTR.TXT -biblio BIBLIO.TXT") ||
            !CdRig::make_iso(rig.dir() / "tree2", rig.dir() / "two.iso", "SECOND"))
            GTEST_SKIP() << "genisoimage is not installed (make deps)";
        fs::copy_file(fs::path(VX_BUILD_DIR) / "dos" / "MSCDEX.exe", rig.c() / "MSCDEX.EXE",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(VX_BUILD_DIR) / "dos" / "CDREAD.com", rig.c() / "CDREAD.COM",
                      fs::copy_options::overwrite_existing);
        rig.build({rig.dir() / "one.iso", rig.dir() / "two.iso"});
        rig.enable_card();
        ASSERT_TRUE(rig.load("C:\\VXCDROM.SYS /D:VXCD001")) << rig.out();
    }
    // Installs MSCDEX on the rig's machine, where it stays for the later run calls; these tests
    // then count on the letter D:.
    void install(const std::string& switches = "/D:VXCD001") {
        const std::string out = rig.run("MSCDEX.EXE " + switches);
        ASSERT_NE(out.find("Drive D: = Driver VXCD001 unit 0"), std::string::npos) << out;
    }
    fs::path tree;
    CdRig rig;
};

TEST_F(CdLetter, MscdexSwitchesAndItsMessages) {
    // VXCD001 is expected at E: when a missing driver is named before it, at G: when /L asks for
    // that, and at D: when /L names the occupied C:. Lower case and switches without spaces
    // between them must work too.
    struct Case {
        const char* switches;
        std::vector<const char*> says;
    } cases[] = {
        {"/D:MSCD000 /M:8 /D:VXCD001",
         {"Device driver not found: 'MSCD000'.", "Drive E: = Driver VXCD001 unit 0"}},
        {"/d:vxcd001 /L:G /V /E /S /K",
         {"Drive G: = Driver VXCD001 unit 0", "Sector buffers: 8 of 2048 bytes"}},
        {"/D:VXCD001/M:4/L:C", {"Drive D: = Driver VXCD001 unit 0"}},  // C: is taken
        {"", {"No CD-ROM driver named"}},
        {"/D:VXCD001 /Q", {"Invalid switch - /Q"}},
        {"/D:NOTHERE", {"Device driver not found: 'NOTHERE'."}},
    };
    for (const Case& k : cases) {
        // A machine that already has the extensions would refuse the next case, so each one starts
        // afresh.
        SetUp();
        const std::string out = rig.run(std::string("MSCDEX.EXE ") + k.switches);
        for (const char* s : k.says)
            EXPECT_NE(out.find(s), std::string::npos) << k.switches << "\n" << out;
    }
    SetUp();
    // Installed twice on the same machine, and the second run must notice the first.
    rig.run("MSCDEX.EXE /D:VXCD001");
    const std::string again = rig.run("MSCDEX.EXE /D:VXCD001");
    EXPECT_NE(again.find("CD-ROM extensions already installed"), std::string::npos) << again;
}

// NUL exists, so the message must differ from the one for a name that is not found.
TEST_F(CdLetter, AnotherKindOfDeviceIsNoCdDriver) {
    // NUL heads the device chain: a character device without IOCTL.
    const std::string out = rig.run("MSCDEX.EXE /D:NUL");
    EXPECT_NE(out.find("Driver NUL does not answer as a CD-ROM driver."), std::string::npos) << out;
}

TEST_F(CdLetter, DirTypeCdAndCopyReadTheDisc) {
    install();
    const std::string dir = rig.run("DIR D:");
    EXPECT_NE(dir.find(" Volume in drive D is VX_TEST"), std::string::npos) << dir;
    EXPECT_NE(dir.find(" Directory of D:\\"), std::string::npos) << dir;
    // The total is 200,000 + 34 bytes; DOCS is listed but not counted as a file.
    for (const char* line :
         {"BIG      DAT        200,000", "DOCS             <DIR>", "README   TXT             34",
          "2 file(s)        200,034 bytes", "0 bytes free"})
        EXPECT_NE(dir.find(line), std::string::npos) << line << "\n" << dir;
    // The file has CR LF line ends, while the text that run returns has LF alone.
    EXPECT_EQ(rig.run("TYPE D:\\README.TXT"), "Hello from the CD.\nSecond line.\n");
    const std::string deep = rig.run("DIR D:\\DOCS\\DEEP\\A\\B\\C");
    EXPECT_NE(deep.find("NOTE     TXT             11"), std::string::npos) << deep;
    EXPECT_EQ(rig.run("TYPE D:\\DOCS\\DEEP\\A\\B\\C\\NOTE.TXT"), "deep down\n");

    // The target folder has to exist before the copy. The pattern takes the two files of the root
    // and leaves DOCS out.
    fs::create_directories(rig.c() / "X");
    const std::string copy = rig.run("COPY D:\\*.* C:\\X");
    EXPECT_NE(copy.find("2 file(s) copied"), std::string::npos) << copy;
    // BIG.DAT contains every byte value, 1Ah (the DOS end-of-text mark) among them, so a copy that
    // treats it as text would not match.
    EXPECT_EQ(CdRig::file_bytes(rig.c() / "X" / "BIG.DAT"), CdRig::file_bytes(tree / "BIG.DAT"));
    EXPECT_EQ(CdRig::file_bytes(rig.c() / "X" / "README.TXT"),
              CdRig::file_bytes(tree / "README.TXT"));

    // The current directory of the letter, and a relative path from it.
    const std::string cd = rig.run("CD D:\\DOCS\\DEEP");
    EXPECT_EQ(cd, "");
    // The current directory of D: lasts from one run to the next, and the relative path below
    // starts from it.
    EXPECT_EQ(rig.run("CD D:"), "D:\\DOCS\\DEEP\n");
    EXPECT_EQ(rig.run("TYPE D:A\\B\\C\\NOTE.TXT"), "deep down\n");
    EXPECT_EQ(rig.run("CD D:\\NOWHERE"), "Invalid directory\n");
}

TEST_F(CdLetter, WritesDeletesRenamesAndFoldersAreRefused) {
    install();
    CdRig::write(rig.c() / "F.TXT", "f\r\n");
    // Kept to show at the end that no command reached the image file on the host.
    const auto before = CdRig::file_bytes(rig.dir() / "one.iso");
    struct Case {
        const char* command;
        const char* says;
    } cases[] = {
        {"MD D:\\NEW", "Unable to create directory"},
        {"RD D:\\DOCS", "Invalid path"},
        {"COPY C:\\F.TXT D:\\", "0 file(s) copied"},
        {"DEL D:\\README.TXT", "Access denied"},
        {"REN D:\\README.TXT X.TXT", ""},
    };
    for (const Case& k : cases) {
        const std::string out = rig.run(k.command);
        EXPECT_NE(out.find(k.says), std::string::npos) << k.command << "\n" << out;
    }
    // The file still opens under its old name, so neither DEL nor REN took effect.
    EXPECT_EQ(rig.run("TYPE D:\\README.TXT"), "Hello from the CD.\nSecond line.\n");
    EXPECT_EQ(CdRig::file_bytes(rig.dir() / "one.iso"), before);
}

TEST_F(CdLetter, AProgramFindsOpensReadsAndSeeksOnTheLetter) {
    install();
    const std::string out = rig.run("CDREAD.COM D:\\*.* D:\\BIG.DAT");
    uint32_t sum = 0;
    // The same sum as CDREAD makes, modulo 2^32. CDREAD starts its sum again after seeking back to
    // the start, so it covers the file exactly once.
    for (uint8_t b : CdRig::file_bytes(tree / "BIG.DAT")) sum = sum * 31 + b;
    char want[64];
    std::snprintf(want, sizeof want, "read 200000 sum %08X", sum);
    // 01 is the read-only attribute and 10 the directory one (hex). The DOS error codes are 18 for
    // no more files and 5 for access denied.
    for (const std::string& line :
         {std::string("drives 1 first D: cd yes version 2.23"),
          std::string("BIG.DAT      01 200000"), std::string("DOCS         10 0"),
          std::string("README.TXT   01 34"), std::string("find ends 18"), std::string(want),
          std::string("write refused 5"), std::string("create refused 5"),
          std::string("delete refused 5")})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST_F(CdLetter, MultiplexFunctions) {
    pc::cpu::BusMemory mem(rig.m().bus());
    pc::CdExtensions& cd = rig.m().kernel().cd_extensions();
    // Calls the multiplex handler directly, without a guest program. ES is 1E00h, so answers
    // written to ES:BX appear at linear 1E000h + bx.
    auto call = [&](uint16_t ax, uint16_t cx = 0, uint16_t bx = 0) {
        pc::cpu::Regs r;
        r.set_ax(ax);
        r.set_bx(bx);
        r.set_cx(cx);
        r.es = 0x1E00;
        EXPECT_TRUE(cd.multiplex(r, mem));
        return r;
    };
    EXPECT_EQ(call(0x1500).bx(), 0);  // nothing installed yet
    install();
    auto r = call(0x1500);
    EXPECT_EQ(r.bx(), 1);
    // Drives count from A: = 0, so 3 is D:.
    EXPECT_EQ(r.cx(), 3);
    // ADADh in BX says that the extensions are there; AX tells whether the drive in CX is one of
    // theirs, so 2, which is C:, gives 0.
    EXPECT_EQ(call(0x150B, 3).bx(), 0xADAD);
    EXPECT_NE(call(0x150B, 3).ax(), 0);
    EXPECT_EQ(call(0x150B, 2).ax(), 0);
    // Major version in the high byte, minor in the low: 02h and 17h are 2.23, as CDREAD prints it.
    EXPECT_EQ(call(0x150C).bx(), 0x0217);
    call(0x150D);
    EXPECT_EQ(mem.read8(0x1E000), 3);
    call(0x1501);
    // An entry is the unit byte followed by a far pointer to the driver's header, so the segment
    // stands at offset 1 + 2 = 3.
    EXPECT_EQ(mem.read16(0x1E003), rig.segment());
    call(0x1502, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.bytes(0x1E00, 0, 9).data())),
              "COPYR.TXT");
    call(0x1503, 3);
    EXPECT_EQ(rig.bytes(0x1E00, 0, 6), (std::vector<uint8_t>{'A', 'B', 'S', 'T', 'R', '.'}));
    // Drive 7 is H:, which is no CD drive here.
    EXPECT_TRUE(call(0x1502, 7).carry());
    // Volume descriptor 0 is the primary one.
    r = call(0x1505, 3);
    EXPECT_EQ(r.ax(), 1);
    // Byte 0 of a volume descriptor is its type, and the standard's mark CD001 follows from byte
    // 1.
    EXPECT_EQ(rig.bytes(0x1E00, 1, 5), (std::vector<uint8_t>{'C', 'D', '0', '0', '1'}));
    // A device request of the program's own: READ LONG of sector 16 to 1E00:1000.
    const std::vector<uint8_t> rq = {27,   0,    128,  0,    0, 0, 0,  0, 0, 0, 0, 0, 0, 0,
                                     0x00, 0x10, 0x00, 0x1E, 1, 0, 16, 0, 0, 0, 0, 0, 0};
    // The 27 bytes are the 13-byte header and the 14-byte READ LONG body. They go to 1E00:0800,
    // clear of the sector that will arrive at 1E00:1000.
    for (size_t i = 0; i < rq.size(); ++i) rig.poke(0x1E00, uint16_t(0x800 + i), rq[i]);
    call(0x1510, 3, 0x800);
    // The status word is read from the program's own header, at offset 3, low byte first.
    EXPECT_EQ(rig.peek(0x1E00, 0x803) | rig.peek(0x1E00, 0x804) << 8, 0x0100);
    EXPECT_EQ(rig.bytes(0x1E00, 0x1001, 5), (std::vector<uint8_t>{'C', 'D', '0', '0', '1'}));
    EXPECT_TRUE(call(0x15F0).carry());  // no such function
    pc::cpu::Regs other;
    other.set_ax(0x1600);
    // A multiplex number other than 15h must be left for others to handle.
    EXPECT_FALSE(cd.multiplex(other, mem));
}

TEST_F(CdLetter, TheLetterFollowsTheDiscInTheDrive) {
    install();
    EXPECT_NE(rig.run("DIR D:").find("README"), std::string::npos);
    // Discs count from 1 in the order given to build, and 0 empties the drive.
    ASSERT_TRUE(rig.m().disc_drive()->change_disc(2));
    const std::string second = rig.run("DIR D:");
    EXPECT_NE(second.find("Volume in drive D is SECOND"), std::string::npos) << second;
    EXPECT_NE(second.find("OTHER    TXT"), std::string::npos) << second;
    EXPECT_EQ(second.find("README"), std::string::npos) << second;
    ASSERT_TRUE(rig.m().disc_drive()->change_disc(0));
    // With the drive empty, the file of the second disc must not be served from what was read
    // before.
    EXPECT_EQ(rig.run("TYPE D:\\OTHER.TXT"), "File not found - D:\\OTHER.TXT\n");
    ASSERT_TRUE(rig.m().disc_drive()->change_disc(1));
    EXPECT_EQ(rig.run("TYPE D:\\README.TXT"), "Hello from the CD.\nSecond line.\n");
}

TEST_F(CdLetter, DirectoriesComeFromTheSectorCache) {
    install();
    // The first DIR fills the sector buffers, so that the count below sees the second one alone.
    rig.run("DIR D:");
    pc::CdExtensions& cd = rig.m().kernel().cd_extensions();
    const uint64_t before = cd.requests();
    rig.run("DIR D:");
    // Only the media check per lookup: the descriptor and directory sectors
    // are in the buffers.
    EXPECT_LT(cd.requests() - before, 12u);
}

}  // namespace
}  // namespace cdtest

namespace cdtest {
namespace {

// A program on the disc runs from the letter, by its full name and as a
// command of the letter's current directory (a CD's setup program, say).
TEST(CdLetterPrograms, AProgramOnTheDiscRuns) {
    // This test needs another disc, so it sets up its own rig instead of using CdLetter; the rig
    // comes first because the tree lies in its folder.
    CdRig rig;
    const fs::path tree = rig.dir() / "tree";
    // mov ah, 9; mov dx, 10Ch; int 21h; mov ax, 4C00h; int 21h; "ran from the CD$"
    const std::string com("\xB4\x09\xBA\x0C\x01\xCD\x21\xB8\x00\x4C\xCD\x21ran from the CD\r\n$",
                          31);
    // A COM program is loaded at 100h and its code takes 12 bytes, so the text starts at 10Ch, the
    // value put in DX.
    CdRig::write(tree / "SETUP" / "HELLO.COM", com);
    if (!CdRig::make_iso(tree, rig.dir() / "prog.iso", "PROGS"))
        GTEST_SKIP() << "genisoimage is not installed (make deps)";
    fs::copy_file(fs::path(VX_BUILD_DIR) / "dos" / "MSCDEX.exe", rig.c() / "MSCDEX.EXE",
                  fs::copy_options::overwrite_existing);
    rig.build({rig.dir() / "prog.iso"});
    rig.enable_card();
    ASSERT_TRUE(rig.load("C:\\VXCDROM.SYS /D:VXCD001")) << rig.out();
    const std::string installed = rig.run("MSCDEX.EXE /D:VXCD001");
    ASSERT_NE(installed.find("Drive D: = Driver VXCD001 unit 0"), std::string::npos) << installed;
    const std::string full = rig.run("D:\\SETUP\\HELLO.COM");
    EXPECT_NE(full.find("ran from the CD"), std::string::npos) << full;
    // Without the extension the interpreter has to find HELLO.COM in the disc's folder itself.
    EXPECT_NE(rig.run("D:\\SETUP\\HELLO").find("ran from the CD"), std::string::npos);
}

}  // namespace
}  // namespace cdtest
