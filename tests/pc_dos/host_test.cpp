// What other host names and earlier runs leave in a drive folder: hard links
// to files outside the drive, and the staging files of a run that was killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "dos_fixture.h"

namespace {

nlink_t links(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_nlink : 0;
}

// A process id that no process has now: a child that has ended and been reaped.
pid_t dead_pid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

struct LinkCase {
    const char* name;
    const char* mode;
    const char* written;
    const char* result;  // C:\HARD.TXT afterwards
};

void PrintTo(const LinkCase& k, std::ostream* os) { *os << k.name; }

class HardLinks : public DosTest, public ::testing::WithParamInterface<LinkCase> {};

}  // namespace

TEST_P(HardLinks, NeverChangeTheFileOutsideTheDrive) {
    const LinkCase& k = GetParam();
    put(top / "outside.txt", "secret\r\n");
    ASSERT_EQ(link((top / "outside.txt").c_str(), (c / "HARD.TXT").c_str()), 0);
    boot();
    dos::FILE* f = dos->open("C:\\HARD.TXT", k.mode, nullptr);
    ASSERT_NE(f, nullptr);
    if (*k.written) {
        EXPECT_TRUE(f->write(k.written, std::strlen(k.written)));
    } else {
        EXPECT_EQ(f->getc(), 's');
    }
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(top / "outside.txt"), "secret\r\n");
    EXPECT_EQ(get(c / "HARD.TXT"), k.result);
    // Reading leaves the link alone; a change gives the drive its own file.
    EXPECT_EQ(links(c / "HARD.TXT"), *k.written ? 1u : 2u);
    EXPECT_EQ(names(c), "HARD.TXT");
}

INSTANTIATE_TEST_SUITE_P(Modes, HardLinks,
                         ::testing::Values(LinkCase{"append", "a", "x\n", "secret\r\nx\r\n"},
                                           LinkCase{"append_binary", "ab", "x", "secret\r\nx"},
                                           LinkCase{"update", "r+b", "X", "Xecret\r\n"},
                                           LinkCase{"append_and_read", "a+", "y\n",
                                                    "secret\r\ny\r\n"},
                                           LinkCase{"replace", "w", "new\n", "new\r\n"},
                                           LinkCase{"read_only", "r", "", "secret\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DosTest, TwoLinkedNamesInsideTheDriveBecomeTwoFiles) {
    put(c / "A.TXT", "one\r\n");
    ASSERT_EQ(link((c / "A.TXT").c_str(), (c / "B.TXT").c_str()), 0);
    std::filesystem::permissions(c / "A.TXT", fs::perms(0640));
    boot();
    dos::FILE* f = dos->open("C:\\B.TXT", "a", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->write("two\n", 4));
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(c / "A.TXT"), "one\r\n");
    EXPECT_EQ(get(c / "B.TXT"), "one\r\ntwo\r\n");
    // The private copy keeps the file's permissions.
    EXPECT_EQ(fs::status(c / "B.TXT").permissions(), fs::perms(0640));
}

TEST_F(DosTest, StagingFilesCarryTheOwnersProcessId) {
    put(c / "NEW.TXT", "old");
    boot();
    dos::FILE* f = dos->open("C:\\NEW.TXT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    std::string staging;
    for (const auto& e : fs::directory_iterator(c)) {
        std::string n = e.path().filename().string();
        if (n != "NEW.TXT") staging = n;
    }
    const std::string prefix = ".vxpc-" + std::to_string(getpid()) + "-";
    EXPECT_TRUE(staging.starts_with(prefix)) << staging;
    EXPECT_EQ(staging.size(), prefix.size() + 6) << staging;
    // A second DOS in the same (live) process leaves it alone.
    pc::Dos other(pc::Ini::parse("[drives]\nC = " + c.string() + "\n"), nullptr);
    EXPECT_TRUE(fs::exists(c / staging));
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(names(c), "NEW.TXT");
}

// A run killed while it writes files leaves every name as it was (a new one
// absent, an old one whole), and its work files go at the next run's first
// write in the folder.
TEST_F(DosTest, KillWhileWritingLeavesNoCutFile) {
    put(c / "OLD.TXT", "old contents");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        boot();
        for (const char* name : {"C:\\NEW.EXE", "C:\\OLD.TXT"}) {
            dos::FILE* f = dos->open(name, "wb", nullptr);
            if (!f || !f->write(std::string(40000, 'x').data(), 40000) || f->flush() != 0) _exit(1);
        }
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_FALSE(fs::exists(c / "NEW.EXE"));
    EXPECT_EQ(get(c / "OLD.TXT"), "old contents");
    int work_files = 0;
    for (const auto& e : fs::directory_iterator(c))
        work_files += e.path().filename().string().starts_with(".vxpc-" + std::to_string(child));
    EXPECT_EQ(work_files, 2);

    boot();
    dos::FILE* f = dos->open("C:\\LATER.TXT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(names(c), "LATER.TXT OLD.TXT");
}

TEST_F(DosTest, LeftoversOfDeadRunsGoOnlyTheirs) {
    const std::string dead = std::to_string(dead_pid());
    const std::string alive = std::to_string(getppid());
    const std::vector<std::string> stale = {".vxpc-" + dead + "-AbC123", ".vxpc-QwErTy"};
    const std::vector<std::string> kept = {
        ".vxpc-" + alive + "-XyZ789",   // its owner still runs
        ".vxpc-AsDfGh",                 // old style, written a moment ago
        ".vxpc-" + dead + "-toolong1",  // not a name the layer makes
        ".vxpc-x" + dead + "-AbC123",
        ".vxpc-keep",
        "vxpc-" + dead + "-AbC123",
        "KEEP.TXT"};
    for (const fs::path& dir : {c, c / "VX", c / "WINDOWS"}) {
        for (const auto& n : stale) put(dir / n, "half");
        for (const auto& n : kept) put(dir / n, "mine");
        // Old-style names count as left over once a day has passed untouched.
        fs::last_write_time(dir / ".vxpc-QwErTy",
                            fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
    // A directory under a staging name is nothing the layer made.
    fs::create_directories(c / (".vxpc-" + dead + "-DiR123"));
    auto listing = [&](const fs::path& dir) {
        std::string s;
        for (const auto& n : kept) s += fs::exists(dir / n) ? "" : " lost:" + n;
        for (const auto& n : stale) s += fs::exists(dir / n) ? " left:" + n : "";
        return s;
    };

    boot();
    EXPECT_EQ(listing(c), "") << "the root is swept at start";
    EXPECT_TRUE(fs::is_directory(c / (".vxpc-" + dead + "-DiR123")));
    EXPECT_EQ(listing(c / "VX"), " left:" + stale[0] + " left:" + stale[1])
        << "a folder not yet used is not swept";

    // A folder is swept when the layer first writes or lists there.
    dos::FILE* f = dos->open("C:\\VX\\NEW.TXT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(listing(c / "VX"), "");
    dos::ffblk b{};
    EXPECT_EQ(dos->findfirst("C:\\WINDOWS\\*.*", &b, 0), 0);
    EXPECT_EQ(listing(c / "WINDOWS"), "");
    EXPECT_EQ(get(c / "KEEP.TXT"), "mine");
}

namespace {

// An access time well before the file's modification time: one that a host
// mounted with relatime (the common default) updates at the next read.
void make_access_time_old(const fs::path& p) {
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    struct timespec times[2] = {st.st_mtim, {0, UTIME_OMIT}};
    times[0].tv_sec -= 3600;
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st;
}

}  // namespace

// DOS keeps no access time: reads through the layer leave the host's alone,
// for a file opened to read, one appended to (its last byte is read), and one
// written by the layer and read back through the descriptor it kept.
TEST_F(DosTest, ReadsLeaveTheHostAccessTimeAlone) {
    put(c / "READ.TXT", "read me\r\n");
    put(c / "LOG.TXT", "line\r\n");
    boot();
    dos::FILE* w = dos->open("C:\\COPY.BIN", "wb", nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->write("copied", 6));
    ASSERT_EQ(dos->close(w), 0);
    for (const char* name : {"READ.TXT", "LOG.TXT", "COPY.BIN"}) make_access_time_old(c / name);
    const struct stat before[3] = {stat_of(c / "READ.TXT"), stat_of(c / "LOG.TXT"),
                                   stat_of(c / "COPY.BIN")};

    dos::FILE* r = dos->open("C:\\READ.TXT", "r", nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(lines(r), std::vector<std::string>{"read me\n"});
    EXPECT_EQ(dos->close(r), 0);
    dos::FILE* a = dos->open("C:\\LOG.TXT", "a", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->write("more\n", 5));
    EXPECT_EQ(dos->close(a), 0);
    dos::FILE* b = dos->open("C:\\COPY.BIN", "rb", nullptr);
    ASSERT_NE(b, nullptr);
    char got[8] = {};
    EXPECT_EQ(b->read(got, 1, sizeof got), 6u);
    EXPECT_EQ(dos->close(b), 0);

    const char* names[3] = {"READ.TXT", "LOG.TXT", "COPY.BIN"};
    for (int i = 0; i < 3; ++i) {
        const struct stat now = stat_of(c / names[i]);
        EXPECT_EQ(now.st_atim.tv_sec, before[i].st_atim.tv_sec) << names[i];
        EXPECT_EQ(now.st_atim.tv_nsec, before[i].st_atim.tv_nsec) << names[i];
    }
    EXPECT_EQ(get(c / "LOG.TXT"), "line\r\nmore\r\n");
}
