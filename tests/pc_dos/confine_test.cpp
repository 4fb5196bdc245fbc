// DOS paths onto host folders: confinement, case, 8.3 creation, devices.
#include <sys/stat.h>

#include "dos_fixture.h"

namespace {

// Acts on a mounted host folder through DOS paths, then looks at that folder from the host side to
// see what really happened. Each test lays out host entries first, boots a DOS over them, and
// checks both the call's result and the files left behind, so a wrong return value and a stray
// file show up separately. The paths cover escapes by dots and links, letter case, names that must
// be cut or refused, device names and full path building. EscapeCase pairs a path with its landing
// place for the first test.
struct EscapeCase {
    const char* path;   // written with mode "w" from C:\SUB
    const char* lands;  // where the file must appear, relative to C:'s folder; nullptr: refused
};

}  // namespace

// Whatever a path says, a created file lands inside C:'s folder, or nowhere.
TEST_F(DosTest, HostilePathsStayInsideTheDrive) {
    const EscapeCase cases[] = {
        {"C:\\..\\..\\A.TXT", "A.TXT"},  // ".." at the root stays at the root
        {"..\\..\\..\\B.TXT", "B.TXT"},
        {"C:/../../../C.TXT", "C.TXT"},
        {"\\..\\SUB\\..\\..\\D.TXT", "D.TXT"},
        {"/etc/passwd", nullptr},  // a host-absolute name is a path on C:, whose ETC is missing
        {"C:\\..\\..\\etc\\E.TXT", nullptr},
        {"..\\..\\tmp\\F.TXT", nullptr},
    };
    // put() creates parent folders, so this file is what makes SUB exist for the chdir below.
    put(c / "SUB" / "KEEP", "");
    boot();
    ASSERT_EQ(dos->chdir("C:\\SUB"), 0);
    // Lists the folder that holds C:'s folder. A file that climbed out by one level would show up
    // as an extra name here.
    std::string before_top = names(top);
    for (const auto& e : cases) {
        dos::FILE* f = dos->open(e.path, "w", nullptr);
        if (!e.lands) {
            EXPECT_EQ(f, nullptr) << e.path;
            continue;
        }
        // Fatal, because the stream is used right after; the refused rows have already left the
        // loop.
        ASSERT_NE(f, nullptr) << e.path;
        EXPECT_TRUE(f->write("x", 1));
        EXPECT_EQ(dos->close(f), 0);
        EXPECT_EQ(get(c / e.lands), "x") << e.path;
    }
    EXPECT_EQ(names(top), before_top);
    // The host usually has this file, so a true result would mean the path was looked up on the
    // host and not on C:.
    EXPECT_FALSE(dos->exists("/etc/passwd"));
}

TEST_F(DosTest, SymlinksOutOfTheDriveAreRefused) {
    put(top / "outside" / "SECRET.TXT", "secret");
    put(c / "SUB" / "INNER.TXT", "inner");
    fs::create_directory_symlink(top / "outside", c / "OUT");
    fs::create_symlink(top / "outside" / "SECRET.TXT", c / "SECRET.TXT");
    // Following this link while creating a file would make NEW.TXT in the outside folder, which
    // the names(top / "outside") check would reveal.
    fs::create_symlink(top / "outside" / "NEW.TXT", c / "DANGLE.TXT");  // points nowhere yet
    fs::create_directory_symlink(c / "SUB", c / "IN");                  // stays inside
    boot();

    // The lower-case spelling has to find the same link, so the refusal cannot depend on an exact
    // match of the name.
    for (const char* p : {"C:\\OUT\\SECRET.TXT", "C:\\SECRET.TXT", "c:\\secret.txt"}) {
        EXPECT_EQ(dos->open(p, "r", nullptr), nullptr) << p;
        // host_path must refuse as well: it yields a host name without opening anything, so a
        // check made in open alone would not cover it.
        EXPECT_FALSE(dos->host_path(p, true)) << p;
    }
    EXPECT_EQ(dos->open("C:\\OUT\\NEW.TXT", "w", nullptr), nullptr);
    EXPECT_EQ(dos->open("C:\\DANGLE.TXT", "w", nullptr), nullptr);
    // Both "w" and "a" create a missing file, so each needs its own check against the dangling
    // link.
    EXPECT_EQ(dos->open("C:\\DANGLE.TXT", "a", nullptr), nullptr);
    EXPECT_NE(dos->chdir("C:\\OUT"), 0);
    EXPECT_NE(dos->remove("C:\\SECRET.TXT"), 0);
    EXPECT_EQ(names(top / "outside"), "SECRET.TXT");
    EXPECT_EQ(get(top / "outside" / "SECRET.TXT"), "secret");

    // What counts is where a link leads, not that it is one: IN points at SUB inside the drive and
    // is followed.
    dos::FILE* f = dos->open("C:\\IN\\INNER.TXT", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), std::vector<std::string>{"inner"});
    dos->close(f);

    // Listings do not show what leads out either.
    dos::ffblk b{};
    std::string seen;
    // FA_DIREC is needed for IN and SUB to appear. OUT, SECRET.TXT and DANGLE.TXT must be missing
    // from the result.
    for (int r = dos->findfirst("C:\\*.*", &b, dos::FA_DIREC); r == 0; r = dos->findnext(&b)) {
        seen += std::string(b.name) + " ";
    }
    EXPECT_EQ(seen, "IN SUB ");
}

TEST_F(DosTest, ExistingNamesMatchInAnyCase) {
    put(c / "setup" / "vxinst.ini", "[FILES]\r\n");
    boot();
    // The last spelling enters SETUP, stays for ".", returns to the root for "..", and enters
    // SETUP again.
    for (const char* p : {"C:\\SETUP\\VXINST.INI", "c:\\setup\\vxinst.ini", "C:\\SeTuP\\VxInst.Ini",
                          "C:\\SETUP\\.\\..\\SETUP\\VXINST.INI"}) {
        auto h = dos->host_path(p, true);
        ASSERT_TRUE(h) << p;
        // Compared in canonical form, since the temporary folder may itself be reached through a
        // symlink.
        EXPECT_EQ(*h, fs::canonical(c / "setup" / "vxinst.ini")) << p;
    }
    ASSERT_EQ(dos->chdir("c:\\SETUP"), 0);
    // The directory is reported in upper case although the host folder is named "setup".
    EXPECT_EQ(dos->getcwd(), "C:\\SETUP");
    dos::FILE* f = dos->open("VXINST.INI", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), std::vector<std::string>{"[FILES]\n"});
    dos->close(f);
}

TEST_F(DosTest, NewNamesAreUpperCaseAndCutTo83) {
    boot();
    // The base is cut to 8 characters and the extension to 3: LongFileName.Text gives LONGFILE and
    // TEX. An empty extension loses its dot.
    const std::pair<const char*, const char*> cases[] = {
        {"c:\\new.txt", "NEW.TXT"},
        {"c:\\LongFileName.Text", "LONGFILE.TEX"},
        {"c:\\readme.", "README"},
    };
    for (const auto& [dos_name, host_name] : cases) {
        dos::FILE* f = dos->open(dos_name, "w", nullptr);
        ASSERT_NE(f, nullptr) << dos_name;
        EXPECT_EQ(dos->close(f), 0);
        EXPECT_TRUE(fs::exists(c / host_name)) << dos_name;
    }
    // The long name reaches the cut one, as on DOS.
    EXPECT_TRUE(dos->exists("C:\\LONGFILENAMES.TEXTS"));
    EXPECT_EQ(dos->mkdir("c:\\newdir"), 0);
    EXPECT_TRUE(fs::is_directory(c / "NEWDIR"));
    // Too long a name is cut, but these are refused outright: a second dot, a space, a wildcard,
    // an empty base and a plus sign. Both ways of creating an entry are tried, and the listing
    // below proves neither left anything.
    for (const char* bad : {"C:\\A.B.C", "C:\\MY FILE", "C:\\A*.TXT", "C:\\.HIDDEN", "C:\\A+B"}) {
        EXPECT_EQ(dos->open(bad, "w", nullptr), nullptr) << bad;
        EXPECT_NE(dos->mkdir(bad), 0) << bad;
    }
    EXPECT_EQ(names(c), "LONGFILE.TEX NEW.TXT NEWDIR README");
}

TEST_F(DosTest, HostNamesDosCannotSpellAreInvisible) {
    put(c / "longfilename.html", "x");
    put(c / "two.dots.txt", "x");
    boot();
    dos::ffblk b{};
    // Neither host file has a DOS name, so the search finds nothing at all and fails at once.
    EXPECT_NE(dos->findfirst("C:\\*.*", &b, 0), 0);
    EXPECT_FALSE(dos->exists("C:\\LONGFILENAME.HTML"));  // cut to LONGFILE.HTM
}

TEST_F(DosTest, NulAndConAreDevicesEverywhere) {
    put(c / "SUB" / "KEEP", "");
    boot();
    // A device is recognised by its base name alone: case, directory, extension and a trailing
    // colon make no difference.
    for (const char* p : {"NUL", "nul", "C:\\SUB\\NUL.TXT", "NUL:", "C:\\SUB\\..\\nul.$$$"}) {
        dos::FILE* f = dos->open(p, "w", nullptr);
        ASSERT_NE(f, nullptr) << p;
        EXPECT_TRUE(f->write("gone\n", 5));
        EXPECT_EQ(dos->close(f), 0);
        EXPECT_EQ(dos->device_of(p), pc::dospath::Device::nul) << p;
    }
    EXPECT_EQ(names(c), "SUB");
    EXPECT_EQ(names(c / "SUB"), "KEEP");

    dos::FILE* r = dos->open("NUL", "r", nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getc(), dos::END);
    EXPECT_TRUE(r->eof());
    dos->close(r);

    dos::FILE* con = dos->open("C:\\SUB\\CON.LOG", "w", nullptr);
    ASSERT_NE(con, nullptr);
    EXPECT_TRUE(con->write("hi\n", 3));
    dos->close(con);
    // CON output reaches the callback that boot() installs, which appends to console. The stream
    // is in text mode, so the 3 bytes written arrive as 4.
    EXPECT_EQ(console, "hi\r\n");

    // A device answers only in a directory that exists ("IF EXIST X\NUL").
    EXPECT_TRUE(dos->exists("C:\\SUB\\NUL"));
    EXPECT_FALSE(dos->exists("C:\\NOSUCH\\NUL"));
    EXPECT_EQ(dos->open("C:\\NOSUCH\\NUL", "w", nullptr), nullptr);
    EXPECT_NE(dos->remove("NUL"), 0);
}

TEST_F(DosTest, EveryDosDeviceNameIsADeviceNotAHostFile) {
    put(c / "SUB" / "KEEP", "");
    put(c / "prn", "host file");  // a host file under a device's name stays untouched
    boot();
    const char* paths[] = {
        "PRN",    "prn.txt", "PRN:", "C:\\SUB\\AUX.DAT", "aux:",  "COM1",   "com2.log",
        "C:COM3", "COM4:",   "LPT1", "lpt2.out",         "LPT3:", "CLOCK$", "C:\\SUB\\clock$.x"};
    for (const char* p : paths) {
        // Only "some device" is required here, as the table mixes several kinds.
        EXPECT_NE(dos->device_of(p), pc::dospath::Device::none) << p;
        EXPECT_TRUE(dos->exists(p)) << p;
        dos::FILE* w = dos->open(p, "w", nullptr);
        ASSERT_NE(w, nullptr) << p;
        EXPECT_TRUE(w->write("gone\n", 5)) << p;
        EXPECT_EQ(dos->close(w), 0) << p;
        // Reopening after the write shows that the five bytes were dropped and not kept for a
        // later reader.
        dos::FILE* r = dos->open(p, "rb", nullptr);
        ASSERT_NE(r, nullptr) << p;
        EXPECT_EQ(r->getc(), dos::END) << p;  // reads as the end of the file
        EXPECT_TRUE(r->eof()) << p;
        dos->close(r);
        EXPECT_NE(dos->remove(p), 0) << p;
        EXPECT_NE(dos->mkdir(p), 0) << p;
    }
    EXPECT_EQ(names(c), "SUB prn");
    EXPECT_EQ(names(c / "SUB"), "KEEP");
    EXPECT_EQ(get(c / "prn"), "host file");
    // Not listed either: DOS could never open it under that name.
    dos::ffblk b{};
    EXPECT_NE(dos->findfirst("C:\\PRN", &b, 0), 0);
    // Even with every attribute bit set, SUB is the one entry; the host file "prn" must not follow
    // it.
    ASSERT_EQ(dos->findfirst("C:\\*.*", &b, 0xFF), 0);
    EXPECT_STREQ(b.name, "SUB");
    EXPECT_NE(dos->findnext(&b), 0);
    // Names that merely look alike are files.
    for (const char* p : {"COM5", "LPT4", "COM", "PRNT.TXT", "CLOCK"}) {
        EXPECT_EQ(dos->device_of(p), pc::dospath::Device::none) << p;
    }
}

TEST_F(DosTest, FullDosPathAppliesDriveDirectoryAndDots) {
    put(c / "VX" / "SUB" / "KEEP", "");
    boot("D = " + (top / "d").string() + "\n");
    ASSERT_EQ(dos->chdir("C:\\VX\\SUB"), 0);
    // The file need not exist: the path is worked out from the text and the current directories.
    EXPECT_EQ(dos->full_dos_path("file.txt"), "C:\\VX\\SUB\\FILE.TXT");
    EXPECT_EQ(dos->full_dos_path("..\\a.b"), "C:\\VX\\A.B");
    EXPECT_EQ(dos->full_dos_path("\\..\\.."), "C:\\");
    // D: is still at its root, so "d:x" becomes D:\X; the current directory of C: plays no part.
    EXPECT_EQ(dos->full_dos_path("d:x"), "D:\\X");
    EXPECT_EQ(dos->full_dos_path("Q:\\X"), "");  // no such drive
    // A colon anywhere but after the drive letter makes the path invalid, reported as an empty
    // string.
    EXPECT_EQ(dos->full_dos_path("C:\\A:B"), "");
}

// A pipe in a drive folder must not hang a program that opens it.
TEST_F(DosTest, HostEntriesThatAreNoFilesAreRefused) {
    // Opening a pipe for reading normally blocks until a writer comes, so the entry's type has to
    // be known before such an open. A mistake here would show as a test that hangs.
    ASSERT_EQ(mkfifo((c / "PIPE.TXT").c_str(), 0644), 0);
    boot();
    for (const char* mode : {"r", "a", "w", "r+"}) {
        EXPECT_EQ(dos->open("C:\\PIPE.TXT", mode, nullptr), nullptr) << mode;
    }
    dos::ffblk b{};
    EXPECT_NE(dos->findfirst("C:\\*.*", &b, 0xFF), 0);
}
