// Option words: what each one changes, what a wrong one prints, and the help.
#include "rig.h"

namespace enablertest {
namespace {

using Options = Rig;

struct OptionCase {
    const char* options;
    const char* message;  // printed before the search, or nullptr
    bool success;
};

const OptionCase OPTION_CASES[] = {
    {"xyz", "ERROR: Error in command line! xyz\n", true},
    {"/Q", "Unknown command line parameter - Q !\n", true},
    {"-q", "Unknown command line parameter - Q !\n", true},
    {"/", "Unknown command line parameter -   !\n", true},  // no letter: shown as a blank
    {"-", "Unknown command line parameter -   !\n", true},
    {"/S:C", "Unknown Socket C testing both sockets A & B!\n", true},
    {"/S", "Unknown Socket   testing both sockets A & B!\n", true},
    {"/SB /SA", nullptr, true},   // the later word wins
    {"/SA /SB", nullptr, false},  // the later word wins: socket B, which is empty
    {"/B3E2", nullptr, false},    // no controller there
    {"/B:3E0", nullptr, true},
    {"/M /M-", nullptr, true},
};

TEST_F(Options, WordsAndTheirMessages) {
    for (const OptionCase& k : OPTION_CASES) {
        SCOPED_TRACE(k.options);
        sockets(DEMO_CARD);
        auto r = run(std::string("C:\\VX\\VXPOINT.EXE ") + k.options);
        if (k.message) {
            // Option messages come right after the banner, before the settings file.
            size_t at = r.out.find(k.message);
            ASSERT_NE(at, std::string::npos) << r.out;
            EXPECT_LT(at, r.out.find("WARNING: Ini-File")) << r.out;
        }
        EXPECT_TRUE(has(r.out, k.success ? "completed!" : "PCCARD not initialized!!!")) << r.out;
    }
}

TEST_F(Options, MemoryWindowStartInEachSpelling) {
    for (const char* option : {"/AD8", "/A:D8", "/A=D8", "/ad8"}) {
        SCOPED_TRACE(option);
        sockets(DEMO_CARD);
        auto r = run(std::string("C:\\VX\\VXPOINT.EXE /M+ ") + option);
        ASSERT_TRUE(has(r.out, "completed!")) << r.out;
        EXPECT_EQ(reg(0x10), 0xD8);
        EXPECT_EQ(reg(0x12), 0xD8);
        EXPECT_EQ(reg(0x14), 0x28);
        EXPECT_EQ(mem(0xD800A), 0x15);  // the CIS shows through the window left open
    }
}

TEST_F(Options, HelpListsTheOptionsAndEndsTheRunWithoutTouchingTheController) {
    auto r = run("C:\\VX\\VXPOINT.EXE /? /FMY.INI /5");
    const std::string help =
        "Following options are allowed:\n"
        "  /Sx    - Socket x must be 'A' or 'B'.\n"
        "  /Fname - Name of ini-file.\n"
        "  /I     - Print socket info.\n"
        "  /M+    - Leave memory window switched on.\n"
        "  /Axx   - Startaddress of 4KByte Memory-Window (default: D0 <D0000-D0FFF>)\n"
        "  /W     - Wait for pressed key at the end.\n"
        "  /Bxxx  - Socket base address (default 3E0h).\n"
        "  /Pxxx  - IDE port base address (for linear address space).\n"
        "  /5     - Switch to 43/50 lines graphics-mode.\n"
        "\nDefault ini-file is - C:\\VX\\VXPOINT.INI\n\n"
        "Useable ini-file labels:\n"
        "COREGS\t\tIO_WINDOW1\n"
        "IO_WINDOW2\t\tIO_CONTROL\n"
        "IRQ_BYTE\t\tWIN_ENABLE\n"
        "GLOBAL_CONTROL\t\tCD&GEN_CONTROL\n"
        "STSCHG_INT\t\tCSTSCHG\n"
        "  S_BYTE00  ... S_BYTE40  (numbers in hex and leading zeroes)\n\n"
        "\nPCCARD not initialized!!!\n"
        "\n------------------------------------------------------------\n";
    EXPECT_EQ(after(r.out, "Following options"), help);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(r.screen.size(), 50u);  // a later /5 still switched the screen
}

TEST_F(Options, HelpNamesAnEarlierF) {
    auto r = run("C:\\VX\\VXPOINT.EXE /FMY.INI /?");
    EXPECT_TRUE(has(r.out, "\nDefault ini-file is - MY.INI\n\n"));
}

TEST_F(Options, InfoWithADash) {
    auto r = run("C:\\VX\\VXPOINT.EXE -i");
    EXPECT_TRUE(has(r.out, "Configuration registers: 41 00 01 00 0C \n"));
}

}  // namespace
}  // namespace enablertest
