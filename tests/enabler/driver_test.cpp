// Driver mode: the INIT request served on the image in memory, the command
// tail taken from the DEVICE= text with its limits, status and break address;
// once by hand (request header built here) and once through DOS's loader.
#include "pc/dos/driver.h"

#include <functional>

#include "enabler/frame.h"
#include "pc/dos/program.h"
#include "pc/dos/registry.h"
#include "rig.h"

namespace enablertest {
namespace {

// Most tests here go through serve, which plays the part of DOS: it installs a body that runs
// inside PROBE.EXE, where a pc::Program is at hand. That body puts the driver image, the DEVICE=
// text and the request into these three segments, calls the interrupt routine and copies the
// answers into Served. The remaining tests take the real routes, a boot with CONFIG.SYS and
// pc::load_driver, and expect the same results. The text has 100h paragraphs, 4096 bytes, before
// it would run into the request.
constexpr uint16_t IMAGE_SEG = 0x3000, TEXT_SEG = 0x2800, REQUEST_SEG = 0x2900;

struct Served {
    // The FFFFh default cannot pass for the expected 0000h if the probe body never ran.
    uint16_t status = 0, break_off = 0xFFFF, break_seg = 0;
    std::string tail;  // the length byte's worth of text at 0080h
    uint8_t after_tail = 0;
};

// The body of the probe program; a test sets it before running PROBE.EXE.
std::function<void(pc::Program&)>& probe_body() {
    static std::function<void(pc::Program&)> body;
    return body;
}

class Driver : public Rig {
  protected:
    void SetUp() override {
        Rig::SetUp();
        // SetUp runs before each test, but the static makes the registration happen once per
        // process. The registered program looks up probe_body() when it runs, so a later test's
        // body is used without registering again.
        static const bool registered = [] {
            pc::register_program("DRVPROBE", [](pc::Program& p) {
                probe_body()(p);
                return 0;
            });
            return true;
        }();
        (void)registered;
        auto exe = pc::make_exe("DRVPROBE", {0xB8, 0x00, 0x4C, 0xCD, 0x21});
        std::ofstream(c / "PROBE.EXE", std::ios::binary)
            .write(reinterpret_cast<const char*>(exe.data()), std::streamsize(exe.size()));
    }

    // Lays the image out, builds the request for `text`, stores the request
    // address where the strategy routine would, and calls the interrupt routine.
    pc::RunResult serve(const std::string& tag, const std::string& text, uint8_t command,
                        Served& s) {
        // The body holds references to serve's arguments and to the caller's Served. It is
        // therefore run within this call and cleared before returning.
        probe_body() = [&](pc::Program& p) {
            auto image = vxpoint::load_image(pc::tag_bytes(tag));
            for (size_t i = 0; i < image.size(); ++i) hw::poke(IMAGE_SEG, uint16_t(i), image[i]);
            // The text ends as a configuration line does, in CR LF, and the zero byte goes in
            // right behind it.
            std::string line = text + "\r\n";
            for (size_t i = 0; i < line.size(); ++i)
                hw::poke(TEXT_SEG, uint16_t(i), uint8_t(line[i]));
            hw::poke(TEXT_SEG, uint16_t(line.size()), 0);
            // The 17h bytes are cleared first, so a nonzero status or break segment read back
            // later was written by the driver.
            for (uint16_t i = 0; i < 0x17; ++i) hw::poke(REQUEST_SEG, i, 0);
            hw::poke(REQUEST_SEG, 0x00, 0x17);
            hw::poke(REQUEST_SEG, 0x02, command);
            // The far pointer to the text has its offset at 12h and its segment at 14h, here
            // 2800:0000.
            hw::pokew(REQUEST_SEG, 0x12, 0x0000);
            hw::pokew(REQUEST_SEG, 0x14, TEXT_SEG);
            // Stands in for the strategy routine, which DOS calls first to hand over the request
            // address; the interrupt routine finds the request through this pointer.
            hw::pokew(IMAGE_SEG, vxpoint::image::REQUEST, 0x0000);
            hw::pokew(IMAGE_SEG, vxpoint::image::REQUEST + 2, REQUEST_SEG);

            auto interrupt = pc::find_driver(tag);
            // A failed assertion leaves only the body, and Served then keeps its defaults, which
            // the callers' checks reject.
            ASSERT_TRUE(interrupt.has_value());
            (*interrupt)(p, IMAGE_SEG);

            s.status = hw::peekw(REQUEST_SEG, 0x03);
            s.break_off = hw::peekw(REQUEST_SEG, 0x0E);
            s.break_seg = hw::peekw(REQUEST_SEG, 0x10);
            // The tail is laid out as in a PSP: a count byte, the text, then the terminator. For "
            // /SA /I" the count is 7, so the text starts at TAIL + 1 and the terminator is at TAIL
            // + 8.
            int len = hw::peek(IMAGE_SEG, vxpoint::image::TAIL);
            for (int i = 0; i < len; ++i)
                s.tail += char(hw::peek(IMAGE_SEG, uint16_t(vxpoint::image::TAIL + 1 + i)));
            s.after_tail = hw::peek(IMAGE_SEG, uint16_t(vxpoint::image::TAIL + 1 + len));
        };
        auto r = run("C:\\PROBE.EXE");
        probe_body() = nullptr;
        return r;
    }
};

struct TailCase {
    const char* what;
    std::string text;  // the DEVICE= text
    std::string tail;  // expected at 0080h
    uint16_t status;
    const char* seen;  // output that shows the options reached the logic, or nullptr
};

const std::string PATH = "C:\\VX\\VXPOINT.EXE";
// With " /I" in front, 3 + 124 = 127 characters fill the limit exactly, so the "/SB" behind it is
// lost.
const std::string PAD(124, ' ');

// Only socket A holds a card, so an /SB that reaches the logic ends in 810Ch. Status 0100h in the
// rows with a tab, the long padding or the long path therefore proves that their /SB was dropped.
// Quotes stay in the captured tail and are resolved later, which leaves the blank in " MY.INI".
const TailCase TAIL_CASES[] = {
    {"no options", PATH, "", 0x0100, nullptr},
    {"two options", PATH + " /SA /I", " /SA /I", 0x0100, "SocketA registers:"},
    {"a tab is no separator", PATH + "\t/SB", "", 0x0100, "Found PCCARD"},
    {"only 127 characters from the blank", PATH + " /I" + PAD + "/SB", " /I" + PAD, 0x0100,
     "SocketA registers:"},
    {"no blank in the first 126", "C:\\" + std::string(130, 'X') + " /SB", "", 0x0100,
     "Found PCCARD"},
    {"a failed run", PATH + " /SB", " /SB", 0x810C, "There is no PCCARD in Socket B!"},
    {"quotes group words", PATH + " \"/F MY.INI\"", " \"/F MY.INI\"", 0x0100,
     "Ini-File \" MY.INI\" not found!"},
};

TEST_F(Driver, InitCapturesTheTailAndReportsTheResult) {
    for (const TailCase& k : TAIL_CASES) {
        SCOPED_TRACE(k.what);
        sockets(DEMO_CARD);
        Served s;
        auto r = serve("VXPOINT", k.text, 0x00, s);
        EXPECT_EQ(s.tail, k.tail);
        EXPECT_EQ(s.after_tail, 0x0D);
        EXPECT_EQ(s.status, k.status);
        EXPECT_EQ(s.break_off, 0x0000);
        // The break address is the start of the image, so no memory is kept, even after a
        // successful run.
        EXPECT_EQ(s.break_seg, IMAGE_SEG);
        if (k.seen) {
            EXPECT_TRUE(has(r.out, k.seen)) << r.out;
        }
        // An unanswered port reads FFh; any other value shows that the drive now responds at 177h.
        if (k.status == 0x0100) {
            EXPECT_NE(in(0x177), 0xFF);
        }
    }
}

TEST_F(Driver, DriverModeReadsVxpointIniInTheCurrentDirectory) {
    put_c("VXPOINT.INI", "IRQ_BYTE=6A\n");
    Served s;
    auto r = serve("VXPOINT", PATH, 0x00, s);
    EXPECT_TRUE(has(r.out, "Initialization using VXPOINT.INI completed!"));
    EXPECT_EQ(reg(0x03), 0x6A);
}

TEST_F(Driver, OtherCommandsAreRefusedAndDoNothing) {
    for (uint8_t command : {0x01, 0x05, 0x0D, 0xFF}) {
        sockets(DEMO_CARD);
        Served s;
        auto r = serve("VXPOINT2", PATH + " /SA", command, s);
        // Error bit, done bit and code 3, unknown command. The break address is still set to the
        // image start.
        EXPECT_EQ(s.status, 0x8103) << int(command);
        EXPECT_EQ(s.break_seg, IMAGE_SEG);
        EXPECT_EQ(s.break_off, 0x0000);
        EXPECT_EQ(s.tail, "");
        EXPECT_TRUE(log.empty());  // the controller was not touched
        EXPECT_FALSE(has(r.out, "VANTREX"));
    }
}

TEST_F(Driver, ProgramAndDriverModePrintTheSame) {
    put_c("VXPOINT.INI", "IRQ_BYTE=6A\n");
    // Program mode reads the file beside the EXE and driver mode the one in the current directory,
    // so both need the same contents.
    put_c("VX\\VXPOINT.INI", "IRQ_BYTE=6A\n");
    Served s;
    auto driver = serve("VXPOINT", PATH + " /I", 0x00, s);
    auto program = run(PATH + " /I");
    std::string p = program.out, d = driver.out;
    size_t at = p.find("C:\\VX\\VXPOINT.INI");
    ASSERT_NE(at, std::string::npos);
    // The file name is the one permitted difference; the 17 characters of the full path are
    // replaced by the plain name before comparing.
    p.replace(at, 17, "VXPOINT.INI");
    EXPECT_EQ(d, p);
}

TEST_F(Driver, BootLoadsItFromConfigSysAndKeepsNothing) {
    put_c("CONFIG.SYS", "FILES=30\nDEVICE=C:\\VX\\VXPOINT.EXE /SA /I\n");
    put_c("AUTOEXEC.BAT", "");
    // The command is empty because the driver is started by the CONFIG.SYS line during boot.
    auto r = run("", "", true);
    EXPECT_TRUE(has(r.out, "SocketA registers:"));
    EXPECT_TRUE(has(r.out, "WARNING: Ini-File \"VXPOINT.INI\" not found!"));
    EXPECT_TRUE(has(r.out, "Initialization using defaults completed!"));
    EXPECT_TRUE(has(r.out, "VXPCCARD  status 0100h  resident 0 bytes")) << r.out;
    EXPECT_NE(in(0x177), 0xFF);
    EXPECT_EQ(identify_model(), "VANTREX CD-ROM CDR-8X");
}

TEST_F(Driver, TheLoaderServesTheSameRequest) {
    // Declared outside the body so that the result outlives the run of PROBE.EXE.
    pc::DriverLoad load;
    probe_body() = [&](pc::Program& p) {
        load = pc::load_driver(p.machine(), PATH + " /SB", dos::std_out());
    };
    // The card is in B this time, so the load succeeds only if /SB gets through the loader to the
    // logic.
    sockets("", DEMO_CARD);
    auto r = run("C:\\PROBE.EXE");
    probe_body() = nullptr;
    EXPECT_TRUE(load.loaded) << load.error;
    EXPECT_EQ(load.name, "VXPCCARD");
    EXPECT_EQ(load.status, 0x0100);
    // Zero follows from a break address equal to the image's own start.
    EXPECT_EQ(load.resident_bytes, 0u);
    EXPECT_TRUE(has(r.out, "WARNING: Ini-File \"VXPOINT.INI\" not found!"));
    EXPECT_TRUE(has(r.out, "Initialization using defaults completed!"));
    EXPECT_NE(in(0x177), 0xFF);
}

}  // namespace
}  // namespace enablertest
