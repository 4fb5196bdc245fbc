// What tells VXPOINT2 from VXPOINT, on the virtual PC and through the logic's
// own platform interface (where the waits and the file names can be seen).
#include <cstdio>
#include <string>
#include <vector>

#include "enabler/platform.h"
#include "enabler/vxpoint.h"
#include "rig.h"

namespace enablertest {
namespace {

using Builds = Rig;

// These tests pin down where the two builds differ, at two levels. The table cases run the EXE on
// the rig's virtual PC with a described card and look at the printed text. The Logic tests call
// vxpoint::vxpoint directly through run_logic with a Recorder as the platform, which answers at
// once and stores waits, key reads and opened file names for the test to check. Each run there
// needs a new Recorder, since its lists only grow.
struct BuildCase {
    const char* exe;
    const char* manufacturer;
    const char* product;
    const char* title;
    const char* expected;  // text after " V1.0\n"
};

// Cards are paired so that both builds meet the same texts; VANTREX with PCCARD-IDE passes in
// VXPOINT and fails in VXPOINT2. VXPOINT also takes "vantre" with "eeeex", so its check is no
// plain comparison with the maker's name. The blank before ERROR belongs to VXPOINT's text alone
// and counts, because the match starts right after the version line.
const BuildCase BUILD_CASES[] = {
    {"VXPOINT", "VANTREX", "PCCARD-IDE", "Rev:638", "\nInitialization using"},
    {"VXPOINT2", "VANTREX", "PCCARD-IDE", "Rev:616",
     "ERROR: The PC Card in socket A is no VANTREX PC Card!\n"},
    {"VXPOINT", "vantrex", "PCCARD-IDE Adapter", "Rev:638",
     " ERROR: The PC Card in socket A is no VANTREX PC Card!\n"},
    {"VXPOINT2", "vantrex", "PCCARD-IDE Adapter", "Rev:616",
     "ERROR: The PC Card in socket A is no VANTREX PC Card!\n"},
    {"VXPOINT2", "VANTREX", "PCCARD-IDE Adapter", "Rev:616", "\nInitialization using"},
    {"VXPOINT", "vantre", "eeeex", "Rev:638", "\nInitialization using"},
    {"VXPOINT2", "vantre", "eeeex", "Rev:616",
     "ERROR: The PC Card in socket A is no VANTREX PC Card!\n"},
};

TEST_F(Builds, TitleAndAcceptedTexts) {
    for (const BuildCase& k : BUILD_CASES) {
        SCOPED_TRACE(std::string(k.exe) + " " + k.manufacturer + k.product);
        sockets(std::string("card = in\nmanufacturer = ") + k.manufacturer +
                "\nproduct = " + k.product + "\ninfo = X\nversion = 1.0\n");
        auto r = run(std::string("C:\\VX\\") + k.exe + ".EXE");
        EXPECT_TRUE(
            has(r.out, std::string("\nVANTREX PC Card Point Enabler for  ATAPI-IDE Drives ") +
                           k.title + "\n"));
        // The card's info and version texts anchor the match, so the verdict must be the very next
        // thing printed.
        EXPECT_TRUE(has(r.out, std::string(" X V1.0\n") + k.expected)) << r.out;
    }
}

// A machine with nothing at the controller's ports: the run finds no card.
class Recorder : public vxpoint::Platform {
  public:
    std::string out;
    std::vector<unsigned> delays;
    std::vector<std::string> opened;
    // While this is empty, open_settings reports that the file is missing and the logic falls back
    // to its defaults.
    std::vector<std::string> lines;  // the settings file, when one is "there"
    size_t next = 0;
    int keys = 0;

    // Zero from the ports is what makes the logic report both sockets empty.
    uint8_t inp(uint16_t) override { return 0x00; }
    void outp(uint16_t, uint8_t) override {}
    uint8_t peekb(uint16_t, uint16_t) override { return 0x00; }
    void pokeb(uint16_t, uint16_t, uint8_t) override {}
    void vprint(const char* fmt, va_list ap) override {
        // One print call keeps at most 511 characters; anything longer is cut.
        char buf[512];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        out += buf;
    }
    int getch() override {
        ++keys;
        return 'x';
    }
    void delay(unsigned ms) override { delays.push_back(ms); }
    // The name is recorded before the answer is known, so a test can check which file was asked
    // for without supplying one. Opening also rewinds to the first line.
    bool open_settings(const char* name) override {
        opened.push_back(name);
        next = 0;
        return !lines.empty();
    }
    // Follows fgets in returning null at the end and cutting a line to n - 1 characters, but the
    // text carries no line end unless the test put one in.
    char* read_line(char* buf, int n) override {
        if (next >= lines.size()) return nullptr;
        std::snprintf(buf, size_t(n), "%s", lines[next++].c_str());
        return buf;
    }
    void close_settings() override {}
    void lines_43_50() override {}
};

// The arguments are taken by value because argv needs writable characters that stay in place until
// the logic returns. The closing null is not counted in argc.
uint16_t run_logic(Recorder& io, const vxpoint::Build& b, std::vector<std::string> args,
                   signed char driver_flag = 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return vxpoint::vxpoint(io, b, int(args.size()), argv.data(), driver_flag);
}

// Both builds wait 2000 ms once, and VXPOINT a second time. The waits are only recorded, so the
// test itself does not sleep.
TEST(Logic, OnlyVxpointPausesAtTheEnd) {
    Recorder a, b;
    EXPECT_EQ(run_logic(a, vxpoint::BUILD_VXPOINT, {"C:\\VXPOINT.EXE"}), vxpoint::RESULT_FAILED);
    EXPECT_EQ(run_logic(b, vxpoint::BUILD_VXPOINT2, {"C:\\VXPOINT2.EXE"}), vxpoint::RESULT_FAILED);
    EXPECT_TRUE(has(a.out, "ERROR: There is no PCCARD in socket A and B !\n"));
    EXPECT_EQ(a.delays, (std::vector<unsigned>{2000, 2000}));  // power-up, final pause
    EXPECT_EQ(b.delays, (std::vector<unsigned>{2000}));
    EXPECT_TRUE(
        b.out.ends_with("\n------------------------------------------------------------\n"));
}

TEST(Logic, KeyWaitComesBeforeTheClosingLine) {
    Recorder io;
    run_logic(io, vxpoint::BUILD_VXPOINT, {"C:\\VXPOINT.EXE", "/W"});
    EXPECT_EQ(io.keys, 1);
    EXPECT_TRUE(
        io.out.ends_with("\nPCCARD not initialized!!!\nPress a key to continue!\n"
                         "\n------------------------------------------------------------\n"));
}

// The extension is searched for in the last path part only, so the dot in V.X is left alone.
// Driver mode ignores argv[0] and uses the plain name.
TEST(Logic, SettingsFileName) {
    struct Case {
        const char* argv0;
        signed char driver;
        const char* name;
    } cases[] = {
        {"C:\\VX\\VXPOINT.EXE", 0, "C:\\VX\\VXPOINT.INI"},
        {"A:\\VXPOINT2.EXE", 0, "A:\\VXPOINT2.INI"},
        {"C:\\VX\\VXPOINT", 0, "C:\\VX\\VXPOINT.INI"},    // no extension
        {"C:\\V.X\\VXPOINT", 0, "C:\\V.X\\VXPOINT.INI"},  // a dot only in a folder
        {"C:\\VX\\VXPOINT.E", 0, "C:\\VX\\VXPOINT.INI"},  // a short extension
        {"", -1, "VXPOINT.INI"},                          // driver mode
        {"C:\\VX\\VXPOINT.EXE", -1, "VXPOINT.INI"},
    };
    for (const Case& k : cases) {
        Recorder io;
        run_logic(io, vxpoint::BUILD_VXPOINT, {k.argv0}, k.driver);
        ASSERT_EQ(io.opened.size(), 1u);
        EXPECT_EQ(io.opened[0], k.name) << k.argv0;
    }
    // A path too long for the name buffer falls back to the plain name.
    Recorder io;
    // This path has 3 + 130 + 1 + 11 = 145 characters.
    run_logic(io, vxpoint::BUILD_VXPOINT, {"C:\\" + std::string(130, 'D') + "\\VXPOINT.EXE"});
    EXPECT_EQ(io.opened.at(0), "VXPOINT.INI");
}

TEST(Logic, LongFileNameOptionIsCutToTheBuffer) {
    Recorder io;
    std::string name(300, 'N');
    run_logic(io, vxpoint::BUILD_VXPOINT, {"C:\\VXPOINT.EXE", "/F" + name});
    ASSERT_EQ(io.opened.size(), 1u);
    // A name given with /F is cut to its first 127 characters, unlike an overlong program path,
    // which is dropped for the plain name.
    EXPECT_EQ(io.opened[0], name.substr(0, 127));
}

}  // namespace
}  // namespace enablertest
