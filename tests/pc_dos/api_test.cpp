// The file services as a program of the virtual PC calls them: small test
// programs run from drive C: and print what they saw on standard output.
#include "pc/api.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "pc/dos/program.h"
#include "pc/front/headless.h"
#include "pc/machine/machine.h"

namespace fs = std::filesystem;

namespace {

// Reads IN.TXT the way the kit does: a feof loop around fgets.
int feof_loop_main(pc::Program&) {
    dos::FILE* f = dos::fopen("IN.TXT", "r");
    if (!f) return 9;
    char buf[130];
    while (!dos::feof(f)) {
        // The check on fgets keeps a pass that finds nothing more from printing the old buffer a
        // second time.
        if (dos::fgets(buf, sizeof buf, f)) dos::printf("[%s]", buf);
    }
    dos::fclose(f);
    return 0;
}

// Closes its files at once, keeps printing, and misuses a stale stream.
int close_all_main(pc::Program&) {
    dos::FILE* a = dos::fopen("C:\\A.TXT", "w");
    dos::FILE* b = dos::fopen("C:\\IN.TXT", "r");
    if (!a || !b) return 9;
    dos::fputs("kept\n", a);
    // The count is 2, for a and b; standard output is not closed, or the rest of the report would
    // be lost.
    dos::printf("closed %d;", dos::fcloseall());
    char buf[16];
    dos::printf("fputs %d fgets %s feof %d ferror %d fclose %d;", dos::fputs("x", a),
                dos::fgets(buf, sizeof buf, b) ? "line" : "null", dos::feof(b), dos::ferror(b),
                dos::fclose(a));
    return 0;
}

// Leaves a file open; ending the program must close (and keep) it.
int leave_open_main(pc::Program&) {
    dos::FILE* f = dos::fopen("C:\\LEFT.TXT", "w");
    if (!f) return 9;
    dos::fprintf(f, "%s %d\n", "left", 1);
    return 0;
}

int dirs_main(pc::Program&) {
    char dir[65], cwd[80];
    // Results of calls that build on each other are stored before printing, because C++ does not
    // fix the order in which function arguments are evaluated.
    int md = dos::mkdir("C:\\VX");
    int cd = dos::chdir("c:\\vx");
    // Drive 0 means the current drive here. The result has neither drive letter nor leading
    // backslash, so it prints VX where getcwd gives C:\VX.
    dos::getcurdir(0, dir);
    dos::printf("md %d cd %d cur[%s] ", md, cd, dir);
    dos::printf("cwd[%s] disk %d ", dos::getcwd(cwd, sizeof cwd), dos::getdisk());
    // C:\VX needs six bytes with its terminator, so a buffer of four must be refused.
    dos::printf("small %s ", dos::getcwd(cwd, 4) ? "fits" : "null");
    // Opening for writing and closing at once leaves an empty file, which findfirst then reports
    // as NEW.TXT with size 0.
    dos::fclose(dos::fopen("new.txt", "w"));
    dos::ffblk blk;
    int r = dos::findfirst("*.*", &blk, 0);
    dos::printf("find %d %s %u ", r, r == 0 ? blk.name : "-", unsigned(blk.size));
    dos::printf("ren %d ", dos::rename("NEW.TXT", "OLD.TXT"));
    dos::printf("del %d ", dos::remove("old.txt"));
    // The program has to leave VX before removing it, and from the root the relative name VX finds
    // it.
    int up = dos::chdir("..");
    dos::printf("up %d rd %d ", up, dos::rmdir("VX"));
    int bad_dir = dos::getcurdir(20, dir);
    dos::printf("bad %d %d", bad_dir, dos::chdir("Q:\\"));
    // Drives count from 0 here, so C: is 2. Selecting a drive that does not exist must leave the
    // current one unchanged, and getdisk still prints 2.
    dos::setdisk(20);
    dos::printf(" disk %d", dos::getdisk());
    return 0;
}

// Writes more than the drive can take.
int full_main(pc::Program&) {
    dos::FILE* f = dos::fopen("C:\\BIG.TXT", "w");
    if (!f) return 9;
    std::string line(1000, 'x');
    int a = dos::fputs(line.c_str(), f);
    int b = dos::fprintf(f, "%s\n", line.c_str());
    // Read before the printf that closes the stream: a closed stream also reports an error, as
    // CLOSEALL shows, so a later reading would prove nothing about the write.
    int e = dos::ferror(f);
    dos::printf("fputs %s fprintf %s ferror %d fclose %d", a < 0 ? "neg" : "ok",
                b < 0 ? "neg" : "ok", e != 0, dos::fclose(f));
    dos::dfree d{};
    // getdfree counts drives from 1, so 3 is C:, while getdisk calls the same drive 2.
    int r = dos::getdfree(3, &d);
    dos::printf(" dfree %d %u", r,
                unsigned(d.avail_clusters * d.sectors_per_cluster * d.bytes_per_sector));
    return 0;
}

// SetUp calls this for each test, but the programs belong to the whole process, so the flag lets
// the registration happen once.
void register_programs() {
    static bool done = false;
    if (done) return;
    done = true;
    pc::register_program("T-DOS-FEOF", feof_loop_main);
    pc::register_program("T-DOS-CLOSEALL", close_all_main);
    pc::register_program("T-DOS-LEAVE", leave_open_main);
    pc::register_program("T-DOS-DIRS", dirs_main);
    pc::register_program("T-DOS-FULL", full_main);
}

// Gives each test a temporary drive C: with one small exe for each registered program. Every call
// of run builds a fresh machine on that folder, so files last from one run to the next while
// machine state, such as the current directory, does not.
class DosApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_programs();
        std::string tmpl = (fs::temp_directory_path() / "vxpc-dosapi-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer, and top may
        // be set only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        top = tmpl;
        c = top / "c";
        fs::create_directories(c);
        for (const char* tag : {"FEOF", "CLOSEALL", "LEAVE", "DIRS", "FULL"}) {
            // The tag has to match a name in register_programs. CD 20 is int 20h, the DOS call
            // that ends a program, and serves as the file's own machine code. File names are cut
            // to the eight characters DOS allows; CLOSEALL just fits.
            auto exe = pc::make_exe(std::string("T-DOS-") + tag, {0xCD, 0x20});
            std::ofstream(c / (std::string(tag).substr(0, 8) + ".EXE"), std::ios::binary)
                .write(reinterpret_cast<const char*>(exe.data()), std::streamsize(exe.size()));
        }
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(top, ec);
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(c / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream in(c / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Standard output of the command, without the carriage returns of the console.
    std::string run(const std::string& command, const std::string& more_ini = "") {
        // The extra text follows the [drives] section, so other settings need their own header, as
        // in [free].
        pc::Machine m(pc::Ini::parse("[drives]\nC = " + c.string() + "\n" + more_ini));
        pc::RunResult r = pc::run_headless_on(m, command, pc::RunOptions{});
        std::string out;
        for (char ch : r.out) {
            if (ch != '\r') out += ch;
        }
        // The programs return 9 when they cannot open a file, so a failed setup shows up here and
        // not only as odd output.
        EXPECT_EQ(r.status, 0) << command << ": " << out;
        return out;
    }

    fs::path top, c;
};

}  // namespace

TEST_F(DosApiTest, FeofLoopSeesEveryLineOnce) {
    // Carriage returns vanish in text mode, and 1Ah ends the text, so what follows it is never
    // seen. The literal is split after \x1A because the a and f of "after" are hex digits and
    // would be taken into the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "[a\n][b\n]"},
        {"a\r\nlast", "[a\n][last]"},  // the last line without line end, then the end
        {"", ""},
        {"only\x1A"
         "after\r\n",
         "[only]"},
    };
    for (const auto& [bytes, seen] : cases) {
        put("IN.TXT", bytes);
        EXPECT_EQ(run("C:\\FEOF.EXE"), seen);
    }
}

TEST_F(DosApiTest, FcloseallSparesStandardOutputAndStaleStreamsFailSafely) {
    put("IN.TXT", "line\r\n");
    EXPECT_EQ(run("C:\\CLOSEALL.EXE"), "closed 2;fputs -1 fgets null feof 1 ferror 1 fclose -1;");
    // The line was written with a bare \n; on the drive it ends in CR LF, and it was kept although
    // the stream was closed by fcloseall.
    EXPECT_EQ(get("A.TXT"), "kept\r\n");
}

TEST_F(DosApiTest, StreamsLeftOpenAreClosedWhenTheProgramEnds) {
    run("C:\\LEAVE.EXE");
    EXPECT_EQ(get("LEFT.TXT"), "left 1\r\n");
}

TEST_F(DosApiTest, DirectoriesAndDrivesThroughTheApi) {
    EXPECT_EQ(run("C:\\DIRS.EXE"),
              "md 0 cd 0 cur[VX] cwd[C:\\VX] disk 2 small null find 0 NEW.TXT 0 ren 0 del 0 "
              "up 0 rd 0 bad -1 -1 disk 2");
    EXPECT_FALSE(fs::exists(c / "VX"));
}

TEST_F(DosApiTest, FullDriveFromTheMachineFile) {
    EXPECT_EQ(run("C:\\FULL.EXE", "[free]\nC = 600\n"),
              "fputs neg fprintf neg ferror 1 fclose -1 dfree 0 512");
    EXPECT_FALSE(fs::exists(c / "BIG.TXT"));
}
