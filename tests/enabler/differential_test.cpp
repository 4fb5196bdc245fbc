// The host build of the enabler and the real VXPOINT.EXE/VXPOINT2.EXE on the
// virtual PC, run for run: the same machine, the same command, and byte for
// byte the same standard output and the same port and memory trace.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "apps/programs.h"
#include "rig.h"

namespace enablertest {
namespace {

// Each case is run twice by run_case, first with the images from the apps registry in C:\VX and
// then with the binaries from the build directory under the same names. run_case sets up the
// sockets and files, runs the command headless with tracing on, and returns the result together
// with the trace read back from disk. The test then compares output, status and trace, so neither
// run needs an expected text written down here. A new case is just another row in CASES.
std::string card(const std::string& manufacturer, const std::string& product) {
    return "card = in\nmanufacturer = " + manufacturer + "\nproduct = " + product +
           "\ninfo = X\nversion = 1.0\n";
}
// Refused by both builds. It must stay above CASES, since objects in one source file are
// initialised in order and the table copies it.
const std::string REFUSED = card("vantrex", "PCCARD-IDE Adapter");
const std::string HALF = "card = half\n";

struct File {
    const char* name;  // on C:, "VX\\VXPOINT.INI"
    const char* text;
};

// Rows fill the members by position, so one that supplies files must also spell out a, b and pcic.
// Left alone, a row has the demo card in socket A and nothing in B.
struct DiffCase {
    const char* name;
    std::string command;  // "" with boot: CONFIG.SYS runs it
    std::string a = DEMO_CARD, b = "", pcic = "";
    std::vector<File> files = {};
    // Keys typed ahead for the run; the /W case needs one, as it waits for a key.
    std::string keys = "";
    bool boot = false;
};

// GoogleTest finds this by name and prints the case name for a failing parameter in place of its
// raw bytes.
void PrintTo(const DiffCase& k, std::ostream* os) { *os << k.name; }

const char INI[] = "VX\\VXPOINT.INI";

// Rows for the boot cases leave the command empty and put the options in CONFIG.SYS. Their
// settings file lies in the root and not in VX, because driver mode opens the plain name in the
// current directory.
const DiffCase CASES[] = {
    {"Default", "C:\\VX\\VXPOINT.EXE"},
    {"EarlierBuild", "C:\\VX\\VXPOINT2.EXE"},
    {"EarlierBuildInfo", "C:\\VX\\VXPOINT2.EXE /I"},
    {"Info", "C:\\VX\\VXPOINT.EXE /I"},
    {"Help", "C:\\VX\\VXPOINT.EXE /?"},
    {"HelpWithOthers", "C:\\VX\\VXPOINT.EXE /? /FMY.INI /5"},
    {"UnknownOption", "C:\\VX\\VXPOINT.EXE -i"},
    {"SocketA", "C:\\VX\\VXPOINT.EXE /SA /I"},
    {"SocketBEmpty", "C:\\VX\\VXPOINT.EXE /SB"},
    {"SocketBOnly", "C:\\VX\\VXPOINT.EXE /I", "", DEMO_CARD},
    {"SocketBNamed", "C:\\VX\\VXPOINT.EXE /SB /I", "", DEMO_CARD},
    {"MemoryWindowKept", "C:\\VX\\VXPOINT.EXE /M+ /I"},
    {"Port", "C:\\VX\\VXPOINT.EXE /P1E0 /I"},
    {"Base", "C:\\VX\\VXPOINT.EXE /B3E2", "", DEMO_CARD, "base = 3E2\n"},
    {"KeyWait", "C:\\VX\\VXPOINT.EXE /W", DEMO_CARD, "", "", {}, "x"},
    {"ExtendedIgnored", "C:\\VX\\VXPOINT.EXE /E /I", REFUSED},
    {"NoCard", "C:\\VX\\VXPOINT.EXE", "", ""},
    {"ForeignThenTaken", "C:\\VX\\VXPOINT.EXE", REFUSED, DEMO_CARD},
    {"ForeignOnly", "C:\\VX\\VXPOINT.EXE", REFUSED},
    {"ForeignEarlierBuild", "C:\\VX\\VXPOINT2.EXE", card("VANTREX", "PCCARD-IDE")},
    {"HalfCardInB", "C:\\VX\\VXPOINT.EXE", "", HALF},
    {"HalfCardNamed", "C:\\VX\\VXPOINT.EXE /SB", "", HALF},
    {"NoController", "C:\\VX\\VXPOINT.EXE /I", DEMO_CARD, "", "base = none\n"},
    {"SettingsFile",
     "C:\\VX\\VXPOINT.EXE /I",
     DEMO_CARD,
     "",
     "",
     {{INI, "IO_WINDOW1=1F0,1F7\nIO_WINDOW2=3F6,3F7\nWIN_ENABLE=E1\nIRQ_BYTE=6A\n"}}},
    {"SettingsFaults",
     "C:\\VX\\VXPOINT.EXE",
     DEMO_CARD,
     "",
     "",
     {{INI,
       "IO_WINDOW1 = 1F0\nIO_WINDOW2 zz\nIRQ_BYTE\t6A\n IRQ_BYTE=6A\nS_BYTE40=1\n"
       "WIN_ENABLE;x\nCOREGS 41 00 01\nMORE_TEXT=1\nBAD\n"}}},
    {"SettingsCoregs",
     "C:\\VX\\VXPOINT.EXE /I",
     DEMO_CARD,
     "",
     "",
     {{INI, "COREGS 43,0,2,0,1C\nS_BYTE00=12\nS_BYTE01=34\nCSTSCHG=5\n"}}},
    {"SettingsNamed",
     "C:\\VX\\VXPOINT.EXE /FC:\\OTHER.INI",
     DEMO_CARD,
     "",
     "",
     {{"OTHER.INI", "IRQ_BYTE=6B\n"}}},
    {"SettingsNamedMissing", "C:\\VX\\VXPOINT.EXE /FC:\\NONE.INI"},
    {"EarlierBuildSettings",
     "C:\\VX\\VXPOINT2.EXE",
     DEMO_CARD,
     "",
     "",
     {{"VX\\VXPOINT2.INI", "IRQ_BYTE=6B\n"}}},
    {"DriverAtBoot",
     "",
     DEMO_CARD,
     "",
     "",
     {{"CONFIG.SYS", "FILES=30\nDEVICE=C:\\VX\\VXPOINT.EXE /SA /I\n"},
      {"AUTOEXEC.BAT", ""},
      {"VXPOINT.INI", "IRQ_BYTE=6A\n"}},
     "",
     true},
    {"DriverAtBootEarlierBuild",
     "",
     "",
     DEMO_CARD,
     "",
     {{"CONFIG.SYS", "DEVICE=C:\\VX\\VXPOINT2.EXE /I\n"}, {"AUTOEXEC.BAT", ""}},
     "",
     true},
    {"DeviceCom", "C:\\VX\\DEVICE.COM C:\\VX\\VXPOINT.EXE /SA /I"},
    {"DeviceComNoSocket", "C:\\VX\\DEVICE.COM C:\\VX\\VXPOINT.EXE /SB", DEMO_CARD},
};

// An unknown name gives an empty vector, which put reports as a failure under that name.
std::vector<uint8_t> host_image(const std::string& file_name) {
    for (const apps::Image& i : apps::all_images())
        if (i.file_name == file_name) return i.bytes;
    return {};
}

// A file that cannot be opened reads as empty and is caught by put in the same way. The extension
// is lower case here, as in the build directory, while the copy on C: is upper case.
std::vector<uint8_t> real_binary(const std::string& built) {
    std::ifstream in(fs::path(VX_BUILD_DIR) / "dos" / built, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Rig already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class Differential : public Rig, public ::testing::WithParamInterface<DiffCase> {
  protected:
    struct Seen {
        pc::RunResult r;
        std::string trace;
    };

    void put(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_FALSE(bytes.empty()) << name;
        std::ofstream(c / "VX" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    Seen run_case(const DiffCase& k, const std::string& trace_name) {
        // Sockets and files are laid down again for the second run, so both start from the same
        // description.
        sockets(k.a, k.b, k.pcic);
        for (const File& f : k.files) put_c(f.name, f.text);
        pc::RunOptions opt;
        opt.keys = k.keys;
        opt.cd = "C:\\";
        opt.boot = k.boot;
        // Each run has its own trace file, so the second does not overwrite the first.
        opt.trace_path = (top / trace_name).string();
        Seen s;
        s.r = pc::run_headless_on(*machine, k.command, opt);
        // Binary mode keeps line ends as written, which the byte comparison relies on.
        std::ifstream in(opt.trace_path, std::ios::binary);
        std::stringstream t;
        t << in.rdbuf();
        s.trace = t.str();
        return s;
    }
};

TEST_P(Differential, SameOutputAndTrace) {
    const DiffCase& k = GetParam();
    put("VXPOINT.EXE", host_image("VXPOINT.EXE"));
    put("VXPOINT2.EXE", host_image("VXPOINT2.EXE"));
    put("DEVICE.COM", host_image("DEVICE.COM"));
    const Seen host = run_case(k, "host.trace");

    // The files are overwritten under the same names, so command lines and any printed paths are
    // equal in both runs.
    put("VXPOINT.EXE", real_binary("VXPOINT.exe"));
    put("VXPOINT2.EXE", real_binary("VXPOINT2.exe"));
    put("DEVICE.COM", real_binary("DEVICE.com"));
    const Seen real = run_case(k, "real.trace");

    EXPECT_EQ(real.r.fault, "");
    // A run that asked for more keys than the case supplies would have stopped for lack of input.
    EXPECT_FALSE(real.r.keys_exhausted);
    // Two empty outputs would also compare equal; the banner shows that the enabler really ran.
    EXPECT_TRUE(has(host.r.out, "VANTREX PC Card Point Enabler")) << host.r.out;
    EXPECT_EQ(real.r.out, host.r.out);
    EXPECT_EQ(real.r.status, host.r.status);
    if (!has(k.command, "/?")) EXPECT_FALSE(host.trace.empty());  // the help touches no port
    // The comparison is made inside EXPECT_TRUE so that a failure prints sizes and an offset, not
    // two whole traces. The mismatch call is given both ends, so unequal lengths are fine: if one
    // trace is the start of the other, the offset is the shorter length.
    EXPECT_TRUE(real.trace == host.trace)
        << "the traces differ (" << real.trace.size() << " against " << host.trace.size()
        << " bytes); first difference at byte "
        << std::distance(real.trace.begin(), std::mismatch(real.trace.begin(), real.trace.end(),
                                                           host.trace.begin(), host.trace.end())
                                                 .first);
}

INSTANTIATE_TEST_SUITE_P(Enabler, Differential, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enablertest
