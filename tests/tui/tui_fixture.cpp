/*
 * Test bodies reach the virtual PC through one shared function object: run() stores the body,
 * starts TUITEST.EXE, and the registered program resets the TUI's state and calls it. SetUp() has
 * to come first, as it registers the program and puts the EXE into the folder that becomes drive
 * C:. Since the body is shared, two runs must not overlap. The helpers at the end read a finished
 * run's result, except video_now(), which must be called inside a body.
 */
#include "tui_fixture.h"

#include <fstream>
#include <mutex>
#include <random>

#include "pc/api.h"
#include "pc/dos/program.h"
#include "pc/machine/ini.h"
#include "tui/extio.h"
#include "tui/sprach.h"

namespace tuitest {

const char* const kCatalogue =
    "eng&&anf\n"
    "des01 \"F1 Help   ESC Cancel\"\n"
    "des02 \"VANTREX Setup\"\n"
    "mai02 \"Title line of the masks\"\n"
    "mai08 \"Second title line\"\n"
    "fea00 \" Space : Mark       Enter : Continue\"\n"
    "mak01 \"HELP\"\n"
    "mak02 \"CClose\"\n"
    "mak03 \"UUp\"\n"
    "mak04 \"DDown\"\n"
    "hil01 \"DDown\"\n"
    "hil02 \"CClose\"\n"
    "hil03 \"UUp\"\n"
    "hil04 \"Close\"\n"
    "hil05 \"Down\"\n"
    "hil06 \"Up\"\n"
    "hil07 \"Help topic\"\n"
    "eng&&end\n"
    "deu&&anf\n"
    "des01 \"F1 Hilfe   ESC Abbruch\"\n"
    "hil04 \"Schliessen\"\n"
    "hil05 \"Runter\"\n"
    "hil06 \"Hoch\"\n"
    "hil07 \"Hilfethema\"\n"
    "deu&&end\n";

namespace {

// Set just for the time of a run; the registered program finds its work here because its own
// function captures nothing.
std::function<void()> current_body;

// SetUp() runs for each test, but the program may be registered once per process.
void register_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        pc::register_program("TUITEST", [](pc::Program&) {
            // Colours, catalogue and error desktop are globals that outlive a run in the same
            // process, so what one body left behind must go before the next starts.
            reset_colours();
            speicherfrei();
            set_error_desktop(nullptr);
            current_body();
            return 0;
        });
    });
}

}  // namespace

void TuiTest::SetUp() {
    register_once();
    std::random_device rd;
    // Two random numbers keep the folders of test processes that run side by side apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("vx_tui_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    const auto image = pc::make_exe("TUITEST", {});
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement.
    std::ofstream(dir_ / "TUITEST.EXE", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
}

void TuiTest::TearDown() {
    std::error_code ec;
    // The error code version does not throw, so a file that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(dir_, ec);
}

void TuiTest::write_file(const std::string& name, const std::string& text) {
    std::string dos_text;
    for (char c : text) {
        // A text that already has CR LF would get a second CR, so callers pass plain line feeds.
        // Binary mode below keeps the host from changing the line ends again.
        if (c == '\n') dos_text += '\r';
        dos_text += c;
    }
    std::ofstream(dir_ / name, std::ios::binary) << dos_text;
}

pc::RunResult TuiTest::run(const std::string& keys, const std::function<void()>& body) {
    current_body = body;
    // The extra lines follow the drive entry, so they need a section header of their own unless
    // they add drives.
    const pc::Ini ini = pc::Ini::parse("[drives]\nC = " + dir_.string() + "\n" + machine_extra_);
    pc::RunOptions opt;
    opt.keys = keys;
    opt.cd = "C:\\";
    pc::RunResult r = pc::run_headless(ini, "C:\\TUITEST.EXE", opt);
    // Drops the body together with its references to the test's local variables.
    current_body = nullptr;
    return r;
}

std::string chars_at(const pc::RunResult& r, int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(r.ch(x + i, y));
    return s;
}

std::vector<uint8_t> video_now() {
    // 80 columns by 25 rows with two bytes per cell.
    std::vector<uint8_t> page(4000);
    con::read_video(page.data(), page.size());
    return page;
}

uint8_t char_in(const std::vector<uint8_t>& page, int x, int y) {
    // Coordinates start at 1: (30, 7) is cell 6 * 80 + 29 = 509, with its character at byte 1018
    // and its attribute at 1019.
    return page[size_t(((y - 1) * 80 + (x - 1)) * 2)];
}

uint8_t attr_in(const std::vector<uint8_t>& page, int x, int y) {
    return page[size_t(((y - 1) * 80 + (x - 1)) * 2 + 1)];
}

int chimes(const pc::RunResult& r) {
    int n = 0;
    // The later tones of a chime, 340 and 240 Hz, are not counted, so each chime adds 1.
    for (const auto& tone : r.tones) n += tone.second == 440 ? 1 : 0;
    return n;
}

}  // namespace tuitest
