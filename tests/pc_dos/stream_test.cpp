// Text and binary streams: line reads, line ends, Ctrl-Z, appends, positions.
#include "dos_fixture.h"

namespace {

// One row: the bytes of the file on the host, the mode it is opened in, and the strings that
// successive gets calls must return. After the last of them one more gets must return null.
struct ReadCase {
    const char* name;
    std::string bytes;
    const char* mode;
    int n;  // fgets buffer size
    std::vector<std::string> reads;
    // True when the last read ran into the end of the data while still looking for a line end. It
    // stays false when the read stopped at a newline, or when the buffer filled first, as with
    // "abc" and n = 4.
    bool eof_after_last;  // feof right after the last line was returned
};

std::string repeat(char c, size_t n) { return std::string(n, c); }

}  // namespace

TEST_F(DosTest, LineReadsFollowFgets) {
    // A read returns at most n - 1 characters, so with n = 130 a line of 128 and its newline fit
    // in one read, while 129 fill it and the newline comes back alone. In the split case the CR is
    // at offset 4095, the last byte of the 4 KB block, and the LF is the first byte of the next.
    // "\x1A" and "cd" are separate literals because c and d are hex digits and would join the
    // escape.
    const ReadCase cases[] = {
        {"crlf", "a\r\nb\r\n", "r", 130, {"a\n", "b\n"}, false},
        {"last line without end", "a\r\nlast", "r", 130, {"a\n", "last"}, true},
        {"lone cr stays", "a\rb\r\n", "r", 130, {"a\rb\n"}, false},
        {"cr at the very end", "x\r", "r", 130, {"x\r"}, true},
        {"ctrl-z ends the text", "one\r\n\x1Ahidden\r\n", "r", 130, {"one\n"}, false},
        {"ctrl-z mid line",
         "ab\x1A"
         "cd",
         "r",
         130,
         {"ab"},
         true},
        {"empty lines", "\r\n\r\n", "r", 130, {"\n", "\n"}, false},
        {"empty file", "", "r", 130, {}, false},
        {"128 chars read whole",
         repeat('x', 128) + "\r\n",
         "r",
         130,
         {repeat('x', 128) + "\n"},
         false},
        {"129 chars leave the line end",
         repeat('x', 129) + "\r\n",
         "r",
         130,
         {repeat('x', 129), "\n"},
         false},
        {"200 chars in two reads",
         repeat('y', 200) + "\r\nnext\r\n",
         "r",
         130,
         {repeat('y', 129), repeat('y', 71) + "\n", "next\n"},
         false},
        {"exactly n-1 at the end", "abc", "r", 4, {"abc"}, false},
        {"help file width",
         repeat('h', 70) + "\r\n",
         "r",
         64,
         {repeat('h', 63), repeat('h', 7) + "\n"},
         false},
        {"binary keeps everything", "a\r\nb\x1A", "rb", 130, {"a\r\n", "b\x1A"}, true},
        // Lines that run over the end of the stream's 4 KB block.
        {"line across the block end",
         repeat('z', 4090) + "\r\nafter\r\n",
         "r",
         5000,
         {repeat('z', 4090) + "\n", "after\n"},
         false},
        {"cr lf split by the block end",
         repeat('z', 4095) + "\r\nafter",
         "r",
         5000,
         {repeat('z', 4095) + "\n", "after"},
         true},
        {"end mark right after the block end",
         repeat('z', 4096) + "\x1A" + "hidden",
         "r",
         5000,
         {repeat('z', 4096)},
         true},
    };
    // One boot serves all rows: T.TXT is rewritten on the host between streams, and the next open
    // has to see the new bytes.
    boot();
    for (const auto& k : cases) {
        put(c / "T.TXT", k.bytes);
        dos::FILE* f = dos->open("C:\\T.TXT", k.mode, nullptr);
        ASSERT_NE(f, nullptr) << k.name;
        std::vector<char> buf(size_t(k.n));
        for (size_t i = 0; i < k.reads.size(); ++i) {
            ASSERT_NE(f->gets(buf.data(), k.n), nullptr) << k.name << " read " << i;
            EXPECT_EQ(std::string(buf.data()), k.reads[i]) << k.name << " read " << i;
        }
        // The end flag is checked before the extra gets below, since that call sets it in every
        // row.
        EXPECT_EQ(f->eof(), k.eof_after_last) << k.name;
        EXPECT_EQ(f->gets(buf.data(), k.n), nullptr) << k.name;
        EXPECT_TRUE(f->eof()) << k.name;
        // Reaching the end, by Ctrl-Z or by running out of bytes, must not count as an error.
        EXPECT_FALSE(f->error()) << k.name;
        dos->close(f);
    }
}

TEST_F(DosTest, TextWritesUseCrLfBinaryWritesDoNot) {
    boot();
    // Without a "b" the mode means text, so "w+" translates like "w" and "wt". In binary
    // "a\nb\r\n" keeps both its bare LF and its CR LF.
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"w", "a\nb\n", "a\r\nb\r\n"},
        {"wt", "no end", "no end"},
        {"wb", "a\nb\r\n", "a\nb\r\n"},
        {"w+", "\n\n", "\r\n\r\n"},
    };
    for (const auto& [mode, text, bytes] : cases) {
        dos::FILE* f = dos->open("C:\\OUT.TXT", mode, nullptr);
        ASSERT_NE(f, nullptr) << mode;
        // The length counts the characters handed in, not the bytes stored: "a\nb\n" is 4 here and
        // 6 on disk.
        EXPECT_TRUE(f->write(text, std::strlen(text)));
        EXPECT_EQ(dos->close(f), 0);
        EXPECT_EQ(get(c / "OUT.TXT"), bytes) << mode;
    }
}

TEST_F(DosTest, AppendsGoToTheEndPastAnOldEndMark) {
    boot();
    // Only text mode drops the old end mark: "x\r\n\x1A" loses its fourth byte before "y\r\n" goes
    // on. In "ab" the mark is ordinary data and stays, and the new LF gets no CR.
    const std::tuple<const char*, std::string, std::string> cases[] = {
        {"a", "x\r\n", "x\r\ny\r\n"},
        {"a", "x\r\n\x1A", "x\r\ny\r\n"},  // the old end mark would hide the append
        {"ab", "x\x1A", "x\x1Ay\n"},
        {"a", "", "y\r\n"},
    };
    for (const auto& [mode, old, now] : cases) {
        put(c / "LOG.TXT", old);
        dos::FILE* f = dos->open("C:\\LOG.TXT", mode, nullptr);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->seek(0, dos::SEEK_FROM_START), 0);  // appends ignore the position
        EXPECT_TRUE(f->write("y\n", 2));
        EXPECT_EQ(dos->close(f), 0);
        EXPECT_EQ(get(c / "LOG.TXT"), now) << mode << " on " << old.size() << " bytes";
    }
    fs::remove(c / "LOG.TXT");
    dos::FILE* f = dos->open("C:\\LOG.TXT", "a", nullptr);  // created when missing
    ASSERT_NE(f, nullptr);
    // Nothing was written, yet closing the append stream must leave an empty file behind.
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_TRUE(fs::exists(c / "LOG.TXT"));
}

// The start-up file editing reads a file to its end in "a+" and then appends.
TEST_F(DosTest, APlusReadsFromTheStartThenAppends) {
    // The last line has no line end on purpose, so that the append has an unfinished line to
    // complete.
    put(c / "CONFIG.SYS", "FILES=30\r\nBUFFERS=20");
    boot();
    dos::FILE* f = dos->open("C:\\CONFIG.SYS", "a+", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), (std::vector<std::string>{"FILES=30\n", "BUFFERS=20"}));
    EXPECT_TRUE(f->eof());
    // The first newline ends the open BUFFERS=20 line and the second adds an empty one. The write
    // follows the reads directly, with no seek, although the stream has already met its end.
    EXPECT_TRUE(f->write("\n\n", 2));
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(c / "CONFIG.SYS"), "FILES=30\r\nBUFFERS=20\r\n\r\n");

    fs::remove(c / "CONFIG.SYS");
    f = dos->open("C:\\CONFIG.SYS", "a+", nullptr);
    ASSERT_NE(f, nullptr);
    // "a+" creates a missing file, so the first read finds the end at once instead of failing at
    // open.
    EXPECT_TRUE(lines(f).empty());
    EXPECT_TRUE(f->write("\n", 1));
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(c / "CONFIG.SYS"), "\r\n");
}

TEST_F(DosTest, RPlusWritesInPlace) {
    put(c / "DATA.BIN", "abcdef");
    boot();
    dos::FILE* f = dos->open("C:\\DATA.BIN", "r+b", nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->seek(2, dos::SEEK_FROM_START), 0);
    // Offsets 2 and 3 are overwritten and the file keeps its length. The getc that follows has no
    // seek or flush between, so the stream itself must switch from writing to reading at offset 4,
    // which leaves tell at 5.
    EXPECT_TRUE(f->write("XY", 2));
    EXPECT_EQ(f->getc(), 'e');
    EXPECT_EQ(f->tell(), 5);
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(c / "DATA.BIN"), "abXYef");
    // Unlike "w+" and "a+", "r+" needs the file to exist.
    EXPECT_EQ(dos->open("C:\\MISSING.BIN", "r+", nullptr), nullptr);
}

// The copy step remembers its place in the script, closes everything for a
// disk change and carries on from there in the reopened file.
TEST_F(DosTest, TellIsAByteOffsetThatSurvivesReopening) {
    put(c / "VXINST.INI", "[FILES]\r\n0|1|A.EXE\r\n0|2|B.EXE\r\n[CONFIG]\r\n");
    boot();
    dos::FILE* f = dos->open("C:\\VXINST.INI", "r", nullptr);
    ASSERT_NE(f, nullptr);
    char buf[130];
    ASSERT_NE(f->gets(buf, sizeof buf), nullptr);
    ASSERT_NE(f->gets(buf, sizeof buf), nullptr);
    // The two gets calls returned 8 + 10 characters, because each CR LF became one newline. The
    // position must still count the bytes on disk, or the seek after reopening would land inside a
    // line.
    long at = f->tell();
    EXPECT_EQ(at, 20);  // 9 + 11 bytes on disk
    dos->close_all(nullptr);
    f = dos->open("C:\\VXINST.INI", "r", nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->seek(at, dos::SEEK_FROM_START), 0);
    ASSERT_NE(f->gets(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "0|2|B.EXE\n");

    // The file ends in "]\r\n", so three bytes back from the end is the bracket.
    EXPECT_EQ(f->seek(-3, dos::SEEK_FROM_END), 0);
    EXPECT_EQ(f->getc(), ']');
    // A position before the start and an unknown origin are both refused with a nonzero result.
    EXPECT_NE(f->seek(-1, dos::SEEK_FROM_START), 0);
    EXPECT_NE(f->seek(0, 7), 0);
    dos->close(f);
}

TEST_F(DosTest, UngetcGivesTheCharacterBack) {
    put(c / "U.TXT", "ab");
    boot();
    dos::FILE* f = dos->open("C:\\U.TXT", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getc(), 'a');
    // The character given back need not be the one that was read: the next getc returns 'Z', not
    // the file's 'a'. The position steps back by one all the same, from 1 to 0.
    EXPECT_EQ(f->ungetc('Z'), 'Z');
    EXPECT_EQ(f->tell(), 0);
    EXPECT_EQ(f->getc(), 'Z');
    EXPECT_EQ(f->getc(), 'b');
    EXPECT_EQ(f->getc(), dos::END);
    EXPECT_TRUE(f->eof());
    EXPECT_EQ(f->ungetc('b'), 'b');  // clears the end
    EXPECT_FALSE(f->eof());
    EXPECT_EQ(f->getc(), 'b');
    // END is not a character, so there is nothing to give back and the call returns END.
    EXPECT_EQ(f->ungetc(dos::END), dos::END);
    dos->close(f);
}

TEST_F(DosTest, BinaryBlocksRoundTrip) {
    boot();
    // The explicit length is needed because the data starts with a NUL. The bytes are those that
    // text mode would treat specially, plus FFh, which must not be mistaken for END.
    const std::string data("\0\x1A\r\n\xFF\n", 6);
    dos::FILE* f = dos->open("C:\\B.BIN", "wb", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->write(data.data(), data.size()));
    EXPECT_EQ(dos->close(f), 0);
    f = dos->open("C:\\B.BIN", "rb", nullptr);
    ASSERT_NE(f, nullptr);
    char back[16] = {};
    // Eight items of 2 bytes are asked for and 6 bytes exist, so the count is 3 items, and the
    // short read sets the end flag.
    EXPECT_EQ(f->read(back, 2, 8), 3u);  // whole items only
    EXPECT_EQ(std::string(back, 6), data);
    EXPECT_TRUE(f->eof());
    dos->close(f);
}

// The installer reads the script through two streams at once.
TEST_F(DosTest, TwoStreamsOnOneFileReadIndependently) {
    put(c / "S.INI", "1\r\n2\r\n");
    boot();
    dos::FILE* a = dos->open("C:\\S.INI", "r", nullptr);
    // The same file under a lower-case name: letter case does not matter in a DOS path.
    dos::FILE* b = dos->open("c:\\s.ini", "r", nullptr);
    ASSERT_TRUE(a && b);
    char buf[130];
    ASSERT_NE(a->gets(buf, sizeof buf), nullptr);
    EXPECT_EQ(lines(b), (std::vector<std::string>{"1\n", "2\n"}));
    EXPECT_EQ(lines(a), std::vector<std::string>{"2\n"});
    dos->close(a);
    dos->close(b);
}

TEST_F(DosTest, WrongDirectionAndBadModesFailCleanly) {
    put(c / "R.TXT", "text");
    put(c / "DIR" / "KEEP", "");
    boot();
    // The rejected forms show the grammar: r, w or a comes first, "+" appears at most once, t and
    // b exclude each other, and other letters are refused.
    for (const char* bad : {"", "x", "rw", "r++", "rtb", "bt", "w+x"}) {
        EXPECT_EQ(dos->open("C:\\R.TXT", bad, nullptr), nullptr) << bad;
    }
    // This reads the error left by the last mode in the list.
    EXPECT_EQ(dos->last_error(), pc::DosError::invalid_access);
    EXPECT_EQ(dos->open("C:\\DIR", "r", nullptr), nullptr);
    EXPECT_EQ(dos->open("C:\\NOFILE.TXT", "r", nullptr), nullptr);
    EXPECT_EQ(dos->last_error(), pc::DosError::file_not_found);
    // A missing directory is reported differently from a missing file in an existing directory.
    EXPECT_EQ(dos->open("C:\\NODIR\\X.TXT", "w", nullptr), nullptr);
    EXPECT_EQ(dos->last_error(), pc::DosError::path_not_found);

    dos::FILE* r = dos->open("C:\\R.TXT", "r", nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->write("x", 1));
    EXPECT_TRUE(r->error());
    EXPECT_EQ(dos->close(r), 0);  // nothing of the file was lost
    EXPECT_EQ(get(c / "R.TXT"), "text");

    dos::FILE* w = dos->open("C:\\W.TXT", "w", nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getc(), dos::END);
    EXPECT_TRUE(w->eof());  // so that a loop on feof ends
    dos->close(w);
    // The pointer is stale by now, so close has to recognise that it no longer belongs to an open
    // stream.
    EXPECT_EQ(dos->close(w), -1);  // already closed
}

TEST_F(DosTest, ReadOnlyFilesCanBeReadButNotChanged) {
    put(c / "RO.TXT", "keep");
    fs::permissions(c / "RO.TXT",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    boot();
    // Every mode that could change the file is refused at open, before any write is tried.
    for (const char* mode : {"w", "a", "r+", "w+"}) {
        EXPECT_EQ(dos->open("C:\\RO.TXT", mode, nullptr), nullptr) << mode;
        EXPECT_EQ(dos->last_error(), pc::DosError::access_denied);
    }
    EXPECT_NE(dos->remove("C:\\RO.TXT"), 0);
    dos::FILE* f = dos->open("C:\\RO.TXT", "r", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lines(f), std::vector<std::string>{"keep"});
    dos->close(f);
    EXPECT_EQ(get(c / "RO.TXT"), "keep");
}

// A new name shows only once its stream has closed cleanly: while it is
// written (and after a run killed meanwhile) there is no cut file under it.
TEST_F(DosTest, WShowsANewNameAtCloseAndReplacesAnOldOneAtClose) {
    put(c / "OLD.TXT", "old\r\n");
    boot();
    dos::FILE* f = dos->open("C:\\NEW.TXT", "w", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->write("new\n", 4));
    // Even flushed data must not bring the name into view: neither a DOS search nor the host
    // directory may show it before close.
    ASSERT_EQ(f->flush(), 0);
    dos::ffblk b{};
    EXPECT_EQ(dos->findfirst("C:\\NEW.TXT", &b, 0), -1);
    EXPECT_FALSE(fs::exists(c / "NEW.TXT"));
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(c / "NEW.TXT"), "new\r\n");
    EXPECT_EQ(dos->findfirst("C:\\NEW.TXT", &b, 0), 0);
    // Four characters were written, but the directory entry gives the size on disk, with the CR
    // added.
    EXPECT_EQ(b.size, 5u);

    f = dos->open("C:\\OLD.TXT", "w+", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->write("fresh\n", 6));
    // "w+" can read back its own new contents before close, with CR LF turned into LF again.
    ASSERT_EQ(f->seek(0, dos::SEEK_FROM_START), 0);
    EXPECT_EQ(lines(f), std::vector<std::string>{"fresh\n"});
    EXPECT_EQ(dos->close(f), 0);
    EXPECT_EQ(get(c / "OLD.TXT"), "fresh\r\n");
    EXPECT_EQ(names(c), "NEW.TXT OLD.TXT");  // no work files left
}

TEST_F(DosTest, CloseAllClosesOnlyTheOwnersStreams) {
    put(c / "A.TXT", "a");
    boot();
    // The owners are mere tags: no Program exists at these addresses, so the streams may compare
    // the pointers but not follow them.
    auto* p1 = reinterpret_cast<pc::Program*>(0x10);
    auto* p2 = reinterpret_cast<pc::Program*>(0x20);
    dos::FILE* a = dos->open("C:\\A.TXT", "r", p1);
    dos::FILE* b = dos->open("C:\\A.TXT", "r", p1);
    dos::FILE* out = dos->open_sink([](const char*, size_t) { return true; }, p1);
    dos::FILE* other = dos->open("C:\\A.TXT", "r", p2);
    // The second argument is spared, so only a and b count here. The next call, without it, closes
    // the sink, and a third finds nothing left.
    EXPECT_EQ(dos->close_all(p1, out), 2);
    EXPECT_FALSE(dos->is_open(a));
    EXPECT_FALSE(dos->is_open(b));
    EXPECT_TRUE(dos->is_open(out));
    EXPECT_TRUE(dos->is_open(other));
    EXPECT_EQ(dos->close_all(p1), 1);
    EXPECT_EQ(dos->close_all(p1), 0);
}

TEST_F(DosTest, SinkStreamsSeeRawBytesAndReportFailure) {
    boot();
    std::string got;
    bool accept = true;
    // The callback holds references to got and accept, so both must outlive the stream. What it
    // returns decides whether the write succeeded.
    dos::FILE* f = dos->open_sink(
        [&](const char* d, size_t n) {
            if (accept) got.append(d, n);
            return accept;
        },
        nullptr);
    EXPECT_TRUE(f->write("a\nb", 3));
    EXPECT_EQ(got, "a\nb");  // binary: no line-end translation
    accept = false;
    EXPECT_FALSE(f->write("c", 1));
    EXPECT_TRUE(f->error());
    // The refused write is remembered, so close reports the loss too.
    EXPECT_EQ(dos->close(f), dos::END);
}

// A copy from stream to stream, by the host: files that fit one block and
// files that do not (those go by the kernel's own copy), into a new file, an
// append behind old contents, and from a source read part-way already.
TEST_F(DosTest, HostCopiesCarryEveryByteWhateverTheSize) {
    for (size_t size :
         {size_t(0), size_t(1), size_t(4096), size_t(65536), size_t(65537), size_t(300000)}) {
        SCOPED_TRACE(size);
        std::string data(size, '\0');
        // The i / 251 term breaks the 256-byte period of i * 131. Without it, blocks copied in the
        // wrong order or from a shifted offset could still compare equal.
        for (size_t i = 0; i < size; ++i) data[i] = char((i * 131 + i / 251) % 256);
        put(c / "SRC.BIN", data);
        put(c / "OLD.BIN", "old");
        fs::remove(c / "NEW.BIN");
        boot();
        dos::FILE* in = dos->open("C:\\SRC.BIN", "rb", nullptr);
        dos::FILE* out = dos->open("C:\\NEW.BIN", "wb", nullptr);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        // With true as the second argument the copy also takes over the source's write time, which
        // is compared once both streams are closed.
        EXPECT_EQ(out->copy_from(*in, true), dos::FILE::Copied::ok);
        EXPECT_EQ(dos->close(in), 0);
        EXPECT_EQ(dos->close(out), 0);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 300000 bytes.
        EXPECT_TRUE(get(c / "NEW.BIN") == data);
        EXPECT_EQ(fs::last_write_time(c / "NEW.BIN"), fs::last_write_time(c / "SRC.BIN"));

        in = dos->open("C:\\SRC.BIN", "rb", nullptr);
        out = dos->open("C:\\OLD.BIN", "ab", nullptr);
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        // After one getc the stream may have buffered far more than one byte, but the copy must
        // start at the reader's position, 1. A one-byte source therefore adds nothing to "old",
        // and an empty one has no byte to read.
        if (size > 0) {
            EXPECT_EQ(in->getc(), static_cast<unsigned char>(data[0]));
        }
        EXPECT_EQ(out->copy_from(*in), dos::FILE::Copied::ok);
        EXPECT_EQ(dos->close(in), 0);
        EXPECT_EQ(dos->close(out), 0);
        EXPECT_TRUE(get(c / "OLD.BIN") == "old" + data.substr(size > 0 ? 1 : 0));
        // The machine is taken down before the next size rewrites the files and boots again.
        dos.reset();
    }
}

// Text reads in blocks give what the text holds with CR LF as LF (a lone CR
// stays) up to a Ctrl-Z, whatever the block size and wherever a CR LF falls
// against the stream's buffer.
TEST_F(DosTest, TextBlockReadsTurnCrLfIntoLfUpToCtrlZ) {
    std::string text;
    // A fixed seed gives the same text on each run, so a failure can be repeated. The
    // multiplication wraps, which is well defined for unsigned values.
    uint32_t seed = 7;
    for (int i = 0; i < 70000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int r = int(seed >> 16) % 10;
        // About one character in ten is a CR and one in ten an LF, the rest being 'c' to 'j'. That
        // yields some 700 CR LF pairs at irregular offsets, along with lone CRs and lone LFs.
        text += r == 0 ? '\r' : r == 1 ? '\n' : char('a' + r);
    }
    // The literal is split after \x1A because the "a" of "after" is a hex digit and would become
    // part of the escape.
    std::string tail =
        "end\r\n\x1A"
        "after";
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR is dropped only when an LF follows. If the random part ends in a CR it is kept,
        // since the tail goes on with "e".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        expected += text[i];
    }
    expected += "end\n";
    put(c / "T.TXT", text + tail);
    boot();
    // Blocks of 1 force each CR LF to be resolved across the caller's reads, 7 and 4095 drift
    // against the stream's 4 KB buffer, and 65536 spans many buffers in one call.
    for (size_t block : {size_t(1), size_t(7), size_t(4095), size_t(65536)}) {
        SCOPED_TRACE(block);
        dos::FILE* f = dos->open("C:\\T.TXT", "r", nullptr);
        ASSERT_NE(f, nullptr);
        std::string got;
        std::vector<char> buf(block);
        // Items of one byte make the result a byte count. The loop stops at the first read that
        // returns 0, which has to happen at the Ctrl-Z.
        for (size_t n; (n = f->read(buf.data(), 1, block)) > 0;) got.append(buf.data(), n);
        EXPECT_TRUE(got == expected) << got.size() << " bytes against " << expected.size();
        EXPECT_EQ(dos->close(f), 0);
    }
}
