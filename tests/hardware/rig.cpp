/*
 * Builds a throwaway virtual PC for a test and runs the test's code inside it. The constructor
 * fills a fresh host folder with the two drives, and the first call that needs the machine turns
 * the public settings into a machine file, so they must be set before that. A body reaches the
 * registered HWTEST program through one function object shared by the whole process; the installer
 * variant wraps the body with its setup and takes the same path. Port accesses are collected by a
 * bus observer from the first request for the trace, and helpers reduce that list to control-line
 * runs or to the order of probes.
 */
#include "rig.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <fstream>
#include <sstream>

#include "../support/dos_text.h"
#include "apps/programs.h"
#include "hardware/board_data.h"
#include "installer/install.h"
#include "installer/run.h"
#include "instcore/state.h"
#include "pc/api.h"
#include "pc/dos/program.h"
#include "pc/machine/ini.h"
#include "tui/extio.h"
#include "tui/sprach.h"

namespace hwtest {

namespace {

// One slot serves all rigs, because the registered program is a plain function that cannot carry a
// body of its own. Two runs must therefore not overlap.
std::function<int()>& body() {
    static std::function<int()> b;
    return b;
}

// With no body set the program ends with status 0, for example when HWTEST is started through
// command() after a run has cleared the slot.
int hwtest_main(pc::Program&) { return body() ? body()() : 0; }

// The probe driver: says which DEVICE line it was loaded with.
void probe_interrupt(pc::Program&, uint16_t image_seg) {
    // Two far pointers are followed, offset word before segment word: the image holds the address
    // of the request header at 12h, and the header holds the address of the DEVICE text at its own
    // 12h.
    const uint16_t rq_off = hw::peekw(image_seg, 0x12);
    const uint16_t rq_seg = hw::peekw(image_seg, 0x14);
    const uint16_t text_off = hw::peekw(rq_seg, uint16_t(rq_off + 0x12));
    const uint16_t text_seg = hw::peekw(rq_seg, uint16_t(rq_off + 0x14));
    std::string line;
    // The text ends at CR, LF or a zero byte; the limit of 200 characters bounds the loop if none
    // of them comes.
    for (uint16_t i = 0; i < 200; ++i) {
        const char c = char(hw::peek(text_seg, uint16_t(text_off + i)));
        if (c == '\r' || c == '\n' || c == '\0') break;
        line += c;
    }
    dos::printf("PROBE <%s>\n", line.c_str());
    // The status word 0100h means done without error. The end address becomes image_seg:0000, the
    // start of the image itself, so the driver keeps no memory.
    hw::pokew(rq_seg, uint16_t(rq_off + 3), 0x0100);
    hw::pokew(rq_seg, uint16_t(rq_off + 0x0E), 0);
    hw::pokew(rq_seg, uint16_t(rq_off + 0x10), image_seg);
}

void register_once() {
    // Registration belongs to the process, not to a rig, so the constructors of later rigs must
    // find it already done.
    static bool done = false;
    if (done) return;
    done = true;
    apps::register_all();
    pc::register_program("HWTEST", hwtest_main);
    pc::register_driver("PROBE", probe_interrupt);
}

using vxsupport::dos_text;

void put_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string catalogue() {
    std::string text = "eng&&anf\n* board step messages\n";
    std::vector<std::string> ids = {"feh01", "feal1", "feal2"};
    for (int i = 1; i <= 6; ++i) ids.push_back("cdb0" + std::to_string(i));
    // The two digits are joined as text, giving cdb11, cdb12, cdb21 and so on up to cdb32. With
    // the nine ids above, the catalogue has 15 entries.
    for (int e = 1; e <= 3; ++e)
        for (int k = 1; k <= 2; ++k) ids.push_back("cdb" + std::to_string(e) + std::to_string(k));
    for (const auto& id : ids) text += id + " \"" + text_of(id) + "\"\n";
    return text + "eng&&end\n";
}

}  // namespace

std::string text_of(const std::string& id) {
    std::string t = id;
    // toupper() is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast.
    for (auto& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    return t + " TEXT";
}

void say(const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    // Longer output is cut to 511 characters and the closing zero.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    dos::fputs(text, dos::std_out());
}

Rig::Rig() {
    register_once();
    static std::atomic<int> counter{0};
    // The process id separates test processes running side by side, and the counter separates rigs
    // within one process. The removal below clears what an earlier process with the same id may
    // have left.
    root_ = fs::temp_directory_path() /
            ("vxhw-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    for (char d : {'A', 'C'}) fs::create_directories(folder(d));
    fs::create_directories(folder('C') / "TEMP");
    fs::create_directories(folder('C') / "VX");
    for (const auto& image : apps::all_images())
        put_file(folder('A') / image.file_name, image.bytes);
    // The program names given here must match those in register_once(). The device name is padded
    // with blanks to the eight characters of a DOS device header.
    put_file(folder('A') / "HWTEST.EXE", pc::make_exe("HWTEST", {}));
    put_file(folder('A') / "PROBE.SYS", pc::make_sys("PROBE", "PROBE$  "));
    write('A', "LANGUAGE.TX$", catalogue());
    // This is a default script; a test that writes VXINST.INI again replaces it completely.
    write('A', "VXINST.INI", "[CDBOARD]\nYES\n");
}

Rig::~Rig() {
    // The observer's callback points into this rig and is attached to the machine's bus, so it
    // goes first, then the machine, and last the folder the machine used as its drives. The error
    // code form keeps a failed removal from throwing out of the destructor.
    observer_.release();
    machine_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void Rig::write(char drive, const std::string& name, const std::string& text) {
    std::ofstream(folder(drive) / name, std::ios::binary) << dos_text(text);
}

std::string Rig::read(char drive, const std::string& name) const {
    std::ifstream in(folder(drive) / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Rig::exists(char drive, const std::string& name) const {
    return fs::exists(folder(drive) / name);
}

pc::Machine& Rig::machine() {
    if (!machine_) {
        // "[lpt]" stands last so that the test's text can follow it with as many lines as it
        // needs.
        std::string ini = "[drives]\nA = " + folder('A').string() +
                          "\nC = " + folder('C').string() +
                          "\n[cpu]\nloop_ns = " + std::to_string(loop_ns) + "\n[lpt]\n" + lpt;
        machine_ = std::make_unique<pc::Machine>(pc::Ini::parse(ini));
    }
    return *machine_;
}

const std::vector<Access>& Rig::trace() {
    if (!observer_)
        observer_ = machine().bus().observe_ports([this](bool w, uint16_t port, uint8_t v) {
            trace_.push_back({w, port, v});
        });
    return trace_;
}

pc::RunResult Rig::run(std::function<int()> b, const std::string& keys) {
    body() = std::move(b);
    pc::RunOptions opt;
    opt.keys = keys;
    opt.cd = "A:\\";
    pc::RunResult r = pc::run_headless_on(machine(), "HWTEST", opt);
    // Clearing the slot drops whatever the body captured, often references to locals of the test.
    body() = nullptr;
    return r;
}

pc::RunResult Rig::step(std::function<int()> b, const std::string& keys) {
    return run(
        [b = std::move(b)] {
            reset_colours();
            // The object lives until after b() has produced its result, so the body works with the
            // installer's objects in place and their clean-up still happens inside the run.
            InstallerRun objects;
            text_an_verketten(1);
            inst().set_temppath("C:\\TEMP");
            inst().set_installpath("C:\\VX");
            return b();
        },
        keys);
}

pc::RunResult Rig::command(const std::string& line, const std::string& keys) {
    pc::RunOptions opt;
    opt.keys = keys;
    opt.cd = "A:\\";
    return pc::run_headless_on(machine(), line, opt);
}

bool screen_has(const pc::RunResult& r, const std::string& text) {
    return std::any_of(r.screen.begin(), r.screen.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

std::string screen_at(const pc::RunResult& r, int x, int y, size_t length) {
    std::string out;
    // Columns count from 1 and the text stops at column 80: ten characters from column 75 give
    // six. The result may have more bytes than characters, since each cell becomes UTF-8.
    for (size_t i = 0; i < length && x + int(i) <= 80; ++i)
        out += pc::cp437_to_utf8(r.ch(x + int(i), y));
    return out;
}

std::vector<Run> control_runs(const std::vector<Access>& trace, uint16_t base) {
    std::vector<Run> runs;
    for (const Access& a : trace) {
        // Reads and accesses to other ports are passed over and do not split a run. Control writes
        // 06 06 04 06 give three runs, with 2, 1 and 1 writes.
        if (!a.write || a.port != base + 2) continue;
        if (!runs.empty() && runs.back().value == a.value)
            ++runs.back().writes;
        else
            runs.push_back({a.value, 1});
    }
    return runs;
}

std::vector<uint16_t> probe_order(const std::vector<Access>& trace) {
    std::vector<uint16_t> order;
    std::vector<std::pair<uint16_t, uint8_t>> last_data;  // port -> last data written
    auto last = [&](uint16_t port) -> uint8_t* {
        for (auto& e : last_data)
            if (e.first == port) return &e.second;
        // The returned pointer is good until the next new port is added, so the loop below
        // finishes with it before asking again.
        last_data.push_back({port, 0});
        return &last_data.back().second;
    };
    for (const Access& a : trace) {
        if (!a.write) continue;
        uint8_t* before = last(a.port);
        // The previous value is kept per port, so writes to the control port between prefix and
        // command do not matter. If both are written four times, just the first identify follows a
        // prefix, and the probe counts once.
        if (a.value == COMM_IDENTIFY && *before == COMMAND_PREFIX) order.push_back(a.port);
        *before = a.value;
    }
    return order;
}

}  // namespace hwtest
