// Which socket the enabler takes, which cards it accepts, what it reads from
// the CIS, and how it leaves the sockets it does not take.
#include "rig.h"

namespace enablertest {
namespace {

using Search = Rig;

// Info and version are fixed, so a card made here is reported with "X V1.0" after its product, as
// the "A refused, B taken" case expects.
std::string card(const std::string& manufacturer, const std::string& product) {
    return "card = in\nmanufacturer = " + manufacturer + "\nproduct = " + product +
           "\ninfo = X\nversion = 1.0\n";
}
// The manufacturer is the demo card's in lower case: the enabler reads and prints this card but
// does not accept it, which makes it the standard refused card below.
const std::string REFUSED = card("vantrex", "PCCARD-IDE Adapter");
const char HALF[] = "card = half\n";

// The rig puts no settings file on C:, so a successful run here reports that it used defaults.
const char OK[] = "\nInitialization using defaults completed!\n";
const char FAILED[] = "\nPCCARD not initialized!!!\n";

struct SearchCase {
    const char* what;
    std::string a, b;  // socket sections ("" = no card)
    // Appended directly to the program's path, so a non-empty value has to begin with a space.
    const char* options;
    // Each text is looked for after the end of the one before it, so a right message in the wrong
    // place fails the case.
    std::vector<std::string> messages;  // in order
    bool success;
    char configured;  // socket whose drive answers, or 0
};

// A half-inserted card is judged by how its socket is reached. Alone in socket B during a search
// it counts as present and is refused as no VANTREX card. With /SB, or after a refused card in A,
// the same socket is reported as empty. In socket A it counts as no card.
const SearchCase SEARCH_CASES[] = {
    {"card in A", DEMO_CARD, "", "", {"Found PCCARD: VANTREX PCCARD-IDE Adapter"}, true, 'A'},
    {"card in B only", "", DEMO_CARD, "", {"Found PCCARD: VANTREX"}, true, 'B'},
    {"no card", "", "", "", {"ERROR: There is no PCCARD in socket A and B !\n"}, false, 0},
    {"A refused, B taken",
     REFUSED,
     DEMO_CARD,
     "",
     {"Found PCCARD: vantrex PCCARD-IDE Adapter X V1.0\n",
      " ERROR: The PC Card in socket A is no VANTREX PC Card!\n",
      "Found PCCARD: VANTREX PCCARD-IDE Adapter"},
     true,
     'B'},
    {"A refused, B empty",
     REFUSED,
     "",
     "",
     {" ERROR: The PC Card in socket A is no VANTREX PC Card!\n",
      "ERROR: There is no PCCARD in Socket B!\n"},
     false,
     0},
    {"A refused, B half in",
     REFUSED,
     HALF,
     "",
     {" ERROR: The PC Card in socket A is no VANTREX PC Card!\n",
      "ERROR: There is no PCCARD in Socket B!\n"},
     false,
     0},
    {"half card in A is not a card",
     HALF,
     "",
     "",
     {"ERROR: There is no PCCARD in socket A and B !\n"},
     false,
     0},
    {"half card in B counts in a search",
     "",
     HALF,
     "",
     {" ERROR: The PC Card in socket B is no VANTREX PC Card!\n"},
     false,
     0},
    {"half card in B named",
     "",
     HALF,
     " /SB",
     {"ERROR: There is no PCCARD in Socket B!\n"},
     false,
     0},
    {"named socket empty",
     "",
     DEMO_CARD,
     " /SA",
     {"ERROR: There is no PCCARD in Socket A!\n"},
     false,
     0},
    {"named socket B", DEMO_CARD, DEMO_CARD, " /S:b", {"Found PCCARD: VANTREX"}, true, 'B'},
    {"other letter case refused",
     card("VANTREX", "pccard-ide adapter"),
     "",
     "",
     {" ERROR: The PC Card in socket A is no VANTREX PC Card!\n"},
     false,
     0},
    {"row 4 accepted",
     card("VANTREX", "PCCARD-IDE"),
     "",
     "",
     {"Found PCCARD: VANTREX PCCARD-IDE X"},
     true,
     'A'},
    {"row 3 accepted, strings joined",
     card("Herr Wol", "mand"),
     "",
     "",
     {"Herr Wol mand"},
     true,
     'A'},
    {"/E configures a refused card",
     REFUSED,
     "",
     " /E",
     {" ERROR: The PC Card in socket A is no VANTREX PC Card!\n", OK},
     true,
     'A'},
};

TEST_F(Search, SocketSearchAndIdentification) {
    for (const SearchCase& k : SEARCH_CASES) {
        SCOPED_TRACE(k.what);
        // Builds a new machine, so registers and windows set up by one case cannot reach the next.
        sockets(k.a, k.b);
        auto r = run(std::string("C:\\VX\\VXPOINT.EXE") + k.options);
        std::string rest = r.out;
        for (const std::string& m : k.messages) {
            size_t at = rest.find(m);
            ASSERT_NE(at, std::string::npos) << m << "\n" << r.out;
            // Cuts off everything up to the end of the match. In "A refused, B taken" the error
            // about socket A must therefore follow the vantrex line, and the VANTREX line must
            // follow that error.
            rest = rest.substr(at + m.size());
        }
        EXPECT_TRUE(has(r.out, k.success ? OK : FAILED)) << r.out;
        EXPECT_EQ(r.status, k.success ? 0 : 12);
        // Only the configured socket's card answers, and the windows are socket-wide.
        EXPECT_EQ(in(0x177) != 0xFF, k.configured != 0);
        // Socket B's registers lie 40h above socket A's, so 03h and 43h are the same register of
        // the two sockets.
        if (k.configured == 'A') {
            EXPECT_EQ(reg(0x03), 0x6F);
        }
        if (k.configured == 'B') {
            EXPECT_EQ(reg(0x43), 0x6F);
        }
    }
}

TEST_F(Search, EmptySocketsGetTheirPowerBack) {
    // Registers can be preset only after this call, because it replaces the machine; the run then
    // works on the same machine. The two sockets get different values, so a swapped restore would
    // show.
    sockets("", "");
    set_reg(0x02, 0x05);
    set_reg(0x42, 0x06);
    run("C:\\VX\\VXPOINT.EXE");
    EXPECT_EQ(reg(0x02), 0x05);
    EXPECT_EQ(reg(0x42), 0x06);

    // A socket that held a card keeps its power-up settings.
    sockets("", DEMO_CARD);
    // Only empty socket A is preset. It must come back as 05h while B, which holds the card, ends
    // with the enabler's own value.
    set_reg(0x02, 0x05);
    run("C:\\VX\\VXPOINT.EXE");
    EXPECT_EQ(reg(0x02), 0x05);
    EXPECT_EQ(reg(0x42), 0xF5);
}

// Values a refused socket must find again after the run.
const uint8_t PRESET[][2] = {{0x06, 0x20}, {0x07, 0x11}, {0x08, 0x12}, {0x09, 0x02},
                             {0x0A, 0x13}, {0x0B, 0x02}, {0x10, 0x01}, {0x11, 0x02},
                             {0x12, 0x03}, {0x13, 0x04}, {0x14, 0x05}, {0x15, 0x06}};

// Socket A is examined first and refused, then B is configured. The preset values differ from each
// other except for the two 02h in 09h and 0Bh and again in 11h, so most mixed-up restores are
// caught too.
TEST_F(Search, ARefusedSocketIsPutBack) {
    sockets(REFUSED, DEMO_CARD);
    for (auto& p : PRESET) set_reg(p[0], p[1]);
    auto r = run("C:\\VX\\VXPOINT.EXE");
    // The run has to get as far as configuring B, or unchanged registers in A would prove nothing.
    ASSERT_TRUE(has(r.out, OK));
    for (auto& p : PRESET) EXPECT_EQ(reg(p[0]), p[1]) << "A register " << int(p[0]);
    EXPECT_EQ(reg(0x46), 0xE0);  // B configured, its memory window closed
}

TEST_F(Search, WindowCloseLeavesAnEmptySocketBAlone) {
    sockets(REFUSED, "");
    // Adding 40h moves each preset to socket B: the 20h for register 06h goes to 46h.
    for (auto& p : PRESET) set_reg(uint8_t(0x40 + p[0]), p[1]);
    auto r = run("C:\\VX\\VXPOINT.EXE");
    ASSERT_TRUE(has(r.out, FAILED));
    for (auto& p : PRESET) EXPECT_EQ(reg(uint8_t(0x40 + p[0])), p[1]) << "B register " << int(p[0]);
    EXPECT_EQ(reg(0x06), 0x00);  // A as it was (its window was never on)
}

struct CisCase {
    const char* what;
    // Hex bytes of the card's tuples: a code, a link that gives the length of the body, then the
    // body.
    const char* cis;
    const char* found;  // the "Found PCCARD: " line, or nullptr for none
};

// The walk has to step by links and not look for byte values. In the second case code 10h has link
// 8, so the 15h behind it is body and no version tuple. In the third, links 3 and 4 lead to code
// 15h, whose body 02 01 gives V2.1 and whose strings are AB, C and D. In the fourth, FFh with link
// 0 does not end the walk, and the two empty strings leave three blanks before V3.0.
const CisCase CIS_CASES[] = {
    {"no version tuple", "01 03 D9 01 FF 21 02 04 01 FF", nullptr},
    {"version tuple inside another tuple's body", "10 08 15 05 04 01 41 00 42 00 FF 00", nullptr},
    {"version tuple after other tuples",
     "01 03 D9 01 FF 20 04 01 02 03 04 15 0A 02 01 41 42 00 43 00 44 00 FF",
     "Found PCCARD: AB C D V2.1\n"},
    {"zero and FFh codes have links too", "00 01 99 FF 00 15 05 03 00 41 00 00 00 FF",
     "Found PCCARD: A   V3.0\n"},
};

TEST_F(Search, CisWalk) {
    for (const CisCase& k : CIS_CASES) {
        SCOPED_TRACE(k.what);
        sockets(std::string("cis = ") + k.cis + "\n");
        auto r = run("C:\\VX\\VXPOINT.EXE");
        if (k.found) {
            EXPECT_TRUE(has(r.out, k.found)) << r.out;
        } else {
            EXPECT_FALSE(has(r.out, "Found PCCARD")) << r.out;
        }
        // Expected in every case: a card with no version tuple is refused just like one whose
        // strings name another maker.
        EXPECT_TRUE(has(r.out, " ERROR: The PC Card in socket A is no VANTREX PC Card!\n"));
        EXPECT_TRUE(has(r.out, FAILED));
    }
}

// Printing and comparing have different limits: all 200 characters must appear in the output,
// although the text kept for comparison is shorter.
TEST_F(Search, ALongStringIsPrintedWholeAndRefused) {
    // The manufacturer string alone is longer than the identification text holds.
    std::string name(200, 'V');
    std::string cis = "15 FE 04 01";
    for (size_t i = 0; i < name.size(); ++i) cis += " 56";  // 'V'
    // Ends the manufacturer string, then adds the product "P" and the info "I", each closed by a
    // zero byte; FFh follows the last one.
    cis += " 00 50 00 49 00 FF";
    sockets("cis = " + cis + "\n");
    auto r = run("C:\\VX\\VXPOINT.EXE");
    EXPECT_TRUE(has(r.out, "Found PCCARD: " + name + " P I V4.1\n")) << r.out;
    EXPECT_TRUE(has(r.out, " ERROR: The PC Card in socket A is no VANTREX PC Card!\n"));
    EXPECT_TRUE(has(r.out, FAILED));
}

// Manufacturer, blank and product make 7 + 1 + 168 = 176 characters, of which the first 26 are the
// accepted text. Cutting the text at 127 must not turn it into a match.
TEST_F(Search, LongMatchingPrefixIsStillRefused) {
    // The accepted text followed by more characters past the 127 kept.
    sockets(card("VANTREX", "PCCARD-IDE Adapter" + std::string(150, 'x')));
    auto r = run("C:\\VX\\VXPOINT.EXE");
    EXPECT_TRUE(has(r.out, " ERROR: The PC Card in socket A is no VANTREX PC Card!\n"));
}

}  // namespace
}  // namespace enablertest
