// Free space as function 36h reports it, and drives that really are full.
#include "dos_fixture.h"

namespace {

uint64_t free_bytes(const dos::dfree& d) {
    return uint64_t(d.avail_clusters) * d.sectors_per_cluster * d.bytes_per_sector;
}

}  // namespace

TEST(Geometry, FieldsFitSixteenBits) {
    struct Case {
        uint64_t total, free;
        uint16_t spc, avail, clusters;
    };
    const Case cases[] = {
        {100000, 100000, 1, 195, 195},  // a small drive: 512-byte clusters
        {100000, 0, 1, 0, 195},
        {uint64_t(64) << 20, 10 << 20, 4, 5120, 32768},  // 64 MB: 2 KB clusters
        {uint64_t(1) << 30, uint64_t(1) << 30, 64, 32768, 32768},
        {uint64_t(500) << 30, uint64_t(100) << 30, 64, 65535, 65535},  // clamped: about 2 GB
    };
    for (const auto& k : cases) {
        pc::DiskGeometry g = pc::geometry(k.total, k.free);
        EXPECT_EQ(g.bytes_per_sector, 512) << k.total;
        EXPECT_EQ(g.sectors_per_cluster, k.spc) << k.total;
        EXPECT_EQ(g.avail_clusters, k.avail) << k.total;
        EXPECT_EQ(g.total_clusters, k.clusters) << k.total;
    }
}

TEST_F(DosTest, GetdfreeOnBigAndSmallDrives) {
    boot("D = " + (top / "d").string() + "\n", "[free]\nD = 300000\n");
    dos::dfree d{};
    ASSERT_EQ(dos->getdfree(3, &d), 0);  // C: on the host disk
    EXPECT_EQ(d.bytes_per_sector, 512);
    EXPECT_LE(d.avail_clusters, d.total_clusters);
    EXPECT_LE(free_bytes(d), uint64_t(65535) * 64 * 512);

    ASSERT_EQ(dos->getdfree(4, &d), 0);
    EXPECT_EQ(d.sectors_per_cluster, 1);
    EXPECT_EQ(free_bytes(d), 300000u / 512 * 512);
    dos->set_current_drive(3);
    dos::dfree cur{};
    ASSERT_EQ(dos->getdfree(0, &cur), 0);  // 0 is the current drive
    EXPECT_EQ(cur.avail_clusters, d.avail_clusters);

    EXPECT_EQ(dos->getdfree(26, &d), -1);  // Z: is not mapped
    EXPECT_EQ(dos->getdfree(1, &d), -1);
    EXPECT_EQ(dos->last_error(), pc::DosError::invalid_drive);
}

TEST_F(DosTest, FreeSpaceShrinksAndGrowsWithTheFiles) {
    boot("", "[free]\nC = 102400\n");
    dos::dfree d{};
    ASSERT_EQ(dos->getdfree(3, &d), 0);
    EXPECT_EQ(free_bytes(d), 102400u);
    dos::FILE* f = dos->open("C:\\BIG.BIN", "wb", nullptr);
    ASSERT_NE(f, nullptr);
    std::string block(51200, 'b');
    EXPECT_TRUE(f->write(block.data(), block.size()));
    EXPECT_EQ(dos->close(f), 0);
    ASSERT_EQ(dos->getdfree(3, &d), 0);
    EXPECT_EQ(free_bytes(d), 51200u);
    EXPECT_EQ(dos->remove("C:\\BIG.BIN"), 0);
    ASSERT_EQ(dos->getdfree(3, &d), 0);
    EXPECT_EQ(free_bytes(d), 102400u);
}

// The largest budget the machine file takes still lets files be written (a
// budget past the signed range used to make every write fail as "disk full").
TEST_F(DosTest, HugeFreeBudgetStillTakesWrites) {
    for (const char* budget : {"999999999999999999", "000000000000000000000000512"}) {
        boot("", std::string("[free]\nC = ") + budget + "\n");
        dos::FILE* f = dos->open("C:\\BIG.TXT", "wb", nullptr);
        ASSERT_NE(f, nullptr) << budget;
        EXPECT_TRUE(f->write("data", 4)) << budget;
        EXPECT_EQ(dos->close(f), 0) << budget;
        dos::dfree d{};
        ASSERT_EQ(dos->getdfree(3, &d), 0);
        EXPECT_GT(free_bytes(d), 0u) << budget;
    }
}

// Replacing a file on a full drive must keep the old file whole.
TEST_F(DosTest, FullDriveKeepsTheOldFileIntact) {
    put(c / "CONFIG.SYS", "FILES=30\r\n");
    boot("", "[free]\nC = 1000\n");
    dos::FILE* f = dos->open("C:\\CONFIG.SYS", "w", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->write("DEVICE=A\n", 9));
    std::string huge(2000, 'x');
    EXPECT_FALSE(f->write(huge.data(), huge.size()));
    EXPECT_TRUE(f->error());
    EXPECT_EQ(dos->close(f), dos::END);
    EXPECT_EQ(get(c / "CONFIG.SYS"), "FILES=30\r\n");
    EXPECT_EQ(names(c), "CONFIG.SYS");  // the work file is gone

    // A new file that could not be written does not stay behind either.
    f = dos->open("C:\\NEW.TXT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->write(huge.data(), huge.size()));
    EXPECT_EQ(dos->close(f), dos::END);
    EXPECT_EQ(names(c), "CONFIG.SYS");

    // The failures gave their space back: the drive still has its 1000 bytes.
    dos::dfree d{};
    ASSERT_EQ(dos->getdfree(3, &d), 0);
    EXPECT_EQ(free_bytes(d), 1000u / 512 * 512);
    f = dos->open("C:\\FITS.TXT", "wb", nullptr);
    std::string fits(990, 'f');
    EXPECT_TRUE(f->write(fits.data(), fits.size()));
    EXPECT_EQ(dos->close(f), 0);
}

// Rewriting a file needs room only for what it grows, as on DOS.
TEST_F(DosTest, ReplacingNeedsOnlyTheGrowth) {
    put(c / "AUTOEXEC.BAT", std::string(900, 'a'));
    boot("", "[free]\nC = 100\n");
    dos::FILE* f = dos->open("C:\\AUTOEXEC.BAT", "wb", nullptr);
    ASSERT_NE(f, nullptr);
    std::string now(950, 'n');
    EXPECT_TRUE(f->write(now.data(), now.size()));
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(c / "AUTOEXEC.BAT"), now);
}

// An append that does not fit writes nothing of its record.
TEST_F(DosTest, FailedAppendLeavesNoPartialRecord) {
    put(c / "UNINST.TXT", "[FILE]\r\n");
    boot("", "[free]\nC = 40\n");
    dos::FILE* f = dos->open("C:\\UNINST.TXT", "a", nullptr);
    ASSERT_NE(f, nullptr);
    auto add = [f](const char* line) { return f->write(line, std::strlen(line)); };
    EXPECT_TRUE(add("C:\\VX\\A.EXE\n"));                   // 13 bytes on disk
    EXPECT_FALSE(add("C:\\VX\\AVERYLONGFILENAME.EXE\n"));  // 29 more: too many
    EXPECT_TRUE(add("C:\\VX\\B.EXE\n"));                   // 13 more: fits
    EXPECT_EQ(dos->close(f), dos::END);                    // but the loss is reported
    EXPECT_EQ(get(c / "UNINST.TXT"), "[FILE]\r\nC:\\VX\\A.EXE\r\nC:\\VX\\B.EXE\r\n");
}
