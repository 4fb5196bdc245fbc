/*
 * Builds whole machines from ini text and checks what they hold once constructed: environment, DOS
 * version, BIOS data area, screen address and console output. Each test parses its settings with
 * `pc::Ini::parse`, or takes the demo's own, hands them to `pc::Machine` and reads the result back
 * through the machine's bus, screen or front end. Unknown sections make the constructor throw, so
 * that test catches the error instead of inspecting a machine.
 */
#include "pc/machine/machine.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "pc/bios/bda.h"
#include "pc/bios/screen.h"
#include "pc/bus/bus.h"

namespace {

TEST(Machine, EnvironmentDefaultsAndOverrides) {
    struct {
        const char* ini;
        std::vector<std::string> set;
        std::vector<std::string> env;
    } cases[] = {
        {"", {}, {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"}},
        {"[environment]\ntemp = C:\\TEMP\nPath = C:\\DOS;C:\\VX\n",
         {},
         {"COMSPEC=C:\\COMMAND.COM", "TEMP=C:\\TEMP", "PATH=C:\\DOS;C:\\VX"}},
        {"[environment]\nTEMP = C:\\TEMP\n",
         {"temp=D:\\T", "BLASTER=A220"},
         {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "TEMP=D:\\T", "BLASTER=A220"}},
        {"[environment]\nTEMP = C:\\TEMP\n",
         {"TEMP="},
         {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"}},
    };
    for (const auto& c : cases) {
        pc::Machine m(pc::Ini::parse(c.ini));
        for (const auto& s : c.set) m.add_environment(s);
        // The vectors are compared whole, so order counts. In the second case Path from the ini
        // gets an upper-case name and stands after TEMP, where the ini has it, not in the
        // default's place. In the third, `temp=D:\T` replaces TEMP where it stood and BLASTER goes
        // to the end. In the last, an empty value removes TEMP.
        EXPECT_EQ(m.initial_environment(), c.env) << c.ini;
    }
}

TEST(Machine, DosVersionText) {
    EXPECT_EQ(pc::Machine(pc::Ini()).dos_version(), "MS-DOS Version 6.22");
    EXPECT_EQ(pc::Machine(pc::Ini::parse("[dos]\nversion = PC DOS Version 7.00\n")).dos_version(),
              "PC DOS Version 7.00");
}

TEST(Machine, DataAreaOfColourAndMonoPc) {
    pc::Machine colour(pc::Ini::parse("[video]\nadapter = colour\n"));
    pc::Machine mono(pc::Ini::parse("[video]\nadapter = mono\n"));
    EXPECT_EQ(pc::bda::get16(colour.bus(), 0x63), 0x03D4);
    EXPECT_EQ(pc::bda::get16(mono.bus(), 0x63), 0x03B4);
    EXPECT_EQ(colour.screen().base(), 0xB8000u);
    EXPECT_EQ(mono.screen().base(), 0xB0000u);
    // The data area stores the number of the last row, counted from 0, so 25 rows read as 24.
    EXPECT_EQ(pc::bda::get8(colour.bus(), 0x84), 24);
    EXPECT_EQ(pc::bda::get32(colour.bus(), 0x6C), 0u);
}

TEST(Machine, ConsoleOutputScrollsAndReachesTheFrontEnd) {
    pc::Machine m{pc::Ini()};
    pctest::ListFrontend f;
    m.set_frontend(&f);
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    m.console_output(text.data(), text.size());
    EXPECT_EQ(m.screen().ch(1, 1), 'l');
    EXPECT_EQ(m.screen().ch(6, 1), '7');  // lines 1-6 scrolled away, with 7 at the top
    EXPECT_EQ(m.screen().ch(1, 25), ' ');
    std::string cr_split = "half\r";
    m.console_output(cr_split.data(), cr_split.size());
    // The length is passed explicitly: LF, the CP437 byte 0x87, CR and '!' make 4. The front end
    // receives 0x87 as a Unicode c cedilla.
    m.console_output("\n\x87\r!", 4);
    // `f` is declared after `m` and is destroyed first, so it is detached while both still exist.
    m.set_frontend(nullptr);
    EXPECT_EQ(f.out.substr(0, 14), "line 1\nline 2\n");
    // CR LF split over two writes is still one line end; a lone CR stays.
    EXPECT_TRUE(f.out.ends_with("line 30\nhalf\n\u00e7\r!")) << f.out;
}

}  // namespace

namespace {

TEST(Machine, RefusesSectionsItDoesNotKnow) {
    try {
        pc::Machine m(pc::Ini::parse("[video]\nadapter = mono\n\n[Socket  C]\ncard = in\n"));
        FAIL() << "an unknown section was taken";
    } catch (const pc::IniError& e) {
        // The blank third line counts, and the message keeps both spaces of the section name.
        EXPECT_EQ(e.line(), 4);
        EXPECT_NE(std::string(e.what()).find("unknown section [Socket  C]"), std::string::npos)
            << e.what();
    }
    // Known sections in any case are taken.
    EXPECT_NO_THROW(pc::Machine(pc::Ini::parse("[VIDEO]\nadapter = mono\n[Socket B]\n[LPT]\n")));
}

TEST(DemoMachine, BuildsWithItsDisksAndDocumentedValues) {
    std::filesystem::path demo = std::filesystem::path(VX_BUILD_DIR) / "demo";
    // The build lays out the demo before tests run; a missing layout is a broken build.
    ASSERT_TRUE(std::filesystem::is_directory(demo / "disk1"))
        << "the demo disks are not laid out in " << demo << " (build the demo_disks target)";
    pc::Ini ini = pc::demo_machine_ini();
    EXPECT_EQ(ini.get("socket A", "model"), "VANTREX CD-ROM CDR-8X");
    EXPECT_EQ(ini.get("lpt", "378"), "cdboard-id");
    pc::Machine m(ini);
    EXPECT_EQ(m.screen().base(), 0xB8000u);
    EXPECT_TRUE(std::filesystem::is_directory(demo / "C" / "TEMP"));  // TEMP of its environment
    auto env = m.initial_environment();
    EXPECT_NE(std::find(env.begin(), env.end(), "TEMP=C:\\TEMP"), env.end());
}

}  // namespace
