// The enabler's main path on the virtual PC: what the user reads, what the
// controller is told and in which order, and that the drive answers afterwards.
#include "rig.h"

namespace enablertest {
namespace {

using Enabler = Rig;

// Compared with the very start of the output, so the leading newline counts and nothing may be
// printed before it.
const char BANNER[] =
    "\n------------------------------------------------------------\n"
    "VANTREX PC Card Point Enabler for  ATAPI-IDE Drives Rev:638\n";
// Starts with a newline of its own. After a message that already ends its line, this gives one
// blank line before the dashes.
const char CLOSING[] = "\n------------------------------------------------------------\n";

// The image writes of the configuration pass with the defaults, in order.
const std::vector<RegAccess> DEFAULT_WRITES = {
    {0x1E, 0x00}, {0x16, 0x01}, {0x15, 0x7F}, {0x14, 0x30}, {0x13, 0xC0}, {0x12, 0xD0},
    {0x11, 0x00}, {0x10, 0xD0}, {0x0F, 0x03}, {0x0E, 0x77}, {0x0D, 0x03}, {0x0C, 0x76},
    {0x0B, 0x01}, {0x0A, 0x77}, {0x09, 0x01}, {0x08, 0x70}, {0x07, 0x99}, {0x06, 0xE1},
    {0x05, 0xB8}, {0x03, 0x6F}, {0x02, 0xF5},
};

// The 21 writes that follow the reset pulse (03h := 00h, then its old value).
std::vector<RegAccess> image_pass(const std::vector<RegAccess>& w, uint8_t soff) {
    // Stopping at i + 1 keeps w[i + 1] in range and copes with an empty or one-entry log. The
    // pulse is recognised by the pair: 00h to 03h + soff, directly followed by another write to
    // the same register. The earlier power-up write of 40h to 03h therefore does not match.
    for (size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] == RegAccess{uint8_t(0x03 + soff), 0x00} && w[i + 1].first == 0x03 + soff) {
            // Skips the two pulse writes and takes as many entries as DEFAULT_WRITES holds. A log
            // that ends early gives a shorter list, so the comparison in the test fails instead of
            // reading past the end.
            size_t end = std::min(w.size(), i + 2 + DEFAULT_WRITES.size());
            return std::vector<RegAccess>(w.begin() + long(i + 2), w.begin() + long(end));
        }
    }
    // No pulse found: the empty list can't equal the expected writes, so the calling test fails.
    return {};
}

// Moves only the register index and leaves the values alone. With soff 40h, {1Eh, 00h} becomes
// {5Eh, 00h} and {03h, 6Fh} becomes {43h, 6Fh}.
std::vector<RegAccess> shifted(const std::vector<RegAccess>& w, uint8_t soff) {
    std::vector<RegAccess> out;
    for (auto [r, v] : w) out.push_back({uint8_t(r + soff), v});
    return out;
}

TEST_F(Enabler, DefaultRunConfiguresTheDemoCardAndSaysSo) {
    auto r = run("C:\\VX\\VXPOINT.EXE");
    EXPECT_EQ(r.status, 0);
    // sizeof counts the terminating NUL of the array, hence the - 1.
    EXPECT_EQ(r.out.substr(0, sizeof BANNER - 1), BANNER);
    EXPECT_TRUE(has(r.out,
                    "WARNING: Ini-File \"C:\\VX\\VXPOINT.INI\" not found!\n"
                    "         Using defaults!\n"));
    EXPECT_TRUE(has(r.out, "Found PCCARD: VANTREX PCCARD-IDE Adapter ATAPI CD-ROM V4.1\n"));
    EXPECT_TRUE(has(r.out, "\nInitialization using defaults completed!\n" + std::string(CLOSING)));
    EXPECT_EQ(image_pass(writes(), 0x00), DEFAULT_WRITES);
}

// Socket B's registers lie 40h above those of socket A, so 42h and 43h repeat 02h and 03h for the
// other socket. The size check has to be an ASSERT because the copy below takes four entries.
TEST_F(Enabler, PowersBothSocketsBeforeTheSearch) {
    run("C:\\VX\\VXPOINT.EXE");
    auto w = writes();
    ASSERT_GE(w.size(), 4u);
    std::vector<RegAccess> first(w.begin(), w.begin() + 4);
    EXPECT_EQ(first,
              (std::vector<RegAccess>{{0x02, 0xF0}, {0x03, 0x40}, {0x42, 0xF0}, {0x43, 0x40}}));
}

TEST_F(Enabler, OpensTheSocketInOrderToReadTheCis) {
    run("C:\\VX\\VXPOINT.EXE");
    auto w = writes();
    auto at = std::find(w.begin(), w.end(), RegAccess{0x3F, 0x00});  // end of the Cirrus table
    ASSERT_NE(at, w.end());
    // Takes the 14 writes after the table: the I/O windows, then memory window 0, with 06h written
    // last. E1h has bit 0 set, which opens the memory window, and the final 00h closes every
    // window again. The CIS itself is read through memory, so it leaves no entry in this list of
    // port writes.
    std::vector<RegAccess> opened(at + 1, std::min(w.end(), at + 15));
    EXPECT_EQ(opened, (std::vector<RegAccess>{{0x0B, 0x01},
                                              {0x0A, 0x77},
                                              {0x09, 0x01},
                                              {0x08, 0x70},
                                              {0x07, 0x99},
                                              {0x06, 0xE1},
                                              {0x10, 0xD0},
                                              {0x11, 0x00},
                                              {0x12, 0xD0},
                                              {0x13, 0xC0},
                                              {0x14, 0x30},
                                              {0x15, 0x7F},
                                              {0x06, 0xE1},
                                              {0x06, 0x00}}));
}

TEST_F(Enabler, SocketBUsesOffsetRegistersWhileTheCirrusTableStaysOn3E0) {
    // The controller at 3E2h: the image goes there, the Cirrus table does not.
    sockets("", DEMO_CARD, "base = 3E2\n");
    // Has to come after sockets(), which puts base back to 3E0h.
    base = 0x3E2;
    auto r = run("C:\\VX\\VXPOINT.EXE /B3E2");
    EXPECT_TRUE(has(r.out, "Initialization using defaults completed!"));
    // writes(0x3E2) pairs index port 3E2h with data port 3E3h, so the table sent through 3E0h and
    // 3E1h is left out.
    EXPECT_EQ(image_pass(writes(0x3E2), 0x40), shifted(DEFAULT_WRITES, 0x40));

    // All but the first entry carry socket B's 40h offset, although they go to the other port
    // pair. 6Eh selects an extended register and 6Fh gives its value, so each such pair must stay
    // together and in order.
    std::vector<RegAccess> cirrus = {{0x1E, 0x00}, {0x66, 0x00}, {0x6E, 0x01}, {0x6F, 0x00},
                                     {0x6E, 0x02}, {0x6F, 0x00}, {0x6E, 0x03}, {0x6F, 0x00},
                                     {0x7A, 0x01}, {0x7B, 0x06}, {0x7C, 0x00}, {0x7D, 0x01},
                                     {0x7E, 0x0F}, {0x7F, 0x00}};
    EXPECT_EQ(writes(0x3E0), cirrus);
}

TEST_F(Enabler, CirrusRegistersReadBackAfterARun) {
    run("C:\\VX\\VXPOINT.EXE");
    EXPECT_EQ(reg(0x26), 0x00);
    EXPECT_EQ(reg(0x3A), 0x01);
    EXPECT_EQ(reg(0x3B), 0x06);
    EXPECT_EQ(reg(0x3E), 0x0F);
    // 2Fh shows whichever extended register 2Eh selects. The run leaves 03h there, so 02h is
    // selected first to read that one back.
    set_reg(0x2E, 0x02);
    EXPECT_EQ(reg(0x2F), 0x00);
}

// The decoded part follows from the dump. 09h:08h = 0170h and 0Bh:0Ah = 0177h bound I/O window 0,
// and the low digit of 03h, Fh, is IRQ 15. For the card offset, 15h:14h = 7F30h loses its top two
// bits to give 3F30h, and a shift by 12 bits makes 03F30000h. Register 06h still shows E1h because
// the dump is taken before the memory window is closed.
TEST_F(Enabler, ReportForTheDefaultWindow) {
    auto r = run("C:\\VX\\VXPOINT.EXE /I");
    const std::string expected =
        "Found PCCARD: VANTREX PCCARD-IDE Adapter ATAPI CD-ROM V4.1\n"
        "Configuration registers: 41 00 01 00 0C \n"
        "SocketA registers:      0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n"
        "                   00  83 6F F5 6F 00 B8 E1 99 70 01 77 01 76 03 77 03 \n"
        "                   10  D0 00 D0 C0 30 7F 01 00 00 00 00 00 00 00 00 00 \n"
        "                   20  00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 00 \n"
        "                   30  00 00 00 00 00 00 00 00 00 00 01 06 00 01 0F 00 \n"
        "\n"
        "It is an I/O Card\n"
        "\n"
        "I/O Window 0:\n"
        "  Start: 0170  End: 0177\n"
        "  16 Bit I/O\n"
        "  16 Bit I/O accesses are done with one wait state.\n"
        "   8 Bit I/O accesses are completed in 6 SYSCLKs.\n"
        "\n"
        "I/O Window 1:\n"
        "  Start: 0376  End: 0377\n"
        "  16 Bit I/O\n"
        "  16 Bit I/O accesses are done with one wait state.\n"
        "   8 Bit I/O accesses are completed in 6 SYSCLKs.\n"
        "Interrupts:\n"
        "  IRQ15 enabled!\n"
        "\n"
        "System Memory Window 0:\n"
        "  Startaddress: 000D0000\n"
        "    Endaddress: 000D0000\n"
        "   Card Offset: 03F30000\n"
        "\n"
        "Initialization using defaults completed!\n";
    EXPECT_EQ(after(r.out, "Found PCCARD: ").substr(0, expected.size()), expected);
}

TEST_F(Enabler, ReportOfSocketBLabelsItsRowsFrom40) {
    // No /S option is given, so the search itself has to pass the empty socket A and find the card
    // in B.
    sockets("", DEMO_CARD);
    auto r = run("C:\\VX\\VXPOINT.EXE /I");
    EXPECT_TRUE(has(r.out, "SocketB registers:      0  1"));
    EXPECT_TRUE(has(r.out, "\n                   40  83 "));
    EXPECT_TRUE(has(r.out, "\n                   50  "));
    EXPECT_TRUE(has(r.out, "\n                   60  "));
    EXPECT_TRUE(has(r.out, "\n                   70  "));
}

TEST_F(Enabler, ReportDecodesAnEightBitWindowAndNoInterrupt) {
    // The low digit of IO_CONTROL belongs to window 0: 4 means 8 bit without wait states, where
    // the default 9 means 16 bit with one. In IRQ_BYTE a low digit of 0 selects no interrupt,
    // while the 6 above it stays as in the default 6Fh.
    put_c("VX\\VXPOINT.INI", "IO_CONTROL=94\nIRQ_BYTE=60\n");
    auto r = run("C:\\VX\\VXPOINT.EXE /I");
    EXPECT_TRUE(has(r.out,
                    "I/O Window 0:\n  Start: 0170  End: 0177\n  8 bit I/O\n"
                    "  16 Bit I/O access are done without wait states.\n"
                    "  8 Bit I/O accesses are completed in 3 SYSCLKs.\n"));
    EXPECT_TRUE(has(r.out, "Interrupts:\n  IRQ not selected!\n"));
}

TEST_F(Enabler, TheDriveAnswersOnlyAfterASuccessfulRun) {
    // in() needs a machine, and none exists before the first run. All runs below share this one,
    // so each check sees what the earlier runs left behind. FFh is what a port reads when nothing
    // answers.
    sockets(DEMO_CARD);
    EXPECT_EQ(in(0x177), 0xFF);
    EXPECT_EQ(in(0x376), 0xFF);
    run("C:\\VX\\VXPOINT.EXE /?");
    EXPECT_EQ(in(0x177), 0xFF);
    run("C:\\VX\\VXPOINT.EXE /SB");  // socket B is empty
    EXPECT_EQ(in(0x177), 0xFF);

    auto r = run("C:\\VX\\VXPOINT.EXE");
    ASSERT_TRUE(has(r.out, "completed!"));
    EXPECT_NE(in(0x177), 0xFF);
    EXPECT_NE(in(0x376), 0xFF);
    out(0x177, 0x08);  // device reset: the packet-device signature
    EXPECT_EQ(in(0x174), 0x14);
    EXPECT_EQ(in(0x175), 0xEB);
    EXPECT_EQ(identify_model(), "VANTREX CD-ROM CDR-8X");
}

TEST_F(Enabler, LinearWindowFromP) {
    auto r = run("C:\\VX\\VXPOINT.EXE /P1E0");
    ASSERT_TRUE(has(r.out, "completed!"));
    EXPECT_EQ(reg(0x06), 0x60);  // 61h written, memory window closed at the end
    // 01E0h to 01EFh is one window of 16 ports. It also covers the alternate status at offset 0Eh,
    // so the second window stays at zero and the default ports no longer answer.
    EXPECT_EQ(reg(0x08), 0xE0);
    EXPECT_EQ(reg(0x09), 0x01);
    EXPECT_EQ(reg(0x0A), 0xEF);
    EXPECT_EQ(reg(0x0B), 0x01);
    for (uint8_t r2 = 0x0C; r2 <= 0x0F; ++r2) EXPECT_EQ(reg(r2), 0x00) << int(r2);
    EXPECT_EQ(in(0x177), 0xFF);
    EXPECT_EQ(identify_model(0x1E0), "VANTREX CD-ROM CDR-8X");
    EXPECT_NE(in(0x1EE), 0xFF);  // alternate status inside the linear window
}

TEST_F(Enabler, MemoryWindowClosedUnlessMPlus) {
    struct Case {
        const char* options;
        bool cis_visible;
    } cases[] = {{"", false}, {" /M", false}, {" /M-", false}, {" /M+", true}};
    for (const Case& k : cases) {
        // A fresh machine for each case, so that a window left open by one run can't show in the
        // next.
        sockets(DEMO_CARD);
        auto r = run(std::string("C:\\VX\\VXPOINT.EXE") + k.options);
        ASSERT_TRUE(has(r.out, "Initialization using defaults completed!")) << k.options;
        // CIS byte 0 (tuple 01h) and byte 5 (tuple 15h) at even addresses.
        bool visible = mem(0xD0000) == 0x01 && mem(0xD000A) == 0x15;
        EXPECT_EQ(visible, k.cis_visible) << k.options;
        // Checks the enable bit as well as its effect on memory.
        EXPECT_EQ((reg(0x06) & 0x01) != 0, k.cis_visible) << k.options;
    }
}

TEST_F(Enabler, WaitsForAKeyWithW) {
    auto r = run("C:\\VX\\VXPOINT.EXE /W", "x");
    EXPECT_FALSE(r.keys_exhausted);
    EXPECT_TRUE(has(r.out, "completed!\nPress a key to continue!\n" + std::string(CLOSING)));
    // With no key supplied, the run must report that the program asked for one; this proves that
    // it really waits.
    auto none = run("C:\\VX\\VXPOINT.EXE /W");
    EXPECT_TRUE(none.keys_exhausted);
}

TEST_F(Enabler, SettingsFileNamedAfterTheProgram) {
    put_c("VX\\VXPOINT.INI", "IRQ_BYTE=6A\n");
    put_c("VX\\VXPOINT2.INI", "IRQ_BYTE=6B\n");
    auto r = run("C:\\VX\\VXPOINT.EXE");
    EXPECT_TRUE(has(r.out, "Initialization using C:\\VX\\VXPOINT.INI completed!"));
    EXPECT_EQ(reg(0x03), 0x6A);
    // Runs on the same machine, so 6Bh must replace the 6Ah left by the first program. This shows
    // that each program reads the file with its own name.
    auto r2 = run("C:\\VX\\VXPOINT2.EXE");
    EXPECT_TRUE(has(r2.out, "Initialization using C:\\VX\\VXPOINT2.INI completed!"));
    EXPECT_EQ(reg(0x03), 0x6B);
    // C:\OTHER.INI is never created. The warning must name it even though VXPOINT.INI exists.
    auto f = run("C:\\VX\\VXPOINT.EXE /FC:\\OTHER.INI");
    EXPECT_TRUE(has(f.out, "WARNING: Ini-File \"C:\\OTHER.INI\" not found!"));
}

}  // namespace
}  // namespace enablertest
