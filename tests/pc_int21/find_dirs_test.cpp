// Find-first/next with the DOS find record, directories, drives, rename,
// free space, date and time, file dates.
#include <ctime>

#include "int21_fixture.h"
#include "pc/bios/clock.h"

namespace int21test {
namespace {

// One find record as the DTA holds it.
struct Found {
    uint8_t attr;
    uint16_t time, date;
    uint32_t size;
    std::string name;
};

// Runs 4Eh/4Fh searches through the emulated int 21h and decodes the record each one leaves in the
// DTA, so that a test can compare a whole listing as one string.
class FindTest : public Int21Test {
  protected:
    std::optional<Found> record() {
        // The address comes from the process's DTA pointer at the time of the call, so this still
        // reads the right record after 1Ah has moved the DTA. The optional is filled even when no
        // search has succeeded; check the carry flag first.
        uint32_t dta = pc::cpu::linear(proc.dta_seg, proc.dta_off);
        Found f{mem.read8(dta + 0x15), mem.read16(dta + 0x16), mem.read16(dta + 0x18),
                mem.read32(dta + 0x1A),
                mem.read_string(proc.dta_seg, uint16_t(proc.dta_off + 0x1E))};
        return f;
    }
    // Names found for a pattern and attribute, "error N" at the end when the
    // search ended with another code than 12h.
    std::string find_all(const std::string& pattern, uint16_t attr) {
        // 4Eh fills the DTA with the first match and each 4Fh replaces it with the next, so the
        // name has to be read before the next call.
        auto r = call(with_path(0x4E00, pattern, attr));
        std::string out;
        while (!r.carry()) {
            out += (out.empty() ? "" : " ") + record()->name;
            r = call(ax(0x4F00));
        }
        // The code is printed in decimal after a space, so a failure with no names gives " error
        // 3", while a search that merely finds nothing gives an empty string.
        if (r.ax() != 0x12) out += " error " + std::to_string(r.ax());
        return out;
    }
};

TEST_F(FindTest, RecordLayout) {
    put(c / "DATA.BIN", std::string(1234, 'x'));
    boot();
    std::tm tm{};
    tm.tm_year = 2001 - 1900;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 6;
    // Lets mktime work out whether daylight saving applies to that local date; a wrong fixed value
    // could shift the hour checked below.
    tm.tm_isdst = -1;
    auto t = std::mktime(&tm);
    // The file clock may count from another epoch than time_t, so the date is carried over as an
    // offset from now on both clocks. time() drops the fraction of a second, which can make the
    // result slightly late.
    fs::last_write_time(c / "DATA.BIN", fs::file_time_type::clock::now() +
                                            std::chrono::seconds(t - std::time(nullptr)));
    auto r = call(with_path(0x4E00, "c:\\data.*", 0));
    ASSERT_FALSE(r.carry());
    uint32_t dta = pc::cpu::linear(kDta, 0);
    EXPECT_EQ(mem.read8(dta + 0x15), 0x20);
    EXPECT_EQ(mem.read32(dta + 0x1A), 1234u);
    // The explicit length keeps the NULs: 8 characters and 5 zeros fill the 13-byte name field.
    EXPECT_EQ(bytes(kDta, 0x1E, 13), std::string("DATA.BIN\0\0\0\0\0", 13));
    // Years count from 1980 in the top 7 bits, then 4 bits of month and 5 of day: 2001-02-03 is
    // 10752 + 64 + 3 = 10819.
    EXPECT_EQ(mem.read16(dta + 0x18), (21 << 9) | (2 << 5) | 3);
    // The host's seconds are not exact: the minute is.
    EXPECT_EQ(mem.read16(dta + 0x16) >> 5, (4 << 6) | 5);
}

TEST_F(FindTest, PatternsAttributesAndTheEnd) {
    put(c / "A.TXT", "");
    put(c / "B.TXT", "");
    put(c / "C.DOC", "");
    fs::create_directories(c / "SUB");
    put(c / "SUB" / "D.TXT", "");
    boot();
    EXPECT_EQ(find_all("*.TXT", 0), "A.TXT B.TXT");
    EXPECT_EQ(find_all("*.*", 0), "A.TXT B.TXT C.DOC");
    // Attribute 10h adds directories to the ordinary files instead of selecting directories alone.
    // The root lists no dot entries, unlike SUB below.
    EXPECT_EQ(find_all("*.*", 0x10), "A.TXT B.TXT C.DOC SUB");
    EXPECT_EQ(find_all("SUB\\*.*", 0x10), ". .. D.TXT");
    EXPECT_EQ(find_all("?.DOC", 0), "C.DOC");
    EXPECT_EQ(find_all("*.XYZ", 0), "");
    EXPECT_EQ(find_all("NOSUCH\\*.*", 0), " error 3");
    EXPECT_EQ(find_all("..\\*.*", 0x10), "A.TXT B.TXT C.DOC SUB");  // the root stays the root
}

TEST_F(FindTest, SearchFollowsTheDtaAndEndsOnAStaleRecord) {
    put(c / "A.TXT", "");
    put(c / "B.TXT", "");
    boot();
    auto r = ax(0x1A00);
    r.ds = kBuf;
    r.set_dx(0x80);
    call(r);
    r = call(ax(0x2F00));
    EXPECT_EQ(r.es, kBuf);
    EXPECT_EQ(r.bx(), 0x80);
    ASSERT_FALSE(call(with_path(0x4E00, "*.TXT", 0)).carry());
    EXPECT_EQ(mem.read_string(kBuf, 0x80 + 0x1E), "A.TXT");
    // A copy of the record in another DTA goes on with the same search.
    std::string rec = bytes(kBuf, 0x80, 43);
    // All 43 bytes are copied, because 4Fh takes the state of its search from the record in the
    // current DTA.
    mem.write(pc::cpu::linear(kBuf, 0x200), rec.data(), rec.size());
    r = ax(0x1A00);
    r.ds = kBuf;
    r.set_dx(0x200);
    call(r);
    ASSERT_FALSE(call(ax(0x4F00)).carry());
    EXPECT_EQ(mem.read_string(kBuf, 0x200 + 0x1E), "B.TXT");
    EXPECT_EQ(result(call(ax(0x4F00))), -0x12);
    // Overwrites the 21 bytes before the attribute at 15h, where the search state is kept. 4Fh
    // must then report no more files, as at a normal end.
    mem.write(pc::cpu::linear(kBuf, 0x200), std::string(21, '\x55').data(), 21);
    EXPECT_EQ(result(call(ax(0x4F00))), -0x12);
}

TEST_F(Int21Test, DirectoriesAndTheCurrentDirectory) {
    boot();
    // Drive 0 is the current one and 3 is C:. The path comes back without drive or leading
    // backslash, so the root is an empty string.
    auto cwd = [&](uint8_t drive) {
        auto r = ax(0x4700);
        r.set_dl(drive);
        r.ds = kBuf;
        r.set_si(0);
        r = call(r);
        return r.carry() ? "error " + std::to_string(r.ax()) : mem.read_string(kBuf, 0);
    };
    EXPECT_EQ(status(call(with_path(0x3900, "vx"))), 0);
    EXPECT_TRUE(fs::is_directory(c / "VX"));
    EXPECT_EQ(status(call(with_path(0x3900, "VX"))), -5);
    EXPECT_EQ(status(call(with_path(0x3900, "NO\\VX"))), -3);
    EXPECT_EQ(status(call(with_path(0x3B00, "C:\\VX"))), 0);
    EXPECT_EQ(cwd(0), "VX");
    EXPECT_EQ(cwd(3), "VX");
    EXPECT_EQ(cwd(4), "error 15");
    EXPECT_EQ(status(call(with_path(0x3900, "SUB"))), 0);
    EXPECT_TRUE(fs::is_directory(c / "VX" / "SUB"));
    EXPECT_EQ(status(call(with_path(0x3B00, "NOWHERE"))), -3);
    // Climbs further than the one level there is: the surplus steps stop at the root, and the
    // trailing backslash is accepted.
    EXPECT_EQ(status(call(with_path(0x3B00, "..\\..\\..\\"))), 0);
    EXPECT_EQ(cwd(0), "");
    EXPECT_EQ(status(call(with_path(0x3B00, "VX\\SUB"))), 0);
    EXPECT_EQ(status(call(with_path(0x3A00, "C:\\VX\\SUB"))), -16);  // current
    EXPECT_EQ(status(call(with_path(0x3B00, "\\"))), 0);
    EXPECT_EQ(status(call(with_path(0x3A00, "VX"))), -5);  // not empty
    EXPECT_EQ(status(call(with_path(0x3A00, "VX\\SUB"))), 0);
    EXPECT_FALSE(fs::exists(c / "VX" / "SUB"));
}

TEST_F(Int21Test, DrivesAndFreeSpace) {
    fs::create_directories(top / "d");
    boot("D = " + (top / "d").string() + "\n[free]\nD = 300000\n");
    EXPECT_EQ(call(ax(0x1900)).al(), 2);
    auto r = ax(0x0E00);
    r.set_dl(3);
    EXPECT_EQ(call(r).al(), 26);
    EXPECT_EQ(call(ax(0x1900)).al(), 3);
    r.set_dl(10);  // no K:: nothing changes
    call(r);
    EXPECT_EQ(call(ax(0x1900)).al(), 3);
    r = ax(0x3600);
    r.set_dl(0);
    r = call(r);
    // AX is sectors per cluster, BX free clusters and CX bytes per sector. The free space is
    // rounded down to whole clusters: with 8 sectors, 300000 / 4096 gives 73 clusters, or 299008
    // bytes.
    EXPECT_EQ(uint64_t(r.ax()) * r.bx() * r.cx(), 300000u / (r.ax() * 512) * r.ax() * 512);
    r = ax(0x3600);
    r.set_dl(11);
    EXPECT_EQ(call(r).ax(), 0xFFFF);
}

TEST_F(Int21Test, RenameKeepsToTheDrive) {
    put(c / "A.TXT", "a");
    put(c / "B.TXT", "b");
    fs::create_directories(c / "SUB");
    boot();
    // The old name lies at offset 0 and the new one at 100h of the same segment, so the old name
    // and its terminator must fit in 256 bytes.
    auto rename = [&](const std::string& from, const std::string& to) {
        put_string(kData, 0, from);
        put_string(kData, 0x100, to);
        auto r = ax(0x5600);
        r.set_di(0x100);
        return status(call(r));
    };
    EXPECT_EQ(rename("A.TXT", "B.TXT"), -5);
    EXPECT_EQ(rename("NONE.TXT", "X.TXT"), -2);
    EXPECT_EQ(rename("A.TXT", "..\\..\\OUT.TXT"), 0);  // the root stays the root
    EXPECT_TRUE(fs::exists(c / "OUT.TXT"));
    // A rename may move a file between directories of one drive, and lower-case names reach the
    // upper-case host entries.
    EXPECT_EQ(rename("out.txt", "sub\\moved.txt"), 0);
    EXPECT_EQ(get(c / "SUB" / "MOVED.TXT"), "a");
    EXPECT_EQ(rename("B.TXT", "Q:\\B.TXT"), -15);
}

TEST_F(Int21Test, DateAndTimeFromTheVirtualClock) {
    boot();
    auto r = ax(0x2B00);
    r.set_cx(2001);
    r.set_dh(2);
    r.set_dl(3);
    EXPECT_EQ(call(r).al(), 0);
    r = call(ax(0x2A00));
    EXPECT_EQ(r.cx(), 2001);
    EXPECT_EQ(r.dh(), 2);
    EXPECT_EQ(r.dl(), 3);
    EXPECT_EQ(r.al(), 6);  // a Saturday
    r = ax(0x2B00);
    r.set_cx(2001);
    r.set_dh(2);
    r.set_dl(30);
    // 30 February is refused through FFh in AL, not through the carry flag.
    EXPECT_EQ(call(r).al(), 0xFF);
    r = ax(0x2D00);
    r.set_ch(23);
    r.set_cl(59);
    r.set_dh(0);
    EXPECT_EQ(call(r).al(), 0);
    // Moves the virtual clock on from 23:59:00, so 2Ch must read 23:59:05; no midnight is crossed.
    m->clock().delay_ms(5000);
    r = call(ax(0x2C00));
    EXPECT_EQ(r.ch(), 23);
    EXPECT_EQ(r.cl(), 59);
    EXPECT_EQ(r.dh(), 5);
    r = ax(0x2D00);
    r.set_ch(24);
    EXPECT_EQ(call(r).al(), 0xFF);
}

TEST_F(Int21Test, FileDateIsSetAtClose) {
    put(c / "A.TXT", "a");
    boot();
    int h = open("A.TXT", 2);
    // Seconds are stored halved, so the 3 in the time word means 04:05:06.
    uint16_t date = (21 << 9) | (2 << 5) | 3, time = (4 << 11) | (5 << 5) | 3;
    auto r = ax(0x5701);
    r.set_bx(uint16_t(h));
    r.set_cx(time);
    r.set_dx(date);
    EXPECT_FALSE(call(r).carry());
    // Writing after the date was set must not replace it with the time of the write, neither on
    // the open handle nor after the close.
    write(h, "b");
    r = ax(0x5700);
    r.set_bx(uint16_t(h));
    r = call(r);
    EXPECT_EQ(r.dx(), date);
    EXPECT_EQ(r.cx(), time);
    close(h);
    h = open("A.TXT", 0);
    r = ax(0x5700);
    r.set_bx(uint16_t(h));
    r = call(r);
    EXPECT_EQ(r.dx(), date);
    EXPECT_EQ(r.cx(), time);
    r = ax(0x5700);
    r.set_bx(44);
    EXPECT_EQ(result(call(r)), -6);
}

TEST_F(Int21Test, OtherFunctionsAreNotServedHere) {
    boot();
    for (uint16_t a : {0x0000, 0x3000, 0x4C00, 0x4B00, 0x2500, 0x3500, 0x4800, 0x6200, 0x7100}) {
        // Calls the service directly to see its return value: false, with AX unchanged, means the
        // function was not handled.
        pc::cpu::Regs r = ax(a);
        EXPECT_FALSE(svc->serve(r, proc)) << std::hex << a;
        EXPECT_EQ(r.ax(), a);
    }
}

}  // namespace
}  // namespace int21test
