// Find-first / find-next: patterns, attribute masks, sizes, DOS dates.
#include <ctime>

#include "dos_fixture.h"

namespace {

// Searches host folders whose names, sizes and times are known, and compares the fields a DOS
// program would read from its search block. local() turns a calendar time in the host's zone into
// a time_t, leaving the choice of summer time to mktime, and stamp() sets it on a file before the
// search. A search starts with findfirst and goes on with findnext until a nonzero result; its
// place belongs to the caller's block, so several can run at once.
std::time_t local(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The file clock may count from another epoch than the system clock, so the time is converted and
// not just copied.
void stamp(const fs::path& p, std::time_t t) {
    fs::last_write_time(
        p, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
}

}  // namespace

class FindTest : public DosTest {
  protected:
    // "NAME " for every entry found, each with its attributes as a letter set.
    std::string find(const std::string& pattern, int attrib) {
        dos::ffblk b{};
        std::string out;
        // A findfirst that fails ends the loop before its first round, so "nothing found" and "no
        // such directory" both give an empty string.
        for (int r = dos->findfirst(pattern, &b, attrib); r == 0; r = dos->findnext(&b)) {
            out += std::string(b.name) + " ";
        }
        return out;
    }
};

TEST_F(FindTest, PatternsAndMasks) {
    put(c / "config.sys", "FILES=30\r\n");
    put(c / "AUTOEXEC.BAT", "");
    put(c / "README", "");
    put(c / "A.TXT", "");
    put(c / "AB.TXT", "");
    put(c / "ABC.TXT", "");
    put(c / "VX" / "UNINST.TXT", "");
    boot();
    // Mask 0 still lists plain files; FA_DIREC adds directories to them. "*" without a dot matches
    // only names without an extension, and "?" may also stand for no character at the end of the
    // base, so "A?.TXT" finds A.TXT and AB.TXT but not ABC.TXT.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"C:\\*.*", 0, "A.TXT AB.TXT ABC.TXT AUTOEXEC.BAT CONFIG.SYS README "},
        {"C:\\*.*", dos::FA_DIREC, "A.TXT AB.TXT ABC.TXT AUTOEXEC.BAT CONFIG.SYS README VX "},
        {"C:\\*", dos::FA_DIREC, "README VX "},
        {"C:\\A?.TXT", 0, "A.TXT AB.TXT "},
        {"c:\\*.txt", 0, "A.TXT AB.TXT ABC.TXT "},
        {"C:\\CONFIG.SYS", 0xFF, "CONFIG.SYS "},
        {"C:\\VX\\*.*", dos::FA_DIREC, ". .. UNINST.TXT "},  // a subdirectory lists its dots
        {"C:\\VX\\*.*", 0, "UNINST.TXT "},
        {"C:\\VX", 0, ""},  // a directory needs its bit in the mask
        {"C:\\VX", dos::FA_DIREC, "VX "},
        {"C:\\*.*", dos::FA_LABEL, ""},
        {"C:\\NOSUCH\\*.*", 0xFF, ""},
        {"C:\\*.EXE", 0, ""},
    };
    for (const auto& [pattern, attrib, want] : cases) {
        EXPECT_EQ(find(pattern, attrib), want) << pattern << " mask " << attrib;
    }
    ASSERT_EQ(dos->chdir("C:\\VX"), 0);
    EXPECT_EQ(find("*.TXT", 0), "UNINST.TXT ");  // relative to the current directory
    EXPECT_EQ(find("C:*.TXT", 0), "UNINST.TXT ");
    // The pattern applies to the last part only; ".." first leads from VX back to the root.
    EXPECT_EQ(find("..\\A*.TXT", 0), "A.TXT AB.TXT ABC.TXT ");
}

TEST_F(FindTest, SizeAttributesDateAndTime) {
    put(c / "NEW.TXT", "12345");
    // 70000 is more than 16 bits can hold, so a size cut to 65535 or less would be noticed.
    put(c / "OLD.EXE", std::string(70000, 'x'));
    put(c / "RO.DAT", "r");
    put(c / "DIR" / "KEEP", "");
    stamp(c / "NEW.TXT", local(1995, 6, 15, 13, 45, 31));
    stamp(c / "OLD.EXE", local(1975, 3, 1, 8, 0, 0));  // before DOS's calendar
    // Stamped after KEEP was put inside, because adding an entry changes the directory's own
    // modification time.
    stamp(c / "DIR", local(2001, 12, 31, 23, 59, 58));
    fs::permissions(c / "RO.DAT", fs::perms::owner_write, fs::perm_options::remove);
    boot();
    struct Want {
        const char* name;
        uint32_t size;
        uint8_t attrib;
        uint16_t date, time;
    };
    // A date packs the year since 1980, the month and the day: 15 << 9 | 6 << 5 | 15 is 7887 for
    // 15 June 1995. Times count in steps of two seconds, so 31 becomes 15. The 1975 stamp is
    // raised to 1 January 1980 at midnight.
    const Want wants[] = {
        {"DIR", 0, dos::FA_DIREC, uint16_t((2001 - 1980) << 9 | 12 << 5 | 31),
         uint16_t(23 << 11 | 59 << 5 | 29)},
        {"NEW.TXT", 5, dos::FA_ARCH, uint16_t((1995 - 1980) << 9 | 6 << 5 | 15),
         uint16_t(13 << 11 | 45 << 5 | 15)},
        {"OLD.EXE", 70000, dos::FA_ARCH, uint16_t(0 << 9 | 1 << 5 | 1), 0},
        {"RO.DAT", 1, dos::FA_ARCH | dos::FA_RDONLY, 0, 0},
    };
    dos::ffblk b{};
    int r = dos->findfirst("C:\\*.*", &b, dos::FA_DIREC);
    for (const auto& w : wants) {
        ASSERT_EQ(r, 0) << w.name;
        EXPECT_STREQ(b.name, w.name);
        EXPECT_EQ(b.size, w.size) << w.name;
        EXPECT_EQ(b.attrib, w.attrib) << w.name;
        // RO.DAT was not stamped and carries the time of the test run, so its zero date means "do
        // not compare".
        if (w.date) {
            EXPECT_EQ(b.date, w.date) << w.name;
            EXPECT_EQ(b.time, w.time) << w.name;
        }
        r = dos->findnext(&b);
    }
    EXPECT_NE(r, 0);
    EXPECT_NE(dos->findnext(&b), 0);  // and stays finished
    EXPECT_EQ(dos->last_error(), pc::DosError::no_more_files);
}

TEST_F(FindTest, DateStampsOfNewFilesAreNowAndComparable) {
    boot();
    dos::FILE* f = dos->open("C:\\MSCDEX.EXE", "w", nullptr);
    ASSERT_NE(f, nullptr);
    dos->close(f);
    dos::ffblk b{};
    ASSERT_EQ(dos->findfirst("C:\\MSCDEX.EXE", &b, 0), 0);
    EXPECT_EQ(b.date, pc::dos_date(std::time(nullptr)));
    // The year sits in the highest bits and the day in the lowest, so packed dates compare as
    // plain numbers in calendar order.
    EXPECT_GT(pc::dos_date(local(2000, 1, 2, 0, 0, 0)), pc::dos_date(local(2000, 1, 1, 23, 0, 0)));
    // Seven bits hold at most 127 years after 1980, so 2200 is lowered to the last day of 2107.
    EXPECT_EQ(pc::dos_date(local(2200, 1, 1, 0, 0, 0)), uint16_t(127 << 9 | 12 << 5 | 31));
}

TEST_F(FindTest, InterleavedSearchesKeepTheirOwnPlace) {
    put(c / "A1", "");
    put(c / "A2", "");
    put(c / "B1", "");
    boot();
    dos::ffblk a{}, b{};
    ASSERT_EQ(dos->findfirst("C:\\A*", &a, 0), 0);
    // The second search starts while the first is unfinished; the first must still move on to A2
    // afterwards.
    ASSERT_EQ(dos->findfirst("C:\\B*", &b, 0), 0);
    EXPECT_STREQ(a.name, "A1");
    EXPECT_STREQ(b.name, "B1");
    ASSERT_EQ(dos->findnext(&a), 0);
    EXPECT_STREQ(a.name, "A2");
    EXPECT_NE(dos->findnext(&b), 0);
    EXPECT_NE(dos->findnext(&a), 0);
    dos::ffblk junk{};
    // An unknown handle has to give an ordinary failure, as a program may pass a block it never
    // filled.
    junk.handle = 12345;  // a block that never started a search
    EXPECT_NE(dos->findnext(&junk), 0);
}
