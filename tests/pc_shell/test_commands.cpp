// The built-in commands as the installer and a user run them.
#include <filesystem>
#include <fstream>

#include "pc/dos/shell.h"
#include "shell_fixture.h"

namespace shell_test {
namespace {

// Command lines run against small folders on C: and D:, and the tests compare the printed text,
// the exit status and the files left behind. SetUp puts three 7-byte files in D:\SRC and makes an
// empty C:\VX. Drives, files and current directories carry over from one run() to the next within
// a test, so the order of the calls matters. Captured screen text has bare line feeds, while files
// written through redirection hold CR LF pairs.
class CommandTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        write("D:\\SRC\\A.TXT", "alpha\r\n");
        write("D:\\SRC\\B.TXT", "bravo\r\n");
        write("D:\\SRC\\C.DAT", "charlie");
        std::filesystem::create_directories(host("C:\\VX"));
    }
};

TEST_F(CommandTest, CopyIntoAFolderQuietly) {
    auto r = run("copy D:\\SRC\\A.TXT C:\\VX /v >NUL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read("C:\\VX\\A.TXT"), "alpha\r\n");
}

TEST_F(CommandTest, CopyReportsLikeDos) {
    struct Case {
        const char* line;
        const char* out;
        int status;
    };
    // The rows run in order on one machine: the first makes NEW.TXT, which the fourth then copies
    // onto itself under another spelling. A wildcard source lists the names it copies, while a
    // plain name gives just the count.
    const Case cases[] = {
        {"copy D:\\SRC\\a.txt C:\\VX\\NEW.TXT", "        1 file(s) copied\n", 0},
        {"copy D:\\SRC\\*.TXT C:\\VX", "D:\\SRC\\A.TXT\nD:\\SRC\\B.TXT\n        2 file(s) copied\n",
         0},
        {"copy D:\\SRC\\NONE.TXT C:\\VX",
         "File not found - D:\\SRC\\NONE.TXT\n        0 file(s) copied\n", 1},
        {"copy C:\\VX\\NEW.TXT C:\\VX\\new.txt",
         "File cannot be copied onto itself\n        0 file(s) copied\n", 1},
        {"copy D:\\SRC\\A.TXT C:\\VX /Q", "Invalid switch - /Q\n", 1},
        {"copy", "Required parameter missing\n", 1},
    };
    for (const auto& c : cases) {
        auto r = run(c.line);
        EXPECT_EQ(r.out, c.out) << c.line;
        EXPECT_EQ(r.status, c.status) << c.line;
    }
    // NEW.TXT still has its text after the refused self-copy, so the refusal must come before the
    // target is emptied.
    EXPECT_EQ(read("C:\\VX\\NEW.TXT"), "alpha\r\n");
    EXPECT_EQ(read("C:\\VX\\B.TXT"), "bravo\r\n");
}

TEST_F(CommandTest, CopyFileToFileAndWithWildcardTarget) {
    EXPECT_EQ(run("copy D:\\SRC\\C.DAT C:\\VX\\SAVE.BIN>NUL").status, 0);
    EXPECT_EQ(read("C:\\VX\\SAVE.BIN"), "charlie");
    // The star in the target takes the base name of the source, so A.TXT becomes A.BAK and B.TXT
    // becomes B.BAK.
    EXPECT_EQ(run("copy D:\\SRC\\*.TXT C:\\VX\\*.BAK >NUL").status, 0);
    EXPECT_EQ(read("C:\\VX\\A.BAK"), "alpha\r\n");
    EXPECT_EQ(read("C:\\VX\\B.BAK"), "bravo\r\n");
}

// The count is of files written, not read: two sources joined into ALL.TXT report 1. The sources
// are joined in the order listed.
TEST_F(CommandTest, CopyOfSeveralIntoOneFileJoinsThem) {
    EXPECT_EQ(run("copy D:\\SRC\\*.TXT C:\\VX\\ALL.TXT").out,
              "D:\\SRC\\A.TXT\nD:\\SRC\\B.TXT\n        1 file(s) copied\n");
    EXPECT_EQ(read("C:\\VX\\ALL.TXT"), "alpha\r\nbravo\r\n");
}

TEST_F(CommandTest, CopyOverAnExistingFileReplacesIt) {
    // The old text is longer than the new one, so a copy that overwrote without truncating would
    // leave a visible rest.
    write("C:\\VX\\A.TXT", "old and longer contents\r\n");
    EXPECT_EQ(run("copy D:\\SRC\\A.TXT C:\\VX >NUL").status, 0);
    EXPECT_EQ(read("C:\\VX\\A.TXT"), "alpha\r\n");
}

// A single source file is taken from the folder's index, not searched for:
// what another process does between two commands still counts, in any
// spelling, and a source that became a folder is copied as one.
TEST_F(CommandTest, CopyOfOneFileSeesWhatTheHostChangedBetweenCommands) {
    // This first copy makes the shell look into D:\SRC before the host changes it. Without it
    // there would be no earlier view of the folder that could be out of date.
    ASSERT_EQ(run("copy D:\\SRC\\A.TXT C:\\VX >NUL").status, 0);
    { std::ofstream(host("D:\\SRC").string() + "/late.txt", std::ios::binary) << "late\r\n"; }
    EXPECT_EQ(run("copy D:\\SRC\\LATE.TXT C:\\VX >NUL").status, 0);
    EXPECT_EQ(read("C:\\VX\\LATE.TXT"), "late\r\n");

    // A file the shell has already seen in the folder must be reported as missing once the host
    // removes it.
    std::filesystem::remove(host("D:\\SRC\\B.TXT"));
    auto r = run("copy D:\\SRC\\B.TXT C:\\VX");
    EXPECT_EQ(r.out, "File not found - D:\\SRC\\B.TXT\n        0 file(s) copied\n");
    EXPECT_EQ(r.status, 1);

    // The file has to go first, since a directory cannot be created under a name that a file still
    // holds.
    std::filesystem::remove(host("D:\\SRC\\C.DAT"));
    std::filesystem::create_directories(host("D:\\SRC") / "C.DAT");
    { std::ofstream(host("D:\\SRC") / "C.DAT" / "IN.TXT", std::ios::binary) << "inner"; }
    EXPECT_EQ(run("copy D:\\SRC\\C.DAT C:\\VX >NUL").status, 0);
    EXPECT_EQ(read("C:\\VX\\IN.TXT"), "inner");

    { std::ofstream(host("C:\\VX\\A.TXT"), std::ios::binary) << "changed on the host\r\n"; }
    // Both spellings name one file, which the copy must recognise even though its contents changed
    // since the shell wrote it.
    EXPECT_EQ(run("copy C:\\VX\\A.TXT C:\\VX\\a.txt").out,
              "File cannot be copied onto itself\n        0 file(s) copied\n");
    EXPECT_EQ(read("C:\\VX\\A.TXT"), "changed on the host\r\n");
}

TEST_F(CommandTest, DeleteFilesAndWildcards) {
    write("C:\\VER.$$$", "x");
    write("C:\\VX\\1.TMP", "1");
    write("C:\\VX\\2.TMP", "2");
    write("C:\\VX\\KEEP.TXT", "k");
    EXPECT_EQ(run("del c:\\ver.$$$").status, 0);
    EXPECT_FALSE(exists("C:\\VER.$$$"));
    EXPECT_EQ(run("erase C:\\VX\\*.TMP").status, 0);
    EXPECT_FALSE(exists("C:\\VX\\1.TMP"));
    EXPECT_FALSE(exists("C:\\VX\\2.TMP"));
    EXPECT_TRUE(exists("C:\\VX\\KEEP.TXT"));
    // The erase above took both .TMP files, so the same pattern now matches nothing and gives
    // status 1.
    auto r = run("del C:\\VX\\*.TMP");
    EXPECT_EQ(r.out, "File not found\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(CommandTest, DeleteEverythingAsksFirst) {
    write("C:\\VX\\KEEP.TXT", "k");
    // The second argument is the keys typed at the prompt. The typed n is echoed, so it shows up
    // in the captured output.
    auto no = run("del C:\\VX\\*.*", "n,Enter");
    EXPECT_EQ(no.out, "All files in directory will be deleted!\nAre you sure (Y/N)?n\n");
    EXPECT_TRUE(exists("C:\\VX\\KEEP.TXT"));
    // A folder name alone stands for the files in it. The folder itself stays, as the last check
    // shows.
    run("del C:\\VX", "y,Enter");
    EXPECT_FALSE(exists("C:\\VX\\KEEP.TXT"));
    EXPECT_TRUE(exists("C:\\VX"));
}

TEST_F(CommandTest, VerIntoAFileAsTheInstallerReadsIt) {
    EXPECT_EQ(run("ver>c:\\ver.$$$").out, "");
    EXPECT_EQ(read("C:\\VER.$$$"), "\r\nMS-DOS Version 6.22\r\n");
    EXPECT_EQ(run("ver").out, "\nMS-DOS Version 6.22\n");
}

TEST_F(CommandTest, EchoToFileAndAppend) {
    // The blank before > belongs to the echoed text, so the file line ends in a blank. "echo
    // second>>" has none there, and its line has no trailing blank.
    run("echo krpzigrchgn >C:\\d001.$$$");
    EXPECT_EQ(read("C:\\D001.$$$"), "krpzigrchgn \r\n");
    run("echo second>>C:\\d001.$$$");
    run("echo.>>C:\\d001.$$$");
    EXPECT_EQ(read("C:\\D001.$$$"), "krpzigrchgn \r\nsecond\r\n\r\n");
    run("echo replaced>C:\\d001.$$$");
    EXPECT_EQ(read("C:\\D001.$$$"), "replaced\r\n");
}

TEST_F(CommandTest, EchoForms) {
    EXPECT_EQ(run("echo").out, "ECHO is on\n");
    EXPECT_EQ(run("echo.").out, "\n");
    // Just one blank after the command word is dropped: two blanks before "two" leave one, and the
    // inner pair stays as typed.
    EXPECT_EQ(run("echo  two  blanks").out, " two  blanks\n");
    EXPECT_EQ(run("echo \"a>b\"").out, "\"a>b\"\n");
}

// The quotes are gone from the name in the message. The two exists checks catch a shell that took
// the quoted sign for a redirection and made a file.
TEST_F(CommandTest, QuotedGreaterSignIsPartOfTheFileName) {
    auto r = run("copy \"A>B.TXT\" C:\\VX");
    EXPECT_EQ(r.out, "File not found - A>B.TXT\n        0 file(s) copied\n");
    EXPECT_FALSE(exists("C:\\B.TXT"));
    EXPECT_FALSE(exists("C:\\VX\\B.TXT"));
}

TEST_F(CommandTest, RedirectionTargetsStayOnTheirDrive) {
    auto missing_dir = run("ver >C:\\NODIR\\OUT.TXT");
    EXPECT_EQ(missing_dir.out, "File creation error\n");
    EXPECT_EQ(missing_dir.status, 1);
    // Steps above the root of the drive stop there, so this path names C:\OUT.TXT. The check on
    // root_ shows that nothing was written further up on the host.
    run("ver >C:\\..\\..\\..\\OUT.TXT");
    EXPECT_TRUE(exists("C:\\OUT.TXT"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "OUT.TXT"));
    EXPECT_EQ(run("ver >Q:\\OUT.TXT").out, "File creation error\n");
}

TEST_F(CommandTest, BadCommands) {
    write("C:\\README.TXT", "text");
    // These names fail for different reasons: no such file, a file that is no program, a missing
    // folder and a wildcard. The user sees one message and status 1 for each.
    for (const char* line : {"nosuch", "README.TXT", "C:\\NODIR\\PROG", "*.EXE"}) {
        auto r = run(line);
        EXPECT_EQ(r.out, "Bad command or file name\n") << line;
        EXPECT_EQ(r.status, 1) << line;
    }
}

// The current directory is searched before the path, and COM is preferred to EXE when no extension
// is typed. From C: the name who is found in C:\BIN; from D:\SRC it is WHO.COM there, and typing
// who.exe picks the other file.
TEST_F(CommandTest, ProgramsFromCurrentDirectoryThenPath) {
    put_program("C:\\BIN\\WHO.EXE", "T-ARGS");
    put_program("D:\\SRC\\WHO.EXE", "T-ARGS");
    put_program("D:\\SRC\\WHO.COM", "T-ARGS");
    put_program("D:\\SRC\\TOOL.EXE", "T-ARGS");
    EXPECT_EQ(run("who").out, "[C:\\BIN\\WHO.EXE]\n");
    run("D:");
    run("cd \\SRC");
    EXPECT_EQ(run("who").out, "[D:\\SRC\\WHO.COM]\n");
    EXPECT_EQ(run("who.exe").out, "[D:\\SRC\\WHO.EXE]\n");
    run("C:");
    // D:tool is looked up in the current directory of D:, still \SRC while C: is the current
    // drive. Plain tool then fails, as neither the current directory of C: nor C:\BIN has it.
    EXPECT_EQ(run("D:tool 1").out, "[D:\\SRC\\TOOL.EXE][1]\n");
    EXPECT_EQ(run("tool").out, "Bad command or file name\n");
}

TEST_F(CommandTest, DirectoriesAndDrives) {
    EXPECT_EQ(run("md C:\\VX\\SUB").status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(host("C:\\VX\\SUB")));
    EXPECT_EQ(run("md C:\\VX\\SUB").out, "Unable to create directory\n");
    run("cd C:\\VX\\SUB");
    EXPECT_EQ(run("cd").out, "C:\\VX\\SUB\n");
    // The command word ends at the dots, so no blank is needed; "cd\" below works the same way.
    run("cd..");
    EXPECT_EQ(run("cd").out, "C:\\VX\n");
    EXPECT_EQ(run("cd D:").out, "D:\\\n");
    EXPECT_EQ(run("cd C:\\NONE").out, "Invalid directory\n");
    // C:\VX still holds SUB at this point, so it cannot be removed. SUB is empty and goes two
    // steps later.
    EXPECT_EQ(run("rd C:\\VX").out, "Invalid path, not directory,\nor directory not empty\n");
    run("cd\\");
    EXPECT_EQ(run("rd C:\\VX\\SUB").status, 0);
    EXPECT_FALSE(std::filesystem::exists(host("C:\\VX\\SUB")));
    EXPECT_EQ(run("Q:").out, "Invalid drive\n");
}

TEST_F(CommandTest, TypeShowsTextUpToCtrlZ) {
    // The hex escape ends before the h because h is no hex digit. Text starting with a to f would
    // be read as part of the escape.
    write("C:\\NOTE.TXT", "one\r\ntwo\r\n\x1Ahidden");
    EXPECT_EQ(run("type C:\\NOTE.TXT").out, "one\ntwo\n");
    run("type C:\\NOTE.TXT >C:\\COPY.TXT");
    EXPECT_EQ(read("C:\\COPY.TXT"), "one\r\ntwo\r\n");
    EXPECT_EQ(run("type C:\\NONE.TXT").out, "File not found - C:\\NONE.TXT\n");
}

TEST_F(CommandTest, DirListsFilesAndFreeSpace) {
    auto r = run("dir D:\\SRC");
    EXPECT_NE(r.out.find(" Directory of D:\\SRC\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("A        TXT              7 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("C        DAT              7 "), std::string::npos) << r.out;
    // Three files of 7 bytes make 21: "alpha" and "bravo" with their line ends, and "charlie"
    // without one.
    EXPECT_NE(r.out.find("        3 file(s)             21 bytes\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" bytes free\n"), std::string::npos) << r.out;
    EXPECT_NE(run("dir D:\\SRC\\*.XYZ").out.find("File not found"), std::string::npos);
}

TEST_F(CommandTest, SetAndPathLastForOneInterpreter) {
    write("C:\\SETS.BAT", "@set NEW=value\n@echo %NEW%\n@path C:\\X;d:\\y\n@path\n");
    EXPECT_EQ(run("C:\\SETS").out, "value\nPATH=C:\\X;D:\\Y\n");
    // The batch file changed PATH for its own interpreter alone, so a new run sees the starting
    // value again.
    EXPECT_EQ(run("path").out, "PATH=C:\\BIN\n");
    EXPECT_EQ(run("set NOEQUALS").out, "Syntax error\n");
}

class FullDriveTest : public CommandTest {
  protected:
    // C: has 4096 bytes free here, too few for the 20000-byte file that the test below copies.
    std::string extra_ini() const override { return "[free]\nC = 4096\n"; }
};

TEST_F(FullDriveTest, CopyThatDoesNotFitLeavesNoPartialFile) {
    write("D:\\SRC\\BIG.BIN", std::string(20000, 'x'));
    write("C:\\VX\\BIG.BIN", "old");
    auto over = run("copy D:\\SRC\\BIG.BIN C:\\VX");
    EXPECT_EQ(over.out, "Insufficient disk space\n        0 file(s) copied\n");
    EXPECT_EQ(over.status, 1);
    // A failed copy must keep the file that was already there, and the second copy must leave no
    // new name behind.
    EXPECT_EQ(read("C:\\VX\\BIG.BIN"), "old");
    auto fresh = run("copy D:\\SRC\\BIG.BIN C:\\VX\\NEW.BIN");
    EXPECT_EQ(fresh.status, 1);
    EXPECT_FALSE(exists("C:\\VX\\NEW.BIN"));
}

}  // namespace
}  // namespace shell_test
