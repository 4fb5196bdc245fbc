// Handles: create, open with its access modes, read, write, seek, truncate,
// delete, attributes, duplication, IOCTL, and the errors DOS gives.
#include <sys/stat.h>

#include "int21_fixture.h"
#include "pc/dos/dos.h"

namespace int21test {
namespace {

// Seek's second argument is the DOS origin: 0 for the start, 1 for the current position, 2 for the
// end. The file has 11 bytes, so -5 from the end lands on 6, where "world" begins, and -1 from
// there gives 5.
TEST_F(Int21Test, CreateWriteSeekReadRoundTrip) {
    boot();
    int h = create("c:\\new.txt");
    ASSERT_GE(h, 5);  // 0-4 are the standard handles
    EXPECT_EQ(write(h, "hello world"), 11);
    EXPECT_EQ(seek(h, 0, 6), 6);
    EXPECT_EQ(read(h, 100), "world");
    EXPECT_EQ(seek(h, 2, -5), 6);
    EXPECT_EQ(seek(h, 1, -1), 5);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(get(c / "NEW.TXT"), "hello world");  // new names are upper case

    // Mode 2 opens the existing file in place for reading and writing, so the cuts below act on
    // the stored 11 bytes.
    h = open("NEW.TXT", 2);
    ASSERT_GE(h, 5);
    EXPECT_EQ(seek(h, 0, 5), 5);
    EXPECT_EQ(write(h, ""), 0);  // a write of 0 bytes cuts the file there
    // The end is now at 5 instead of 11, which proves the cut. Seeking to 8 is allowed past the
    // end but changes no size until the empty write follows.
    EXPECT_EQ(seek(h, 2, 0), 5);
    EXPECT_EQ(seek(h, 0, 8), 8);
    EXPECT_EQ(write(h, ""), 0);  // ... or extends it
    EXPECT_EQ(close(h), 0);
    // The length of 8 is given because a std::string built from the literal alone would stop at
    // the first zero byte. The three bytes from 5 to 8 must read as zeros.
    EXPECT_EQ(get(c / "NEW.TXT"), std::string("hello\0\0\0", 8));
}

TEST_F(Int21Test, BinaryBytesPassUntranslated) {
    boot();
    int h = create("BIN.DAT");
    // CR LF, a lone LF, 1Ah and a zero byte are what a text mode would change or stop at. The
    // explicit 9 keeps the zero byte and the "d" behind it.
    std::string data("a\r\nb\x1a\nc\0d", 9);
    EXPECT_EQ(write(h, data), 9);
    close(h);
    EXPECT_EQ(get(c / "BIN.DAT"), data);
    h = open("bin.dat", 0);
    EXPECT_EQ(read(h, 100), data);
    EXPECT_EQ(read(h, 100), "");  // end of file: 0 bytes, no error
    close(h);
}

// One open that must fail. The name becomes the test's suffix, so it must be unique and hold only
// letters, digits or underscores.
struct OpenCase {
    const char* name;
    const char* path;
    uint8_t mode;
    int want;  // minus the DOS error code
};

class OpenErrors : public Int21Test, public ::testing::WithParamInterface<OpenCase> {};

// Each case gets the same set of files and differs only in path and mode. SECRET.TXT lies beside
// the folder that serves as C:, so reaching it would mean a path had left the drive.
TEST_P(OpenErrors, GiveTheDosCode) {
    put(top / "SECRET.TXT", "outside");
    put(c / "IN.TXT", "inside");
    put(c / "RO.TXT", "read only");
    // The mode is changed after put(), which needs write permission to fill the file.
    chmod((c / "RO.TXT").c_str(), 0444);
    fs::create_directories(c / "DIR");
    fs::create_symlink(top / "SECRET.TXT", c / "LINK.TXT");
    boot();
    EXPECT_EQ(open(GetParam().path, GetParam().mode), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Int21, OpenErrors,
                         ::testing::Values(OpenCase{"Missing", "NOPE.TXT", 0, -2},
                                           OpenCase{"MissingDirectory", "NODIR\\IN.TXT", 0, -3},
                                           OpenCase{"UpOutOfTheDrive", "..\\SECRET.TXT", 0, -2},
                                           OpenCase{"UpTwiceFromTheRoot", "C:\\..\\..\\SECRET.TXT",
                                                    0, -2},
                                           OpenCase{"LinkOutOfTheDrive", "LINK.TXT", 0, -5},
                                           OpenCase{"UnknownDrive", "Q:\\IN.TXT", 0, -15},
                                           OpenCase{"BadAccessMode", "IN.TXT", 3, -0x0C},
                                           OpenCase{"ReadOnlyForWriting", "RO.TXT", 1, -5},
                                           OpenCase{"ReadOnlyForBoth", "RO.TXT", 2, -5},
                                           OpenCase{"Directory", "DIR", 0, -5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Int21Test, CreateErrors) {
    put(c / "RO.TXT", "read only");
    chmod((c / "RO.TXT").c_str(), 0444);
    fs::create_directories(c / "DIR");
    boot();
    EXPECT_EQ(create("RO.TXT"), -5);
    // A refused create must not have emptied the file.
    EXPECT_EQ(get(c / "RO.TXT"), "read only");
    EXPECT_EQ(create("DIR"), -5);
    EXPECT_EQ(create("NODIR\\NEW.TXT"), -3);
    EXPECT_EQ(create("BAD*.TXT"), -3);
    EXPECT_EQ(create("NEW.TXT", 0x10), -5);  // no directories through 3Ch
    // 5 is the first handle after the standard ones, so this also shows that the failed creates
    // above used up no table entry.
    EXPECT_EQ(create("..\\..\\ESCAPE.TXT"), 5);
    close(5);
    EXPECT_TRUE(fs::exists(c / "ESCAPE.TXT"));  // ".." at the root stays there
    EXPECT_FALSE(fs::exists(top / "ESCAPE.TXT"));
    // A directory iterator equal to the default one is at its end: DIR is still empty.
    EXPECT_EQ(fs::directory_iterator(c / "DIR") == fs::directory_iterator(), true);
}

// Two handles on one file keep their own mode and their own position. The reader stops at 3, the
// writer replaces bytes 0 to 2, and the reader goes on at 3 with "ide".
TEST_F(Int21Test, AccessModesAreKeptPerHandle) {
    put(c / "IN.TXT", "inside");
    boot();
    int r = open("IN.TXT", 0), w = open("IN.TXT", 1);
    EXPECT_EQ(write(r, "x"), -5);
    EXPECT_EQ(read(w, 4), "error 5");
    EXPECT_EQ(read(r, 3), "ins");
    EXPECT_EQ(write(w, "OUT"), 3);
    close(w);
    EXPECT_EQ(get(c / "IN.TXT"), "OUTide");
    EXPECT_EQ(read(r, 10), "ide");  // the file changed under the reading handle
    EXPECT_EQ(close(r), 0);
    // A closed handle is invalid like one that was never opened: both give error 6.
    EXPECT_EQ(close(r), -6);
    EXPECT_EQ(close(99), -6);
    EXPECT_EQ(read(r, 1), "error 6");
}

TEST_F(Int21Test, TooManyOpenFilesWhenTheJftIsFull) {
    put(c / "IN.TXT", "x");
    boot();
    // The table has 20 entries and 0-4 are taken, so exactly 15 opens succeed, as handles 5 to 19.
    for (int h = 5; h < 20; ++h) ASSERT_EQ(open("IN.TXT", 0), h);
    EXPECT_EQ(open("IN.TXT", 0), -4);
    EXPECT_EQ(create("NEW.TXT"), -4);
    // The create that found no free handle must not leave a file behind.
    EXPECT_FALSE(fs::exists(c / "NEW.TXT"));
    close(7);
    EXPECT_EQ(open("IN.TXT", 0), 7);  // the lowest free handle
}

TEST_F(Int21Test, CreateReplacesTheOldFileOnlyAtClose) {
    put(c / "OLD.TXT", "old contents");
    boot();
    int h = create("OLD.TXT");
    EXPECT_EQ(write(h, "new"), 3);
    // Until the close the host still sees the old file, although the write has already reported 3
    // bytes.
    EXPECT_EQ(get(c / "OLD.TXT"), "old contents");
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(get(c / "OLD.TXT"), "new");
}

TEST_F(Int21Test, FullDriveWritesShortAndKeepsTheOldFile) {
    put(c / "OLD.TXT", "old contents");
    // C: reports 100 free bytes. Creating over the 12-byte file leaves room for 100 + 12 = 112 of
    // the 150 bytes asked for.
    boot("[free]\nC = 100\n");
    int h = create("OLD.TXT");
    // The old 12 bytes count as free while the new file is written.
    EXPECT_EQ(write(h, std::string(150, 'x')), 112);
    // A full drive is no error for a write: carry stays clear and the count is 0. The failure
    // shows up at the close.
    EXPECT_EQ(write(h, "more"), 0);
    auto r = ax(0x3E00);
    r.set_bx(uint16_t(h));
    r = call(r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(get(c / "OLD.TXT"), "old contents");
    // 59h returns the code of the last failure in AX with carry clear, so result() gives it as a
    // positive number; 39 is DOS's code for a full disk.
    EXPECT_EQ(result(call(ax(0x5900))), 39);
    EXPECT_EQ(fs::directory_iterator(c)->path().filename(), "OLD.TXT");  // no leftovers

    // A file opened in place gets what fits, as on DOS.
    h = open("OLD.TXT", 1);
    // Here the 12 old bytes stay in the file and are not counted as free: 100 more fit after them,
    // which again ends at 112.
    EXPECT_EQ(seek(h, 2, 0), 12);
    EXPECT_EQ(write(h, std::string(150, 'y')), 100);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(get(c / "OLD.TXT").size(), 112u);
}

// A cut right after a write: the bytes written before it are in the file up
// to the cut and nothing past it, and the drive's free space follows.
TEST_F(Int21Test, CutAfterAWriteKeepsTheFileAndTheFreeSpaceRight) {
    put(c / "LOG.TXT", "");
    boot("[free]\nC = 100\n");
    int h = open("LOG.TXT", 2);
    ASSERT_GE(h, 5);
    EXPECT_EQ(write(h, std::string(60, 'x')), 60);
    EXPECT_EQ(seek(h, 0, 20), 20);
    EXPECT_EQ(write(h, ""), 0);  // cut at 20: 40 bytes are free again
    EXPECT_EQ(seek(h, 2, 0), 20);
    // The 80 bytes fit only if the cut gave its space back: 100 - 60 + 40 = 80. Without that the
    // write would stop at 40.
    EXPECT_EQ(write(h, std::string(80, 'y')), 80);
    EXPECT_EQ(write(h, "z"), 0);  // the drive is full now
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(get(c / "LOG.TXT"), std::string(20, 'x') + std::string(80, 'y'));
}

// A write far past the end (2 GB) on a drive with no room for the gap fails
// with 27h and changes nothing: the file keeps what was written before, a new
// one as well as one written in place, and the close succeeds.
TEST_F(Int21Test, WriteFarPastTheEndOfAFullDriveFailsAndKeepsTheFile) {
    put(c / "LOG.TXT", "abc");
    boot("[free]\nC = 100\n");
    int h = create("NEW.TXT");
    ASSERT_GE(h, 5);
    EXPECT_EQ(write(h, std::string(60, 'n')), 60);
    int log = open("LOG.TXT", 2);
    ASSERT_GE(log, 5);
    EXPECT_EQ(seek(log, 2, 0), 3);
    EXPECT_EQ(write(log, std::string(40, 'l')), 40);  // the drive is full now
    for (int file : {h, log}) {
        const long end = seek(file, 1, 0);
        EXPECT_EQ(seek(file, 1, 0x40000000), end + 0x40000000);
        EXPECT_EQ(seek(file, 1, 0x40000000), end + 0x80000000L);
        EXPECT_EQ(write(file, "z"), -0x27);
        EXPECT_EQ(result(call(ax(0x5900))), 0x27);
    }
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(close(log), 0);
    EXPECT_EQ(get(c / "NEW.TXT"), std::string(60, 'n'));
    EXPECT_EQ(get(c / "LOG.TXT"), "abc" + std::string(40, 'l'));
}

// 5Bh makes a name only where there is none: an existing file or a device
// name gives 50h and stays as it was.
TEST_F(Int21Test, CreateNewRefusesWhatExists) {
    put(c / "OLD.TXT", "old contents");
    boot();
    EXPECT_EQ(result(call(with_path(0x5B00, "OLD.TXT"))), -0x50);
    EXPECT_EQ(result(call(with_path(0x5B00, "NUL"))), -0x50);
    EXPECT_EQ(get(c / "OLD.TXT"), "old contents");
    const int h = result(call(with_path(0x5B00, "NEW.TXT")));
    ASSERT_GE(h, 5);
    EXPECT_EQ(write(h, "new"), 3);
    // Not yet on the drive, but being made: a second one is refused too.
    EXPECT_EQ(result(call(with_path(0x5B00, "NEW.TXT"))), -0x50);
    EXPECT_EQ(close(h), 0);
    // A file that another program puts there meanwhile is never replaced:
    // the close fails with 50h and the other file stays.
    const int late = result(call(with_path(0x5B00, "LATE.TXT")));
    ASSERT_GE(late, 5);
    EXPECT_EQ(write(late, "mine"), 4);
    put(c / "LATE.TXT", "theirs");
    EXPECT_EQ(close(late), -0x50);
    EXPECT_EQ(get(c / "LATE.TXT"), "theirs");
    EXPECT_EQ(get(c / "NEW.TXT"), "new");
    EXPECT_EQ(result(call(with_path(0x5B00, "new.txt"))), -0x50);
}

TEST_F(Int21Test, DeleteAndAttributes) {
    put(c / "A.TXT", "a");
    fs::create_directories(c / "SUB");
    boot();
    // 4300h returns the attributes in CX, which result() does not look at, so errors and values
    // are merged here in the same way: negative means a DOS error.
    auto get_attr = [&](const std::string& p) {
        auto r = call(with_path(0x4300, p));
        return r.carry() ? -int(r.ax()) : int(r.cx());
    };
    // 20h is the archive bit, 10h a directory and 01h read-only, so the 21h set below is archive
    // plus read-only.
    EXPECT_EQ(get_attr("A.TXT"), 0x20);
    EXPECT_EQ(get_attr("SUB"), 0x10);
    EXPECT_EQ(get_attr("NONE.TXT"), -2);
    EXPECT_FALSE(call(with_path(0x4301, "A.TXT", 0x21)).carry());
    EXPECT_EQ(get_attr("A.TXT"), 0x21);
    EXPECT_EQ(open("A.TXT", 2), -5);
    EXPECT_EQ(status(call(with_path(0x4100, "A.TXT"))), -5);  // read-only stays
    // The directory bit cannot be set on a file.
    EXPECT_EQ(result(call(with_path(0x4301, "A.TXT", 0x10))), -5);
    // Clearing the read-only bit has to come first, or the delete below would fail with 5 again.
    EXPECT_FALSE(call(with_path(0x4301, "A.TXT", 0x20)).carry());
    EXPECT_FALSE(call(with_path(0x4100, "a.txt")).carry());
    EXPECT_FALSE(fs::exists(c / "A.TXT"));
    EXPECT_EQ(status(call(with_path(0x4100, "A.TXT"))), -2);
    EXPECT_EQ(status(call(with_path(0x4100, "NO\\A.TXT"))), -3);
    // The last failure was the missing directory, so 59h reports 3 and not the 2 before it.
    EXPECT_EQ(result(call(ax(0x5900))), 3);
}

TEST_F(Int21Test, CreateWithTheReadOnlyAttributeWritesFirst) {
    boot();
    // The read-only attribute does not bind the handle that creates the file. It counts from the
    // next open, which is refused for writing.
    int h = create("RO.TXT", 0x01);
    EXPECT_EQ(write(h, "data"), 4);
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(get(c / "RO.TXT"), "data");
    EXPECT_EQ(open("RO.TXT", 1), -5);
}

TEST_F(Int21Test, DuplicatedHandlesShareOnePosition) {
    put(c / "IN.TXT", "abcdef");
    boot();
    int h = open("IN.TXT", 0);
    auto r = ax(0x4500);
    r.set_bx(uint16_t(h));
    int d = result(call(r));
    // The copy takes the lowest free handle, here the one right after h.
    ASSERT_EQ(d, h + 1);
    EXPECT_EQ(read(h, 2), "ab");
    EXPECT_EQ(read(d, 2), "cd");
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(read(d, 2), "ef");  // the stream stays while a handle names it
    // 46h makes the handle in CX name the stream of BX. The source is still open here, so error 6
    // comes from the target: 30 lies outside the 20-entry table.
    r = ax(0x4600);
    r.set_bx(uint16_t(d));
    r.set_cx(30);
    EXPECT_EQ(result(call(r)), -6);
    close(d);
    r = ax(0x4500);
    r.set_bx(uint16_t(d));
    EXPECT_EQ(result(call(r)), -6);
}

TEST_F(Int21Test, RedirectedStandardOutputGoesToTheFile) {
    boot();
    int h = create("OUT.TXT");
    // Handle 1 is pointed at the file, so all three ways of printing below, 09h, 02h and 40h, must
    // end up there in order.
    auto r = ax(0x4600);
    r.set_bx(uint16_t(h));
    r.set_cx(1);
    EXPECT_FALSE(call(r).carry());
    // The "$" ends the text for 09h and is not printed.
    put_string(kData, 0, "via 09h$");
    call(ax(0x0900));
    r = ax(0x0200);
    r.set_dl('!');
    call(r);
    EXPECT_EQ(write(1, " and 40h"), 8);
    close(h);
    EXPECT_EQ(get(c / "OUT.TXT"), "");  // handle 1 still holds it open
    close(1);
    EXPECT_EQ(get(c / "OUT.TXT"), "via 09h! and 40h");
    EXPECT_EQ(keys.out, "");
    // Handle 2 is still the console.
    EXPECT_EQ(write(2, "err"), 3);
    EXPECT_EQ(keys.out, "err");
}

TEST_F(Int21Test, GivenStandardOutputIsHandleOne) {
    boot();
    // The sink's callback holds a reference to this string, so it must outlive the sink.
    std::string seen;
    dos::FILE* sink = m->dos().open_sink(
        [&](const char* d, size_t n) {
            seen.append(d, n);
            return true;
        },
        nullptr);
    // A second handle table is set up at another PSP. Calls find their table through proc.psp, so
    // it has to be switched before the write.
    svc->init_handles(0x1800, sink);
    proc.psp = 0x1800;
    EXPECT_EQ(write(1, "to sink"), 7);
    EXPECT_EQ(seen, "to sink");
    EXPECT_EQ(svc->stream_of(0x1800, 1), sink);
    svc->close_handles(0x1800);
    EXPECT_TRUE(m->dos().is_open(sink));  // borrowed: its owner closes it
    m->dos().close(sink);
}

struct InfoCase {
    const char* name;
    const char* open_path;  // nullptr: the standard handle `handle`
    // Read only when open_path is null; the cases that open a path leave it at 0.
    int handle;
    uint16_t info;
};

class DeviceInfo : public Int21Test, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(DeviceInfo, Ioctl00) {
    put(c / "IN.TXT", "x");
    boot();
    int h = GetParam().open_path ? open(GetParam().open_path, 2) : GetParam().handle;
    ASSERT_GE(h, 0);
    auto r = ax(0x4400);
    r.set_bx(uint16_t(h));
    r = call(r);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.dx(), GetParam().info);
}

// Bit 7 marks a device. For a file the low bits hold the drive, 2 for C:, and bit 6 says it has
// not been written: 40h + 2 = 0042h. CON.TXT in a directory is still the console, whatever its
// path and extension.
INSTANTIATE_TEST_SUITE_P(Int21, DeviceInfo,
                         ::testing::Values(InfoCase{"StdIn", nullptr, 0, 0x80D3},
                                           InfoCase{"StdOut", nullptr, 1, 0x80D3},
                                           InfoCase{"Nul", "NUL", 0, 0x80C4},
                                           InfoCase{"ConInADirectory", "C:\\CON.TXT", 0, 0x80D3},
                                           InfoCase{"FileOnC", "IN.TXT", 0, 0x0042}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Int21Test, IoctlStatusAndErrors) {
    put(c / "IN.TXT", "x");
    boot();
    int h = open("IN.TXT", 2);
    // This hides the fixture's status(): it returns AL of 4406h, FFh for ready and 00h for not
    // ready. A file is ready while its position is before the end.
    auto status = [&](int handle) {
        auto r = ax(0x4406);
        r.set_bx(uint16_t(handle));
        return call(r).al();
    };
    EXPECT_EQ(status(h), 0xFF);
    read(h, 1);
    EXPECT_EQ(status(h), 0x00);  // at the end
    // Writing clears bit 6 of the device information, so 0042h turns into 0002h.
    write(h, "y");
    auto r = ax(0x4400);
    r.set_bx(uint16_t(h));
    EXPECT_EQ(call(r).dx(), 0x0002);  // written
    EXPECT_EQ(status(0), 0x00);       // no key typed
    keys.type("k");
    EXPECT_EQ(status(0), 0xFF);
    r = ax(0x4400);
    r.set_bx(42);
    EXPECT_EQ(result(call(r)), -6);
    EXPECT_EQ(result(call(ax(0x4402))), -1);
}

TEST_F(Int21Test, DevicesOpenAsDevices) {
    boot();
    int h = open("NUL", 2);
    EXPECT_EQ(write(h, "gone"), 4);
    EXPECT_EQ(read(h, 4), "");
    // A device has no position: the seek succeeds and reports 0 whatever the offset.
    EXPECT_EQ(seek(h, 2, 100), 0);
    close(h);
    // SUB does not exist. The last name alone makes this the console, and the empty folder at the
    // end shows that no file was made.
    h = create("C:\\SUB\\..\\CON");
    EXPECT_EQ(write(h, "shown"), 5);
    EXPECT_EQ(keys.out, "shown");
    EXPECT_TRUE(fs::is_empty(c));
}

}  // namespace
}  // namespace int21test
