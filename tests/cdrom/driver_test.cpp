// VXCDROM.SYS on the CPU, driven through its device requests as the CD-ROM
// extensions drive it: INIT and its search, READ LONG against the image,
// the IOCTL control blocks, the door, no disc, a disc change, a card pulled out.
#include <gtest/gtest.h>

#include "cd_rig.h"
#include "pc/bios/clock.h"
#include "pc/devices/atapi.h"

namespace cdtest {
namespace {

// Below 256, so that pattern gives no two sectors the same bytes: its factor 7 repeats only after
// 256 sectors.
constexpr uint32_t SECTORS = 90;

// Each test gets a fresh rig with two discs and an enabled card, but no driver. The tests load it
// themselves, because some need other switches or a load that fails.
class Vxcdrom : public ::testing::Test {
  protected:
    void SetUp() override {
        // The images must exist before build names them. They differ in disc number and in length,
        // 90 and 20 sectors, so a test can tell which one is in the drive.
        CdRig::pattern_image(rig.dir() / "one.iso", SECTORS, 1);
        CdRig::pattern_image(rig.dir() / "two.iso", 20, 2);
        rig.build({rig.dir() / "one.iso", rig.dir() / "two.iso"});
        rig.enable_card();
    }
    // A failed ASSERT leaves only the function it stands in, which must return void.
    void loaded() { ASSERT_TRUE(rig.load("C:\\VXCDROM.SYS /D:VXCD001")) << rig.out(); }
    // Makes a control block or request body of n bytes: the given bytes first, zeros after them.
    std::vector<uint8_t> block(std::initializer_list<uint8_t> b, size_t n) {
        std::vector<uint8_t> v(b);
        v.resize(n, 0);
        return v;
    }
    uint32_t dword(const std::vector<uint8_t>& v, size_t at) {
        // The top byte is widened to unsigned first, as a value of 80h or more would otherwise be
        // shifted into the sign bit of an int.
        return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
    }
    CdRig rig;
};

TEST_F(Vxcdrom, InitFindsTheDriveWhereTheCardIsAndTakesItsName) {
    loaded();
    EXPECT_NE(rig.out().find("VXCDROM: ATAPI drive found at 0170h: VANTREX CD-ROM CDR-8X"),
              std::string::npos)
        << rig.out();
    const auto header = rig.bytes(rig.segment(), 0, 0x16);
    EXPECT_EQ(header[4] | header[5] << 8, 0xC800);  // character, IOCTL, open/close
    // The name field is 8 bytes wide, so the seven letters are filled up with a space.
    EXPECT_EQ(std::string(header.begin() + 10, header.begin() + 18), "VXCD001 ");
    EXPECT_EQ(header[0x12] | header[0x13] << 8, 0);  // reserved
    EXPECT_EQ(header[0x14], 0);                      // drive letter: not yet given
    EXPECT_EQ(header[0x15], 1);                      // one unit
    EXPECT_LT(rig.resident_bytes(), 8192u);
    std::cout << "VXCDROM.SYS resident: " << rig.resident_bytes() << " bytes\n";

    // A second machine, loaded without /D, shows the driver's default name.
    rig.build({rig.dir() / "one.iso"});
    rig.enable_card();
    ASSERT_TRUE(rig.load("C:\\VXCDROM.SYS")) << rig.out();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.bytes(rig.segment(), 10, 8).data()), 8),
              "MSCD001 ");
}

TEST_F(Vxcdrom, WithoutADriveNothingStays) {
    struct Case {
        const char* line;
        bool card;
        const char* says;
    } cases[] = {
        {"C:\\VXCDROM.SYS", false,
         "VXCDROM: no ATAPI drive answers at 0170h, 01F0h, 01E8h or 0168h - driver not "
         "installed"},
        {"C:\\VXCDROM.SYS /P:1F0", true, "VXCDROM: no ATAPI drive answers at 01F0h - driver"},
        {"C:\\VXCDROM.SYS /P:17Q", true, "VXCDROM: /P:17Q is no port address"},
        {"C:\\VXCDROM.SYS /p:170", true, "VXCDROM: ATAPI drive found at 0170h"},
    };
    // Each case needs a new machine, which also empties the output of the case before.
    for (const Case& k : cases) {
        rig.build({rig.dir() / "one.iso"});
        if (k.card) rig.enable_card();
        const bool ok = rig.load(k.line);
        EXPECT_NE(rig.out().find(k.says), std::string::npos) << k.line << "\n" << rig.out();
        // The expected result is read from the message: only the text with "found" in it belongs
        // to a load that succeeds.
        EXPECT_EQ(ok, std::string(k.says).find("found") != std::string::npos) << k.line;
        if (!ok) EXPECT_EQ(rig.resident_bytes(), 0u) << k.line;
    }
}

TEST_F(Vxcdrom, ReadLongGivesEverySectorOfTheImage) {
    loaded();
    const std::vector<uint8_t> image = CdRig::file_bytes(rig.dir() / "one.iso");
    // Runs of several lengths to any buffer address, HSG and Red Book.
    struct Case {
        // The first five rows join without a gap (0, 1-29, 30-59, 60-84, 85-89), and each run
        // stays within its 64 KB segment: 30 sectors from offset 00EFh end at 61,679. Rows that
        // name no mode get 0, which is HSG.
        uint32_t first;
        uint16_t count, seg, off;
        uint8_t mode;
    } cases[] = {
        {0, 1, CdRig::buffer_seg, 0},  {1, 29, CdRig::buffer_seg, 0x0003},
        {30, 30, 0x1011, 0x00EF},      {60, 25, CdRig::buffer_seg, 0x1777},
        {85, 5, CdRig::buffer_seg, 0}, {0, 3, 0x1E00, 0x0001},
    };
    uint32_t covered = 0;
    for (const Case& k : cases) {
        const uint32_t start = k.mode ? 0 : k.first;  // Red Book cases below; HSG here
        ASSERT_EQ(rig.read_long(start, k.count, k.seg, k.off), 0x0100) << k.first;
        const auto got = rig.bytes(k.seg, k.off, size_t(k.count) * 2048);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), image.begin() + long(k.first) * 2048))
            << k.first;
        covered = std::max(covered, k.first + k.count);
    }
    // The highest end reached stands for the whole image only as long as the rows above leave no
    // gap.
    EXPECT_EQ(covered, SECTORS);
    // Red Book 00:02:16 is sector 16.
    ASSERT_EQ(rig.read_long(0x00000210, 1, CdRig::buffer_seg, 0, 1), 0x0100);
    const auto rb = rig.bytes(CdRig::buffer_seg, 0, 2048);
    // The address 0x00000210 holds second 2 and frame 16. At 75 frames a second, less the 150
    // frames before sector 0, that is 2 * 75 + 16 - 150 = 16.
    EXPECT_TRUE(std::equal(rb.begin(), rb.end(), image.begin() + 16 * 2048));
}

TEST_F(Vxcdrom, RefusalsCarryTheInterfacesCodes) {
    loaded();
    struct Case {
        const char* what;
        uint16_t status;
    };
    auto read = [&](uint32_t lba, uint16_t n, uint8_t mode = 0, uint8_t raw = 0) {
        return rig.read_long(lba, n, CdRig::buffer_seg, 0, mode, raw);
    };
    // The requests run here, in the order listed, and their results are matched with want by
    // position, so a new row needs its value at the same place there. The first row starts at
    // sector 89, the last one, and asks for one sector more than the disc has.
    const Case cases[] = {
        {"past the end", read(SECTORS - 1, 2)},
        {"raw reading", read(0, 1, 0, 1)},
        {"unknown addressing", read(0, 1, 2)},
        {"play audio on a data disc", rig.request(132, block({}, 11))},
        {"write long", rig.request(134, block({}, 14))},
        {"unknown command", rig.request(99)},
        {"unit 1", rig.request(128, block({}, 14), 1)},
        {"input flush", rig.request(7)},
        {"output flush", rig.request(11)},
        {"device open", rig.request(13)},
        {"device close", rig.request(14)},
        {"seek", rig.request(131, block({0, 0, 0, 0, 0, 0, 0, 40}, 14))},
        {"prefetch", rig.request(130, block({0, 0, 0, 0, 0, 1, 0, 40}, 14))},
        {"no sectors", read(3, 0)},
    };
    // In a status word 8000h is the error bit, 0100h the done bit and the low byte the error code,
    // so 0x8108 is a finished request that failed with code 8.
    const uint16_t want[] = {0x8108, 0x8103, 0x8103, 0x8103, 0x8103, 0x8103, 0x8101,
                             0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].status, want[i]) << cases[i].what;
}

TEST_F(Vxcdrom, IoctlInputBlocks) {
    loaded();
    // Sends one block, checks the status and returns the block as the driver left it; byte 0 is
    // the code of the function.
    auto in = [&](std::initializer_list<uint8_t> b, size_t n, uint16_t want = 0x0100) {
        std::vector<uint8_t> v = block(b, n);
        EXPECT_EQ(rig.ioctl(true, &v), want) << int(*b.begin());
        return v;
    };
    EXPECT_EQ(in({9}, 2)[1], 0x01);  // the disc INIT found counts as no change
    // A far pointer to the driver's header: offset 0 in the low word, the segment in the high
    // word.
    EXPECT_EQ(dword(in({0}, 5), 1), uint32_t(rig.segment()) << 16);
    const uint32_t status = dword(in({6}, 5), 1);
    EXPECT_EQ(status & 0x0803, 0x0002);  // closed, unlocked, a disc
    EXPECT_EQ(status & 0x0214, 0x0200);  // cooked only, no audio, Red Book too
    EXPECT_EQ(in({7, 0}, 4)[2] | in({7, 0}, 4)[3] << 8, 2048);
    EXPECT_EQ(in({7, 1}, 4)[2] | in({7, 1}, 4)[3] << 8, 2352);
    EXPECT_EQ(dword(in({8}, 5), 1), SECTORS);
    // After reading sectors 40-44 the head is at 44: HSG and Red Book (00:02:44).
    ASSERT_EQ(rig.read_long(40, 5, CdRig::buffer_seg, 0), 0x0100);
    EXPECT_EQ(dword(in({1, 0}, 6), 2), 44u);
    // 0x022C is second 2, frame 44, the same place as HSG 44 because Red Book counts 150 frames
    // more.
    EXPECT_EQ(dword(in({1, 1}, 6), 2), 0x0000022Cu);
    // One data track from 00:02:00; the lead-out at 90 + 150 frames = 00:03:15.
    const auto disk = in({10}, 7);
    EXPECT_EQ(disk[1], 1);
    EXPECT_EQ(disk[2], 1);
    // 90 + 150 = 240 frames = 3 * 75 + 15, so second 3 and frame 0Fh.
    EXPECT_EQ(dword(disk, 3), 0x0000030Fu);
    const auto track = in({11, 1}, 7);
    EXPECT_EQ(dword(track, 2), 0x00000200u);
    EXPECT_EQ(track[6] & 0x40, 0x40);  // data track
    // The disc has a single track, so asking for track 5 fails with code 8.
    in({11, 5}, 7, 0x8108);
    // The position still comes from the read of sectors 40-44 above, so no other read may come in
    // between.
    const auto q = in({12}, 11);
    EXPECT_EQ(q[2], 1);    // track 1
    EXPECT_EQ(q[10], 44);  // frame on the disc: 150 + 44 = 194 = 2 s 44
    in({15}, 11);
    in({4}, 9);
    in({5}, 130, 0x8103);
    in({3}, 10, 0x8103);
}

TEST_F(Vxcdrom, TheDoorTheLockAndDiscChanges) {
    loaded();
    auto in = [&](uint8_t code, size_t n) {
        std::vector<uint8_t> v = block({code}, n);
        rig.ioctl(true, &v);
        return v;
    };
    auto out = [&](std::initializer_list<uint8_t> b) {
        std::vector<uint8_t> v(b);
        return rig.ioctl(false, &v);
    };
    in(9, 2);
    EXPECT_EQ(out({1, 1}), 0x0100);  // lock
    EXPECT_EQ(dword(in(6, 5), 1) & 0x02, 0u);
    // Only the error bit is compared, so the exact code is left open.
    EXPECT_EQ(out({0}) & 0x8000, 0x8000);  // eject refused while locked
    EXPECT_FALSE(rig.m().disc_drive()->change_disc(2));
    EXPECT_EQ(out({1, 0}), 0x0100);
    EXPECT_EQ(out({0}), 0x0100);
    EXPECT_EQ(dword(in(6, 5), 1) & 0x0801, 0x0801u);  // open, no disc
    EXPECT_EQ(rig.read_long(0, 1, CdRig::buffer_seg, 0), 0x8102);
    EXPECT_EQ(out({5}), 0x0100);  // close the tray
    // FFh means the disc may have changed, as it does after the tray was open. The media check
    // comes before the read here, and the read succeeds; below, the read comes first and carries
    // the change itself.
    EXPECT_EQ(in(9, 2)[1], 0xFF);
    EXPECT_EQ(rig.read_long(0, 1, CdRig::buffer_seg, 0), 0x0100);

    // The user changes the disc: the next read reports it, the one after reads it.
    ASSERT_TRUE(rig.m().disc_drive()->change_disc(2));
    EXPECT_EQ(rig.read_long(0, 1, CdRig::buffer_seg, 0), 0x810F);
    EXPECT_EQ(in(9, 2)[1], 0xFF);
    ASSERT_EQ(rig.read_long(3, 1, CdRig::buffer_seg, 0), 0x0100);
    // Byte 9 of sector 3 is 21 + 9 + 202 = 232 on disc 2, while disc 1 would give 131.
    EXPECT_EQ(rig.peek(CdRig::buffer_seg, 9), CdRig::pattern(3, 9, 2));
    EXPECT_EQ(dword(in(8, 5), 1), 20u);

    // Disc 0 leaves the drive empty. The status of the first read is not checked; the second must
    // say not ready.
    ASSERT_TRUE(rig.m().disc_drive()->change_disc(0));
    rig.read_long(0, 1, CdRig::buffer_seg, 0);
    EXPECT_EQ(rig.read_long(0, 1, CdRig::buffer_seg, 0), 0x8102);
    EXPECT_EQ(dword(in(6, 5), 1) & 0x0800, 0x0800u);
    EXPECT_EQ(out({2}), 0x0100);  // reset the drive
}

TEST_F(Vxcdrom, ACardPulledOutGivesAnErrorNotAHang) {
    loaded();
    // A read with the card still in place, so the driver has already worked with the drive when
    // the power goes.
    rig.read_long(0, 1, CdRig::buffer_seg, 0);
    rig.pull_card();
    const uint64_t before = rig.m().clock().now_ns();
    EXPECT_EQ(rig.read_long(0, 4, CdRig::buffer_seg, 0), 0x8102);
    std::vector<uint8_t> v = block({8}, 5);
    EXPECT_EQ(rig.ioctl(true, &v), 0x8102);
    // Each wait ends on the BIOS tick, a few seconds of virtual time.
    EXPECT_LT(rig.m().clock().now_ns() - before, uint64_t(30e9));
}

}  // namespace
}  // namespace cdtest
