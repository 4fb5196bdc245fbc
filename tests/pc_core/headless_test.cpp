// Programs run headless as a user would run them: keys from a list, the screen,
// standard output, tones and the trace checked afterwards.
#include "pc/front/headless.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixture.h"
#include "pc/api.h"
#include "pc/dos/program.h"
#include "pc/machine/machine.h"

namespace {

// Runs a C++ function as a program on C: of a throwaway machine. A test that needs more settings
// fills extra_ini before it calls run, because the text is joined into the INI there.
class HeadlessRun : public ::testing::Test {
  protected:
    pctest::TempDir tmp;
    std::string extra_ini;

    // Registers `main` as a program file on C: and runs it (with `tail`).
    pc::RunResult run(pc::ProgramMain main, const std::string& keys, pc::RunOptions opt = {},
                      const std::string& tail = "") {
        // The number goes on counting across tests, so no two runs in this process register the
        // same program name or share an EXE name.
        static int count = 0;
        std::string name = "T" + std::to_string(++count);
        pc::register_program("PCCORE-" + name, std::move(main));
        // The id in the EXE must equal the one just registered, since it ties the file on C: to
        // the function.
        auto exe = pc::make_exe("PCCORE-" + name, {0x90});
        pctest::write_file(tmp.path() / "c" / (name + ".EXE"), std::string(exe.begin(), exe.end()));
        std::filesystem::create_directories(tmp.path() / "a1");
        std::filesystem::create_directories(tmp.path() / "a2");
        // Drive A: gets two folders parted by ';', a set of two disks that disk:N tokens choose
        // from.
        std::string ini = "[drives]\nC = " + (tmp.path() / "c").string() +
                          "\nA = " + (tmp.path() / "a1").string() + ";" +
                          (tmp.path() / "a2").string() + "\n" + extra_ini;
        // The keys argument replaces whatever opt.keys held. The tail is joined directly to the
        // program path, so it has to bring its own leading space.
        opt.keys = keys;
        return pc::run_headless(pc::Ini::parse(ini), "C:\\" + name + ".EXE" + tail, opt);
    }
};

TEST_F(HeadlessRun, KeysRunningOutEndWith125AndTheScreenAsItWas) {
    auto r = run(
        [](pc::Program&) {
            con::go_to(1, 1);
            con::put_string("Press two keys");
            con::get_key();
            con::go_to(1, 2);
            con::put_string("one more");
            con::get_key();
            con::clear_screen();  // never reached
            return 0;
        },
        "Enter");
    // Enter serves the first get_key; the second finds the list empty and ends the program there,
    // so its return value of 0 is never used.
    EXPECT_EQ(r.status, 125);
    EXPECT_TRUE(r.keys_exhausted);
    ASSERT_EQ(r.screen.size(), 25u);
    EXPECT_EQ(r.row(1).substr(0, 14), "Press two keys");
    EXPECT_EQ(r.row(2).substr(0, 8), "one more");
}

TEST_F(HeadlessRun, ExitStatusAndStandardOutputAsUtf8) {
    auto r = run(
        [](pc::Program& p) {
            // The literal is split after \x87 because a hex escape takes in all hex digits that
            // follow, and the 'a' of "ais" is one.
            dos::printf(
                "Fran\x87"
                "ais %d args\n",
                p.argc());
            return 7;
        },
        "", {}, " /A /B");
    EXPECT_EQ(r.status, 7);
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_EQ(r.out, "Fran\u00e7ais 3 args\n");
    // Rows are UTF-8, and the c cedilla takes two bytes, so 7 bytes cover six characters.
    EXPECT_EQ(r.row(1).substr(0, 7), "Fran\u00e7a");  // the text went through the screen too
}

TEST_F(HeadlessRun, ExtendedKeysComeInTwoStepsAndDrainingEatsNothing) {
    std::vector<int> got;
    auto r = run(
        [&](pc::Program&) {
            while (con::key_ready()) con::get_key();  // a drain before asking
            // The five reads are 0 and 3Bh for F1, one for 'e', then 0 and 50h for Down. PgDn is
            // left for the BIOS call, which returns the whole word 5100h at once.
            for (int i = 0; i < 5; ++i) got.push_back(con::get_key());
            got.push_back(con::bios_key_wait());
            return 0;
        },
        "F1,e,Down,PgDn");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(got, (std::vector<int>{0, 0x3B, 'e', 0, 0x50, 0x5100}));
}

TEST_F(HeadlessRun, DiskTokenChangesTheDiskInDriveA) {
    pctest::write_file(tmp.path() / "a2" / "DISK2.ID", "2");
    std::vector<int> seen;
    auto r = run(
        [&](pc::Program&) {
            // Only the second disk holds the file, so whether it opens tells which disk is in the
            // drive.
            auto look = [&] {
                dos::FILE* f = dos::fopen("A:\\DISK2.ID", "r");
                seen.push_back(f != nullptr);
                if (f) dos::fclose(f);
            };
            look();
            // Reading a key takes the disk token first, which swaps the disk, and then returns
            // Enter. The program sees a single key press, and the look before it still finds disk
            // 1.
            con::get_key();  // "insert disk 2 and press a key"
            look();
            return 0;
        },
        "disk:2,Enter");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST_F(HeadlessRun, DiskTokenBeyondTheSetIsRefused) {
    // The program reads no key, so the refusal does not wait until the token's turn comes.
    EXPECT_THROW(run([](pc::Program&) { return 0; }, "disk:3"), std::invalid_argument);
}

TEST_F(HeadlessRun, DirectWritesWrapWithoutScrolling) {
    auto r = run(
        [](pc::Program&) {
            con::text_attr(0x17);
            con::go_to(1, 1);
            con::put_string("top line");
            con::go_to(75, 25);
            // Columns 75 to 80 are six cells: 0 to 4 fill the first five and 5 lands in column 80.
            // A scroll at this point would push "top line" out of row 1.
            con::put_string("0123456789");
            return 0;
        },
        "");
    EXPECT_EQ(r.row(1).substr(0, 8), "top line");
    // Past the last cell the cursor stays on it: 6 to 9 land there in turn.
    EXPECT_EQ(r.row(25).substr(74), "012349");
    EXPECT_EQ(r.attr(80, 25), 0x17);
}

TEST_F(HeadlessRun, ScreenSaveAndRestoreThroughVideoMemory) {
    // The mono adapter has its text memory at segment B000h, which the peek below relies on.
    extra_ini = "[video]\nadapter = mono\n";
    uint16_t segment = 0;
    auto r = run(
        [&](pc::Program&) {
            segment = con::video_segment();
            con::go_to(1, 1);
            con::text_attr(0x70);
            con::put_string("saved");
            // 80 x 25 cells of two bytes each, character and attribute, make 4000.
            std::vector<uint8_t> buf(4000);
            con::read_video(buf.data(), buf.size());
            con::clear_screen();
            con::put_string("gone");
            con::write_video(buf.data(), buf.size());
            // The result of the check inside the program leaves it as the exit status, where the
            // test can read it.
            return hw::peek(0xB000, 0) == 's' ? 0 : 1;
        },
        "");
    EXPECT_EQ(segment, 0xB000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.row(1).substr(0, 5), "saved");
    EXPECT_EQ(r.attr(1, 1), 0x70);
}

TEST_F(HeadlessRun, TimerHookCalibratesAndDisabledTicksAreLost) {
    extra_ini = "[cpu]\nloop_ns = 1000\n";
    uint32_t per_second = 0, lost_gap = 0;
    run(
        [&](pc::Program&) {
            // As the adapter search does: count loop passes in 18 hooked ticks.
            int limit = 2;
            hw::Vector old = hw::get_vector(8);
            hw::set_vector(8, [&] {
                // Stopping at 0 keeps a further tick from taking the counter below it, which would
                // set a wait loop going again.
                if (limit) --limit;
                old();
            });
            while (limit) hw::spin();
            // The two ticks waited for first bring the program to a tick edge. Counting from the
            // middle of a tick would make the first of the 18 too short.
            limit = 18;
            while (limit) {
                hw::spin();
                ++per_second;
            }
            // The hook refers to local variables of this function, so it has to be gone before
            // they are.
            hw::set_vector(8, old);
            uint32_t before = hw::ticks();
            hw::disable();
            for (int i = 0; i < 2000000; ++i) hw::spin();  // two seconds with interrupts off
            hw::enable();
            // Two seconds would normally bring about 36 ticks. A gap of 0 shows that enabling
            // interrupts does not deliver them late.
            lost_gap = hw::ticks() - before;
            return 0;
        },
        "");
    // At 1000 ns a pass, 18 ticks of 54925.4 us give about 988657 passes. Despite its name,
    // per_second covers these 18 ticks, a little less than a second.
    EXPECT_NEAR(double(per_second), 18 * 54925.4, 2.0);
    EXPECT_EQ(lost_gap, 0u);
}

TEST_F(HeadlessRun, TonesAreRecordedWithTheirTimes) {
    auto r = run(
        [](pc::Program&) {
            // Starting the tone after 10 ms shows that times are counted from the start and not
            // from the first tone.
            con::delay(10);
            con::sound(440);
            con::delay(100);
            con::nosound();
            return 0;
        },
        "");
    using T = std::pair<double, unsigned>;
    EXPECT_EQ(r.tones, (std::vector<T>{{10.0, 440}, {110.0, 0}}));
}

TEST_F(HeadlessRun, TraceFileHoldsThePortAccesses) {
    pc::RunOptions opt;
    opt.trace_path = (tmp.path() / "trace.txt").string();
    run(
        [](pc::Program&) {
            hw::out(0x2E0, 0x01);
            // No device is configured at this port here, so the read gives FFh, and it is traced
            // all the same.
            return hw::in(0x2E1) == 0xFF ? 0 : 1;
        },
        "", opt);
    std::ifstream f(opt.trace_path);
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_NE(text.str().find("OUT 02E0 01\nIN 02E1 FF\n"), std::string::npos) << text.str();
}

TEST_F(HeadlessRun, StartOptionsSetEnvironmentAndDirectory) {
    // The start folder must exist on the host before the run, or the cd option is refused.
    std::filesystem::create_directories(tmp.path() / "c" / "VX");
    pc::RunOptions opt;
    // The second name is given in lower case and looked up in capitals below, so names have to
    // match without regard to case.
    opt.set = {"TEMP=C:\\TMP", "blaster=A220"};
    opt.cd = "C:\\VX";
    std::string temp, blaster, cwd;
    auto r = run(
        [&](pc::Program&) {
            // A null result becomes an empty string, so a lost variable fails the comparison
            // instead of crashing the test.
            temp = dos::getenv("TEMP") ? dos::getenv("TEMP") : "";
            blaster = dos::getenv("BLASTER") ? dos::getenv("BLASTER") : "";
            char buf[80];
            cwd = dos::getcwd(buf, sizeof buf) ? buf : "";
            return 0;
        },
        "", opt, "");
    (void)r;
    EXPECT_EQ(temp, "C:\\TMP");
    EXPECT_EQ(blaster, "A220");
    EXPECT_EQ(cwd, "C:\\VX");
}

TEST_F(HeadlessRun, BadCdIsRefused) {
    // The three are a folder that does not exist, a drive without a mapping, and a bare name
    // without drive or root.
    for (const char* cd : {"C:\\NOPE", "Q:\\", "VX"}) {
        pc::RunOptions opt;
        opt.cd = cd;
        EXPECT_THROW(run([](pc::Program&) { return 0; }, "", opt), std::invalid_argument) << cd;
    }
}

TEST_F(HeadlessRun, WindowsCheckThroughTheInterruptService) {
    extra_ini = "[windows]\nrunning = enhanced 4.00\n";
    uint16_t ax = 0;
    run(
        [&](pc::Program&) {
            hw::Regs r;
            r.ax = 0x1600;
            hw::interrupt(0x2F, r);
            ax = r.ax;
            return 0;
        },
        "");
    // AL carries the major version and AH the minor one, so 4.00 reads as 0004h.
    EXPECT_EQ(ax, 0x0004);
}

TEST_F(HeadlessRun, FiftyLinesAfterTheFontSwitch) {
    int rows = 0;
    auto r = run(
        [&](pc::Program&) {
            con::set_lines(50);
            rows = con::rows();
            con::go_to(1, 50);
            con::put_string("bottom");
            return hw::peek(0x40, 0x84);
        },
        "");
    EXPECT_EQ(rows, 50);
    // The byte at 0040:0084h holds the number of the last row counted from 0, so 50 lines give 49.
    // The program returns it as its status.
    EXPECT_EQ(r.status, 49);
    ASSERT_EQ(r.screen.size(), 50u);
    EXPECT_EQ(r.row(50).substr(0, 6), "bottom");
}

}  // namespace
