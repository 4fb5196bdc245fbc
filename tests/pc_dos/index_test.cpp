// The folder indexes behind the lookups: what another process does on the host
// between two DOS calls is seen at the next call, and the layer's own creates,
// deletes and renames show at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "dos_fixture.h"
#include "pc/dos/dirindex.h"
#include "pc/front/headless.h"
#include "pc/machine/machine.h"

namespace {

struct HostChange {
    const char* name;
    std::function<void(const fs::path& c)> change;
    const char* listing;  // C:\*.* with directories, after the change
    const char* present;  // a name that must be found now ("" for none)
    const char* absent;   // a name that must be gone now ("" for none)
};

void PrintTo(const HostChange& h, std::ostream* os) { *os << h.name; }

void put_host(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

const HostChange kChanges[] = {
    {"LowerCaseFileCreated", [](const fs::path& c) { put_host(c / "late.txt", "x"); },
     "KEEP.TXT LATE.TXT OLD.TXT SUB ", "LATE.TXT", ""},
    {"MixedCaseFileCreated", [](const fs::path& c) { put_host(c / "Late.Txt", "x"); },
     "KEEP.TXT LATE.TXT OLD.TXT SUB ", "C:\\late.txt", ""},
    {"FileRemoved", [](const fs::path& c) { fs::remove(c / "OLD.TXT"); }, "KEEP.TXT SUB ", "",
     "OLD.TXT"},
    {"FileRenamed", [](const fs::path& c) { fs::rename(c / "OLD.TXT", c / "new.txt"); },
     "KEEP.TXT NEW.TXT SUB ", "NEW.TXT", "OLD.TXT"},
    {"FolderCreated", [](const fs::path& c) { fs::create_directory(c / "more"); },
     "KEEP.TXT MORE OLD.TXT SUB ", "C:\\MORE", ""},
    {"FileCreatedInSubfolder", [](const fs::path& c) { put_host(c / "sub" / "inner.dat", "x"); },
     "KEEP.TXT OLD.TXT SUB ", "C:\\SUB\\INNER.DAT", ""},
    {"FolderReplaced",
     [](const fs::path& c) {
         fs::rename(c / "sub", c / "was");
         fs::create_directory(c / "sub");
         put_host(c / "sub" / "b.dat", "x");
     },
     "KEEP.TXT OLD.TXT SUB WAS ", "C:\\SUB\\B.DAT", "C:\\SUB\\A.DAT"},
    {"FileRemovedInSubfolder", [](const fs::path& c) { fs::remove(c / "sub" / "A.DAT"); },
     "KEEP.TXT OLD.TXT SUB ", "", "C:\\SUB\\A.DAT"},
};

class HostChangeTest : public DosTest, public ::testing::WithParamInterface<HostChange> {
  protected:
    void check_change(bool other_process);
    std::string listing(const std::string& pattern) {
        dos::ffblk b{};
        std::string out;
        for (int r = dos->findfirst(pattern, &b, dos::FA_DIREC); r == 0; r = dos->findnext(&b)) {
            out += std::string(b.name) + " ";
        }
        return out;
    }
    bool found(const std::string& name) {
        dos::ffblk b{};
        return dos->findfirst(name, &b, dos::FA_DIREC) == 0;
    }
};

}  // namespace

// Each change comes right after a DOS call that read (and, for the file made
// through DOS, changed) the folder: no pause lets the folder's stamp move on.
TEST_P(HostChangeTest, IsSeenByTheNextCall) { check_change(false); }

// The same change made by another process while this one waits for it.
TEST_P(HostChangeTest, IsSeenByTheNextCallWhenAnotherProcessMadeIt) { check_change(true); }

void HostChangeTest::check_change(bool other_process) {
    put(c / "OLD.TXT", "old");
    put(c / "sub" / "A.DAT", "a");
    boot();
    ASSERT_EQ(listing("C:\\*.*"), "OLD.TXT SUB ");
    ASSERT_EQ(listing("C:\\SUB\\*.*"), ". .. A.DAT ");
    ASSERT_FALSE(found("C:\\LATE.TXT"));  // the miss is answered from the index
    dos::FILE* f = dos->open("C:\\KEEP.TXT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(dos->close(f), 0);
    // Both names are asked for before the change too: an answer given then
    // must not be given again.
    const std::string present = GetParam().present, absent = GetParam().absent;
    for (int twice = 0; twice < 2; ++twice) {
        if (!present.empty()) {
            ASSERT_FALSE(dos->exists(present)) << present;
            ASSERT_TRUE(dos->lookup(present, false)) << present;
        }
        if (!absent.empty()) {
            ASSERT_TRUE(dos->exists(absent)) << absent;
        }
    }

    if (other_process) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GetParam().change(c);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        GetParam().change(c);
    }

    if (!present.empty()) {
        EXPECT_TRUE(found(present)) << present;
        EXPECT_TRUE(dos->exists(present)) << present;
        auto r = dos->lookup(present, false);
        EXPECT_TRUE(r && r->exists) << present;
    }
    if (!absent.empty()) {
        EXPECT_FALSE(found(absent)) << absent;
        EXPECT_FALSE(dos->exists(absent)) << absent;
    }
    EXPECT_EQ(listing("C:\\*.*"), GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(Outside, HostChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DosTest, FilesRewrittenOnTheHostShowTheirNewSize) {
    put(c / "DATA.BIN", "1234");
    boot();
    dos::ffblk b{};
    ASSERT_EQ(dos->findfirst("C:\\DATA.BIN", &b, 0), 0);
    EXPECT_EQ(b.size, 4u);
    put(c / "DATA.BIN", "123456789");  // the folder itself does not change
    ASSERT_EQ(dos->findfirst("C:\\DATA.BIN", &b, 0), 0);
    EXPECT_EQ(b.size, 9u);
    ASSERT_EQ(dos->findfirst("C:\\*.BIN", &b, 0), 0);
    EXPECT_EQ(b.size, 9u);
}

TEST_F(DosTest, HostAndDosChangesInterleavedAreAllSeen) {
    boot();
    std::string want;
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        dos::FILE* f = dos->open("C:\\D" + n + ".TXT", "w", nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(dos->close(f), 0);
        put_host(c / ("h" + n + ".Txt"), "h");  // at once, in the same clock tick
        dos::ffblk b{};
        ASSERT_EQ(dos->findfirst("C:\\H" + n + ".TXT", &b, 0), 0) << i;
        ASSERT_EQ(dos->findfirst("C:\\D" + n + ".TXT", &b, 0), 0) << i;
        if (i % 2) {
            ASSERT_EQ(dos->remove("C:\\D" + n + ".TXT"), 0);
        }
    }
    int listed = 0;
    dos::ffblk b{};
    for (int r = dos->findfirst("C:\\*.TXT", &b, 0); r == 0; r = dos->findnext(&b)) ++listed;
    EXPECT_EQ(listed, 300);
}

// A folder that the host moves away and replaces by another of the same name:
// every call after that reaches the new one, however the layer reached the
// old (by its path, or one step from the folder it holds open).
TEST_F(DosTest, AFolderReplacedOnTheHostIsTheNewOneForEveryCall) {
    put(c / "SUB" / "A.DAT", "old");
    put(c / "SUB" / "B.DAT", "old");
    put(c / "SUB" / "C.DAT", "old");
    boot();
    dos::FILE* f = dos->open("C:\\SUB\\A.DAT", "r", nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(dos->close(f), 0);
    dos::ffblk b{};
    ASSERT_EQ(dos->findfirst("C:\\SUB\\B.DAT", &b, 0), 0);
    ASSERT_TRUE(dos->exists("C:\\SUB\\C.DAT"));

    fs::rename(c / "SUB", c / "WAS");
    put(c / "SUB" / "A.DAT", "new");
    put(c / "SUB" / "B.DAT", "newer");
    put(c / "SUB" / "C.DAT", "new");

    f = dos->open("C:\\SUB\\A.DAT", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), std::vector<std::string>{"new"});
    EXPECT_EQ(dos->close(f), 0);
    ASSERT_EQ(dos->findfirst("C:\\SUB\\B.DAT", &b, 0), 0);
    EXPECT_EQ(b.size, 5u);
    EXPECT_EQ(dos->remove("C:\\SUB\\C.DAT"), 0);
    f = dos->open("C:\\SUB\\D.DAT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(names(c / "SUB"), "A.DAT B.DAT D.DAT");
    EXPECT_EQ(names(c / "WAS"), "A.DAT B.DAT C.DAT");
}

TEST_F(DosTest, OwnChangesShowAtOnce) {
    put(c / "A.TXT", "a");
    boot();
    auto listed = [&] {
        dos::ffblk b{};
        std::string out;
        for (int r = dos->findfirst("C:\\*.*", &b, dos::FA_DIREC); r == 0; r = dos->findnext(&b)) {
            out += std::string(b.name) + " ";
        }
        return out;
    };
    ASSERT_EQ(listed(), "A.TXT ");
    ASSERT_EQ(dos->rename("C:\\A.TXT", "C:\\B.TXT"), 0);
    EXPECT_EQ(listed(), "B.TXT ");
    ASSERT_EQ(dos->mkdir("C:\\DIR"), 0);
    EXPECT_EQ(listed(), "B.TXT DIR ");
    dos::FILE* f = dos->open("C:\\DIR\\X.TXT", "a", nullptr);
    ASSERT_NE(f, nullptr);
    dos->close(f);
    ASSERT_EQ(dos->rename("C:\\DIR", "C:\\RID"), 0);
    EXPECT_TRUE(dos->exists("C:\\RID\\X.TXT"));
    EXPECT_FALSE(dos->exists("C:\\DIR\\X.TXT"));
    ASSERT_EQ(dos->remove("C:\\RID\\X.TXT"), 0);
    ASSERT_EQ(dos->rmdir("C:\\RID"), 0);
    ASSERT_EQ(dos->remove("C:\\B.TXT"), 0);
    EXPECT_EQ(listed(), "");
    EXPECT_EQ(names(c), "");  // no work files left behind
}

// One call into the layer (a command that looks up several paths) reads the
// change notices once; what the host did meanwhile shows from the next call,
// nested calls included, and own changes within the call show at once.
TEST_F(DosTest, ChangesDuringOneCallShowAtTheNextCall) {
    put(c / "A.TXT", "a");
    put(c / "sub" / "IN.DAT", "i");
    boot();
    {
        pc::Drives::Call command(dos->drives());
        ASSERT_TRUE(dos->exists("C:\\A.TXT"));
        ASSERT_TRUE(dos->exists("C:\\SUB\\IN.DAT"));
        put_host(c / "late.txt", "x");
        fs::remove(c / "A.TXT");
        fs::remove(c / "sub" / "IN.DAT");
        {
            pc::Drives::Call nested(dos->drives());
            dos::FILE* f = dos->open("C:\\OWN.TXT", "w", nullptr);
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(dos->close(f), 0);
        }
        EXPECT_TRUE(dos->exists("C:\\OWN.TXT"));
    }
    EXPECT_TRUE(dos->exists("C:\\LATE.TXT"));
    EXPECT_FALSE(dos->exists("C:\\A.TXT"));
    EXPECT_FALSE(dos->exists("C:\\SUB\\IN.DAT"));
    put_host(c / "later.txt", "y");
    EXPECT_TRUE(dos->exists("C:\\LATER.TXT"));  // and so on, call after call
}

TEST_F(DosTest, DeletingOneSpellingShowsTheNext) {
    put(c / "b.txt", "lower");
    put(c / "B.txt", "mixed");
    boot();
    dos::FILE* f = dos->open("C:\\B.TXT", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), std::vector<std::string>{"mixed"});  // first in name order
    dos->close(f);
    ASSERT_EQ(dos->remove("C:\\B.TXT"), 0);
    f = dos->open("C:\\B.TXT", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), std::vector<std::string>{"lower"});
    dos->close(f);
}

// Where the host gives no change notices, each folder is checked by its stamp;
// with notices, they are read at every call or when the notice ring says so.
enum class Watching { ring, notices, stamps };
class StampedIndexTest : public DosTest, public ::testing::WithParamInterface<Watching> {};

TEST_P(StampedIndexTest, OutsideAndOwnChangesAreSeen) {
    pc::DirIndex index(GetParam() != Watching::stamps, GetParam() == Watching::ring);
    put(c / "A.TXT", "a");
    const fs::path dir = fs::canonical(c);
    ASSERT_NE(index.find(dir, "A.TXT"), nullptr);
    EXPECT_EQ(index.find(dir, "B.TXT"), nullptr);
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        put(c / ("Mixed" + n + ".Txt"), "m");  // right after the last look, in the same tick
        index.take_notices();
        const auto* e = index.find(dir, "MIXED" + n + ".TXT");
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->host, "Mixed" + n + ".Txt");
        fs::remove(c / ("Mixed" + n + ".Txt"));
        index.take_notices();
        ASSERT_EQ(index.find(dir, "MIXED" + n + ".TXT"), nullptr) << i;
    }
    put(c / "OWN.TXT", "o");
    index.changed(dir, "OWN.TXT", false);
    index.take_notices();
    EXPECT_NE(index.find(dir, "OWN.TXT"), nullptr);
    fs::remove(c / "OWN.TXT");
    index.changed(dir, "OWN.TXT", true);
    index.take_notices();
    EXPECT_EQ(index.find(dir, "OWN.TXT"), nullptr);
    fs::create_directory(c / "sub");
    index.take_notices();
    const auto* sub = index.find(dir, "SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->kind, pc::DirIndex::Kind::directory);
}

INSTANTIATE_TEST_SUITE_P(Index, StampedIndexTest,
                         ::testing::Values(Watching::ring, Watching::notices, Watching::stamps),
                         [](const auto& info) {
                             return info.param == Watching::ring      ? "NoticeRing"
                                    : info.param == Watching::notices ? "Notices"
                                                                      : "Stamps";
                         });

// A closed stream's descriptor is taken again only for the same file: what
// another process put under the name in between is what the next read sees.
TEST_F(DosTest, AReadAfterTheHostChangedTheFileSeesTheChange) {
    put(c / "S.TXT", "old");
    boot();
    auto read_all = [&] {
        dos::FILE* f = dos->open("C:\\S.TXT", "r", nullptr);
        if (f == nullptr) return std::vector<std::string>{"(none)"};
        auto got = lines(f);
        dos->close(f);
        return got;
    };
    using Lines = std::vector<std::string>;
    ASSERT_EQ(read_all(), Lines{"old"});
    ASSERT_EQ(read_all(), Lines{"old"});
    put_host(c / "new.tmp", "renamed");
    fs::rename(c / "new.tmp", c / "S.TXT");
    EXPECT_EQ(read_all(), Lines{"renamed"});
    fs::remove(c / "S.TXT");
    put_host(c / "S.TXT", "made again");
    EXPECT_EQ(read_all(), Lines{"made again"});
    put_host(c / "S.TXT", "in place");  // the same host file, rewritten
    EXPECT_EQ(read_all(), Lines{"in place"});
    dos::FILE* w = dos->open("C:\\S.TXT", "w", nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->write("through DOS\n", 12));
    ASSERT_EQ(dos->close(w), 0);
    EXPECT_EQ(read_all(), Lines{"through DOS\n"});
    ASSERT_EQ(dos->remove("C:\\S.TXT"), 0);
    EXPECT_EQ(read_all(), Lines{"(none)"});
}

// An append takes the descriptor an earlier append left (the uninstall log
// gets one entry per file copied), and still writes where the file is now:
// what another process did to the file or its name in between counts.
TEST_F(DosTest, AppendsThroughAKeptDescriptorFollowTheHost) {
    boot();
    auto append = [&](const char* text) {
        dos::FILE* f = dos->open("C:\\LOG.TXT", "a", nullptr);
        if (f == nullptr) return false;
        const bool ok = f->write(text, std::strlen(text));
        return dos->close(f) == 0 && ok;
    };
    ASSERT_TRUE(append("one\n"));
    ASSERT_TRUE(append("two\n"));
    EXPECT_EQ(get(c / "LOG.TXT"), "one\r\ntwo\r\n");
    { std::ofstream(c / "LOG.TXT", std::ios::binary | std::ios::app) << "host\r\n\x1A"; }
    ASSERT_TRUE(append("three\n"));  // behind the host's line, over its end mark
    EXPECT_EQ(get(c / "LOG.TXT"), "one\r\ntwo\r\nhost\r\nthree\r\n");

    put_host(c / "new.tmp", "fresh\r\n");
    fs::rename(c / "new.tmp", c / "LOG.TXT");  // another file under the name
    ASSERT_TRUE(append("four\n"));
    EXPECT_EQ(get(c / "LOG.TXT"), "fresh\r\nfour\r\n");

    fs::create_hard_link(c / "LOG.TXT", top / "outside.lnk");
    ASSERT_TRUE(append("five\n"));  // the other name keeps the old contents
    EXPECT_EQ(get(c / "LOG.TXT"), "fresh\r\nfour\r\nfive\r\n");
    EXPECT_EQ(get(top / "outside.lnk"), "fresh\r\nfour\r\n");

    fs::permissions(c / "LOG.TXT", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(append("six\n"));  // read-only now: refused
    fs::permissions(c / "LOG.TXT", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(get(c / "LOG.TXT"), "fresh\r\nfour\r\nfive\r\n");

    fs::remove(c / "LOG.TXT");
    ASSERT_TRUE(append("seven\n"));  // made again
    EXPECT_EQ(get(c / "LOG.TXT"), "seven\r\n");
}

// Each closed append is on the host at once: a process killed right after
// leaves every entry it had closed, as when the log was closed for good.
TEST_F(DosTest, AppendsThroughAKeptDescriptorSurviveACrash) {
    boot();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const char* text : {"first\n", "second\n", "third\n"}) {
            dos::FILE* f = dos->open("C:\\UNINST.TXT", "a", nullptr);
            if (f == nullptr || !f->write(text, std::strlen(text)) || dos->close(f) != 0) _exit(1);
        }
        dos::FILE* open_one = dos->open("C:\\UNINST.TXT", "a", nullptr);
        if (open_one == nullptr || !open_one->write("unclosed\n", 9)) _exit(1);
        raise(SIGKILL);  // no destructor, no close
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before its crash";
    EXPECT_EQ(get(c / "UNINST.TXT"), "first\r\nsecond\r\nthird\r\n");
}

namespace {

size_t open_descriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace

// A machine holds every folder it follows open; its end must close them all,
// or a process that builds machine after machine (a fuzzer, a test binary)
// runs out of descriptors and then sees files as missing.
TEST_F(DosTest, MachinesBuiltOneAfterAnotherLeaveNoDescriptorsOpen) {
    put(c / "A.TXT", "a\r\n");
    put(c / "SUB" / "B.TXT", "b\r\n");
    put(c / "SUB" / "DEEP" / "C.TXT", "c\r\n");
    const std::string ini = "[drives]\nC = " + c.string() + "\n";
    auto one_machine = [&] {
        pc::Machine m(pc::Ini::parse(ini));
        pc::RunOptions opt;
        opt.cd = "C:\\";
        const pc::RunResult r = pc::run_headless_on(m, "TYPE C:\\SUB\\DEEP\\C.TXT", opt);
        EXPECT_EQ(r.out, "c\n");
    };
    one_machine();  // whatever is made once per process (the engine pool) is made now
    const size_t before = open_descriptors();
    for (int i = 0; i < 40; ++i) one_machine();
    EXPECT_EQ(open_descriptors(), before);
}
