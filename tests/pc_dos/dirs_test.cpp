// Directories, current drive and directory, delete, rename, disk sets and the
// machine file's drive entries.
#include <sys/wait.h>
#include <unistd.h>

#include "dos_fixture.h"

// Drives count from 0 here, so 2 is C:, 3 is D: and 16 is Q:. The empty KEEP files are there only
// so that their directories exist. getcwd gives the drive and a leading backslash, as in
// "C:\VX\SUB", while current_dir gives the bare "VX\SUB" and an empty string for the root.
TEST_F(DosTest, CurrentDirectoryIsKeptPerDrive) {
    put(c / "VX" / "SUB" / "KEEP", "");
    put(top / "d" / "DATA" / "KEEP", "");
    boot("D = " + (top / "d").string() + "\n");
    EXPECT_EQ(dos->current_drive(), 2);
    EXPECT_EQ(dos->getcwd(), "C:\\");
    ASSERT_EQ(dos->chdir("VX\\SUB"), 0);
    ASSERT_EQ(dos->chdir("D:\\DATA"), 0);  // another drive: its directory, not the current drive
    EXPECT_EQ(dos->current_drive(), 2);
    EXPECT_EQ(dos->getcwd(), "C:\\VX\\SUB");
    EXPECT_EQ(*dos->current_dir(3), "DATA");
    dos->set_current_drive(3);
    EXPECT_EQ(dos->getcwd(), "D:\\DATA");
    dos->set_current_drive(17);  // no such drive: ignored
    EXPECT_EQ(dos->current_drive(), 3);
    // D: is the current drive at this point, so ".." must start from C:'s own remembered VX\SUB,
    // which leaves VX.
    ASSERT_EQ(dos->chdir("C:.."), 0);
    EXPECT_EQ(*dos->current_dir(2), "VX");
    // Going up past the root is no error: the path stops at the root and the call still succeeds.
    ASSERT_EQ(dos->chdir("C:\\..\\.."), 0);
    EXPECT_EQ(*dos->current_dir(2), "");

    // In turn a missing directory, a file, a drive that is not mapped and an empty name.
    for (const char* bad : {"C:\\NOSUCH", "C:\\VX\\SUB\\KEEP", "Q:\\", ""}) {
        EXPECT_NE(dos->chdir(bad), 0) << bad;
    }
    // An unmapped drive gives an empty optional, unlike the root of a mapped one, which gives an
    // empty string. The calls above may dereference the result only because their drives exist.
    EXPECT_FALSE(dos->current_dir(16));
}

TEST_F(DosTest, MakeAndRemoveDirectories) {
    put(c / "VX" / "FULL" / "USER.DOC", "");
    boot();
    EXPECT_EQ(dos->mkdir("C:\\VX\\NEW"), 0);
    EXPECT_NE(dos->mkdir("C:\\VX\\NEW"), 0);        // exists
    EXPECT_NE(dos->mkdir("C:\\NOPARENT\\NEW"), 0);  // a level at a time
    EXPECT_NE(dos->mkdir("C:\\VX\\FULL\\USER.DOC"), 0);
    EXPECT_NE(dos->rmdir("C:\\VX\\FULL"), 0);  // not empty
    EXPECT_NE(dos->rmdir("C:\\"), 0);          // never the root
    EXPECT_NE(dos->rmdir("C:\\VX\\FULL\\USER.DOC"), 0);
    EXPECT_NE(dos->rmdir("C:\\GONE"), 0);
    // The refusal below depends on this step: NEW is empty, so nothing but being the current
    // directory keeps it from being removed.
    ASSERT_EQ(dos->chdir("C:\\VX\\NEW"), 0);
    EXPECT_NE(dos->rmdir("C:\\VX\\NEW"), 0);  // the current directory
    EXPECT_EQ(dos->last_error(), pc::DosError::current_directory);
    // Leaving the directory lifts that refusal, and the rmdir after it also shows that names match
    // whatever their case.
    ASSERT_EQ(dos->chdir("\\"), 0);
    EXPECT_EQ(dos->rmdir("c:\\vx\\new"), 0);
    EXPECT_FALSE(fs::exists(c / "VX" / "NEW"));
    EXPECT_TRUE(fs::exists(c / "VX" / "FULL" / "USER.DOC"));

    // DOS keeps at most 64 characters of directory; deeper levels are not made.
    std::string path = "C:";
    int made = 0;
    // Each level adds a backslash and eight letters. The eighth would bring the directory to 72
    // characters, so its mkdir fails and ends the loop. The path grows only after a success, so
    // afterwards it names the deepest directory that was made.
    while (dos->mkdir(path + "\\ABCDEFGH") == 0) {
        path += "\\ABCDEFGH";
        ++made;
    }
    EXPECT_EQ(made, 7);  // 7 x 9 = 63 characters
    EXPECT_EQ(dos->chdir(path), 0);
    // The buffer is used for its size alone: 64 characters and the terminating zero.
    char dir[65];
    EXPECT_LE(dos->current_dir(2)->size(), sizeof dir - 1);
}

TEST_F(DosTest, RemoveAndRename) {
    put(c / "VX" / "A.TXT", "a");
    put(c / "VX" / "B.TXT", "b");
    put(c / "VX" / "SUB" / "KEEP", "");
    put(top / "d" / "KEEP", "");
    boot("D = " + (top / "d").string() + "\n");
    // The new name is given in lower case but lands in the host folder in upper case, which the
    // next check reads.
    EXPECT_EQ(dos->rename("C:\\VX\\A.TXT", "C:\\VX\\renamed.txt"), 0);
    EXPECT_EQ(get(c / "VX" / "RENAMED.TXT"), "a");
    EXPECT_EQ(dos->rename("C:\\VX\\RENAMED.TXT", "C:\\VX\\SUB\\MOVED.TXT"), 0);  // files may move
    EXPECT_EQ(get(c / "VX" / "SUB" / "MOVED.TXT"), "a");

    // Each row is a source, a target and the error expected. In the first the target is the source
    // itself in another case, and it still counts as an existing file. B.TXT serves several rows,
    // so a rename that wrongly went through would upset the rows after it.
    const std::tuple<const char*, const char*, pc::DosError> refused[] = {
        {"C:\\VX\\B.TXT", "C:\\VX\\b.txt", pc::DosError::file_exists},
        {"C:\\VX\\B.TXT", "D:\\B.TXT", pc::DosError::not_same_device},
        {"C:\\VX\\NONE.TXT", "C:\\VX\\X.TXT", pc::DosError::file_not_found},
        {"C:\\VX\\B.TXT", "C:\\NODIR\\B.TXT", pc::DosError::path_not_found},
        {"C:\\VX\\SUB", "C:\\SUB", pc::DosError::access_denied},  // directories stay put
        {"C:\\VX\\B.TXT", "C:\\VX\\NUL", pc::DosError::access_denied},
    };
    for (const auto& [from, to, err] : refused) {
        EXPECT_NE(dos->rename(from, to), 0) << from << " -> " << to;
        EXPECT_EQ(dos->last_error(), err) << from << " -> " << to;
    }
    EXPECT_EQ(get(c / "VX" / "B.TXT"), "b");
    // A directory may change its name within the same parent; the refused row above moved it to
    // another one.
    EXPECT_EQ(dos->rename("C:\\VX\\SUB", "C:\\VX\\SUB2"), 0);
    ASSERT_EQ(dos->chdir("C:\\VX\\SUB2"), 0);
    EXPECT_NE(dos->rename("C:\\VX", "C:\\VY"), 0);  // on the way to the current directory

    EXPECT_EQ(dos->remove("C:\\VX\\B.TXT"), 0);
    EXPECT_FALSE(fs::exists(c / "VX" / "B.TXT"));
    EXPECT_NE(dos->remove("C:\\VX\\B.TXT"), 0);
    EXPECT_EQ(dos->last_error(), pc::DosError::file_not_found);
    // The refusal must leave the directory on the host, as the next line checks.
    EXPECT_NE(dos->remove("C:\\VX\\SUB2"), 0);  // a directory is not a file
    EXPECT_TRUE(fs::exists(c / "VX" / "SUB2"));
}

// A name without drive or directory is looked up again where DOS stands now,
// however often the same text was asked before.
TEST_F(DosTest, RelativeNamesFollowTheCurrentDriveAndDirectory) {
    put(c / "VX" / "SUB" / "HERE.TXT", "c");
    put(c / "VX" / "THERE.TXT", "c");
    put(top / "d" / "HERE.TXT", "d");
    boot("D = " + (top / "d").string() + "\n");
    // Gives the host path a DOS name leads to, or "(none)" both when the lookup fails and when it
    // succeeds for a file that is not there.
    auto host_of = [&](const char* name) {
        auto r = dos->lookup(name, false);
        return r && r->exists ? r->host : std::string("(none)");
    };
    ASSERT_EQ(dos->chdir("VX\\SUB"), 0);
    // The second round asks the same names with nothing changed in between, so a repeated question
    // must get the same answer before the directory moves.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(host_of("HERE.TXT"), (c / "VX" / "SUB" / "HERE.TXT").string());
        EXPECT_EQ(host_of("THERE.TXT"), "(none)");
    }
    // One level up both answers swap: HERE.TXT is out of reach and THERE.TXT is found, though the
    // texts asked are the same as before.
    ASSERT_EQ(dos->chdir(".."), 0);
    EXPECT_EQ(host_of("HERE.TXT"), "(none)");
    EXPECT_EQ(host_of("THERE.TXT"), (c / "VX" / "THERE.TXT").string());
    // Only the drive changes here, with no chdir. D: stands at its root, and on the return to C:
    // below its directory is still VX.
    dos->set_current_drive(3);
    EXPECT_EQ(host_of("HERE.TXT"), (top / "d" / "HERE.TXT").string());
    EXPECT_EQ(host_of("THERE.TXT"), "(none)");
    dos->set_current_drive(2);
    EXPECT_EQ(host_of("THERE.TXT"), (c / "VX" / "THERE.TXT").string());
}

// The folders of a set are separated by semicolons, with blanks around them allowed. Disks count
// from 1 in the order listed, 0 means no disk, and a drive with a single folder counts as one
// disk. The .IDN files tell which disk is in, and VXINST.INI holds its disk's number.
TEST_F(DosTest, DiskSetsChangeWhatTheDriveShows) {
    put(top / "disk1" / "DISK1.IDN", "");
    put(top / "disk1" / "SETUP" / "VXINST.INI", "1");
    put(top / "disk2" / "DISK2.IDN", "");
    put(top / "disk2" / "SETUP" / "VXINST.INI", "2");
    put(top / "disk3" / "DISK3.IDN", "");
    boot("A = " + (top / "disk1").string() + ";" + (top / "disk2").string() + " ; " +
         (top / "disk3").string() + "\n");
    EXPECT_EQ(dos->disk_count(0), 3);
    EXPECT_EQ(dos->inserted_disk(0), 1);
    EXPECT_EQ(dos->disk_count(2), 1);
    ASSERT_EQ(dos->chdir("A:\\SETUP"), 0);
    EXPECT_TRUE(dos->exists("A:\\DISK1.IDN"));

    dos::FILE* f = dos->open("A:VXINST.INI", "r", nullptr);  // stays open over the change
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(dos->insert_disk(0, 2));
    EXPECT_FALSE(dos->exists("A:\\DISK1.IDN"));
    EXPECT_TRUE(dos->exists("A:\\DISK2.IDN"));
    EXPECT_EQ(*dos->current_dir(0), "SETUP");  // disk 2 has the directory too
    EXPECT_TRUE(dos->is_open(f));
    dos->close(f);
    // The same relative name is resolved afresh through A:'s directory SETUP, so it now opens the
    // copy on disk 2 and reads "2".
    f = dos->open("A:VXINST.INI", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), std::vector<std::string>{"2"});
    dos->close(f);

    dos->insert_next_disk(0);
    EXPECT_EQ(dos->inserted_disk(0), 3);
    EXPECT_EQ(*dos->current_dir(0), "");  // disk 3 has no SETUP: back to the root
    // From the last disk the next one is the first again, so the set goes 2, 3, 1.
    dos->insert_next_disk(0);
    EXPECT_EQ(dos->inserted_disk(0), 1);
    // The set has three disks; asking for a fourth is refused and leaves disk 1 in the drive.
    EXPECT_FALSE(dos->insert_disk(0, 4));
    EXPECT_EQ(dos->inserted_disk(0), 1);

    // Disk 0: the drive is empty; only device names answer, nothing reaches
    // a host folder, and the directory is there again with the disk.
    ASSERT_EQ(dos->chdir("A:\\SETUP"), 0);
    ASSERT_TRUE(dos->insert_disk(0, 0));
    EXPECT_EQ(dos->inserted_disk(0), 0);
    // An empty drive still exists. That is why the calls below fail with not_ready and not as they
    // would for an unknown drive.
    EXPECT_TRUE(dos->drive_exists(0));
    EXPECT_FALSE(dos->exists("A:\\DISK1.IDN"));
    EXPECT_EQ(dos->last_error(), pc::DosError::not_ready);
    EXPECT_EQ(dos->open("A:NEW.TXT", "w", nullptr), nullptr);
    EXPECT_EQ(dos->last_error(), pc::DosError::not_ready);
    EXPECT_EQ(dos->mkdir("A:\\NEW"), -1);
    dos::ffblk blk{};
    EXPECT_NE(dos->findfirst("A:*.*", &blk, 0), 0);
    dos::dfree free{};
    // getdfree counts drives from 1, so 1 is A: here, while the other calls in this test use 0 for
    // it.
    EXPECT_EQ(dos->getdfree(1, &free), -1);
    EXPECT_EQ(dos->last_error(), pc::DosError::not_ready);
    EXPECT_EQ(dos->device_of("A:NUL"), pc::dospath::Device::nul);
    ASSERT_TRUE(dos->insert_disk(0, 1));
    EXPECT_EQ(*dos->current_dir(0), "SETUP");
    EXPECT_TRUE(dos->exists("A:\\DISK1.IDN"));
    // Looks at the host folders themselves, because the refused open for writing must not have
    // created its file on any of the disks.
    for (const char* disk : {"disk1", "disk2", "disk3"})
        EXPECT_FALSE(fs::exists(top / disk / "NEW.TXT")) << disk;
}

TEST_F(DosTest, MachineFileDriveEntries) {
    // A missing folder of a hard drive is made; one of a floppy or a disk set is an error.
    boot("E = " + (top / "made" / "e").string() + "\n");
    // The folder's parent was missing too, so the whole path is made and not just its last level.
    EXPECT_TRUE(fs::is_directory(top / "made" / "e"));
    EXPECT_TRUE(dos->drive_exists(4));
    EXPECT_FALSE(dos->drive_exists(5));

    struct Bad {
        std::string text;
        const char* says;
    };
    // Each text is a complete machine file with one mistake. The two large numbers overflow at
    // different places: 9300000000000000000 fits an unsigned 64-bit integer but exceeds the signed
    // maximum of 9223372036854775807, and 18446744073709551616 is 2 to the 64th, one more than the
    // unsigned type can hold.
    const Bad bads[] = {
        {"[drives]\nA = " + (top / "nofloppy").string() + "\n", "does not exist"},
        {"[drives]\nD = " + c.string() + ";" + (top / "nodisk").string() + "\n", "does not exist"},
        {"[drives]\nCD = " + c.string() + "\n", "not a drive letter"},
        {"[drives]\nC =\n", "names no folder"},
        {"[drives]\nC = " + c.string() + "\n[free]\nC = lots\n", "not a number of bytes"},
        {"[drives]\nC = " + c.string() + "\n[free]\nC = 9300000000000000000\n", "is more than"},
        {"[drives]\nC = " + c.string() + "\n[free]\nC = 18446744073709551616\n", "is more than"},
        {"[drives]\nC = " + c.string() + "\n[free]\nD = 100\n", "does not map"},
    };
    put(top / "plain.txt", "");
    for (const auto& b : bads) {
        // The constructor has to throw, so reaching the line after it is the failure. ADD_FAILURE
        // does not end the test, and the remaining texts are still tried.
        try {
            pc::Dos d(pc::Ini::parse(b.text), nullptr);
            ADD_FAILURE() << "accepted: " << b.text;
        } catch (const pc::IniError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
            // The message must also point at a line of the machine file, whatever the mistake.
            EXPECT_NE(std::string(e.what()).find("line "), std::string::npos) << e.what();
        }
    }
    try {
        pc::Dos d(pc::Ini::parse("[drives]\nC = " + (top / "plain.txt").string() + "\n"), nullptr);
        ADD_FAILURE() << "a file taken as a drive folder";
    } catch (const pc::IniError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a folder"), std::string::npos);
    }
}

// [seed]: a hard drive's folder that does not exist yet starts as a copy of
// the seed; one that exists is used as it is, whatever the seed holds.
TEST_F(DosTest, MissingHardDriveFolderIsMadeFromItsSeed) {
    put(top / "seed" / "CONFIG.SYS", "FILES=30\r\n");
    put(top / "seed" / "WINDOWS" / "SYSTEM.INI", "[boot]\r\n");
    const std::string seed = "[seed]\nE = " + (top / "seed").string() + "\n";
    // A half copy of a run killed while seeding, and one of a run still seeding.
    const pid_t dead = fork();
    // The child ends with _exit, so it runs none of the test program's exit handlers and flushes
    // none of its buffers a second time.
    if (dead == 0) _exit(0);
    // Waiting reaps the child. Until then it would linger as a zombie whose process number still
    // counts as in use.
    waitpid(dead, nullptr, 0);
    put(top / ("e.seeding." + std::to_string(dead)) / "CONFIG.SYS", "half");
    // The folder's suffix is the process number of the run that is copying. The parent process is
    // alive during the test, so its copy must be left alone, while the one under the dead number
    // is cleared away by the boot.
    put(top / ("e.seeding." + std::to_string(getppid())) / "CONFIG.SYS", "busy");
    boot("E = " + (top / "e").string() + "\n", seed);
    EXPECT_FALSE(fs::exists(top / ("e.seeding." + std::to_string(dead))));
    EXPECT_TRUE(fs::exists(top / ("e.seeding." + std::to_string(getppid()))));
    // The boot rightly kept this one, so the test removes it itself before listing what is left in
    // the folder.
    fs::remove_all(top / ("e.seeding." + std::to_string(getppid())));
    EXPECT_EQ(get(top / "e" / "CONFIG.SYS"), "FILES=30\r\n");
    EXPECT_EQ(get(top / "e" / "WINDOWS" / "SYSTEM.INI"), "[boot]\r\n");
    EXPECT_EQ(names(top), "c e seed") << "no copy left beside the drive";

    // One file is changed and another deleted, so the second boot would show either an overwrite
    // from the seed or a refill of what is missing.
    put(top / "e" / "CONFIG.SYS", "changed\r\n");
    fs::remove(top / "e" / "WINDOWS" / "SYSTEM.INI");
    dos.reset();
    boot("E = " + (top / "e").string() + "\n", seed);
    EXPECT_EQ(get(top / "e" / "CONFIG.SYS"), "changed\r\n");
    EXPECT_FALSE(fs::exists(top / "e" / "WINDOWS" / "SYSTEM.INI"));

    struct Bad {
        std::string text;
        const char* says;
    };
    const std::string drives = "[drives]\nC = " + c.string() + "\nA = " + c.string() + "\n";
    // C:'s folder exists and would not be seeded, yet a seed that is missing or left empty is
    // still an error.
    const Bad bads[] = {
        {drives + "[seed]\nD = " + (top / "seed").string() + "\n", "does not map"},
        {drives + "[seed]\nA = " + (top / "seed").string() + "\n", "only a hard drive"},
        {drives + "[seed]\nC = " + (top / "noseed").string() + "\n", "does not exist"},
        {drives + "[seed]\nC =\n", "does not exist"},
    };
    for (const auto& b : bads) {
        try {
            pc::Dos d(pc::Ini::parse(b.text), nullptr);
            ADD_FAILURE() << "accepted: " << b.text;
        } catch (const pc::IniError& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("line "), std::string::npos) << e.what();
        }
    }
}

TEST_F(DosTest, ClosingTheDosCommitsWhatIsOpen) {
    boot();
    dos::FILE* f = dos->open("C:\\LEFT.TXT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->write("open\n", 5));
    // The text stream turns the line feed into CR LF, so the five characters written come out as
    // six bytes. The listing after it shows that no other file is left beside LEFT.TXT.
    dos.reset();  // the machine ends with the stream still open
    EXPECT_EQ(get(c / "LEFT.TXT"), "open\r\n");
    EXPECT_EQ(names(c), "LEFT.TXT");
}
