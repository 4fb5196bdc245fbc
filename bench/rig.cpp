#include "rig.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "apps/programs.h"
#include "pc/dos/program.h"
#include "pc/machine/ini.h"

namespace bench {

namespace {

std::function<int()> body_of_run;

int bench_main(pc::Program&) { return body_of_run(); }

// Skips empty parts, so "\A.EXE", as put_images forms it for an empty folder name, still lands
// under `base`.
fs::path host_name(const fs::path& base, const std::string& name) {
    fs::path p = base;
    std::string part;
    std::istringstream in(name);
    while (std::getline(in, part, '\\'))
        if (!part.empty()) p /= part;
    return p;
}

}  // namespace

std::string demo_hardware(const std::string& board) {
    return "[socket A]\ncard = in\nmanufacturer = VANTREX\nproduct = PCCARD-IDE Adapter\n"
           "info = ATAPI CD-ROM\nversion = 4.1\nmodel = VANTREX CD-ROM CDR-8X\n"
           "[lpt]\nbios = 378\n378 = " +
           board + "\n";
}

// Expects bare "\n" line ends: "a\r\n" would become "a\r\r\n".
std::string dos_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<uint8_t> real_binary(const std::string& built) {
    std::ifstream in(fs::path(VX_BUILD_DIR) / "dos" / built, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Rig::Rig(std::string extra_ini) {
    apps::register_all();
    // Programs are registered per process, while each benchmark builds its own rig.
    static bool registered = false;
    if (!registered) {
        pc::register_program("BENCH", bench_main);
        registered = true;
    }
    std::string tmpl = (fs::temp_directory_path() / "vx-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = tmpl;
    for (char d : {'A', 'B', 'C'}) fs::create_directories(folder(d));
    write('C', "BENCH.EXE", pc::make_exe("BENCH", {0xCD, 0x20}));
    // `extra_ini` lands after [environment], so it should open with its own section header.
    ini_text_ = "[drives]\nA = " + folder('A').string() + ";" + folder('B').string() +
                "\nC = " + folder('C').string() + "\n[environment]\nPATH = C:\\DOS\n" +
                "TEMP = C:\\TEMP\n" + extra_ini;
}

Rig::~Rig() {
    // The machine goes before the folders its drives stand on; the error code keeps a failed
    // removal from throwing out of the destructor.
    machine_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path Rig::folder(char drive) const {
    return root_ / (drive == 'A' ? "disk1" : drive == 'B' ? "disk2" : "c");
}

void Rig::write(char drive, const std::string& name, const std::string& bytes) {
    const fs::path p = host_name(folder(drive), name);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void Rig::write(char drive, const std::string& name, const std::vector<uint8_t>& bytes) {
    write(drive, name, std::string(bytes.begin(), bytes.end()));
}

void Rig::put_images(char drive, const std::string& dir) {
    static const apps::ImageList images = apps::all_images();
    for (const auto& i : images) write(drive, dir + "\\" + i.file_name, i.bytes);
    // Written second, so these replace images of the same name.
    for (const auto& i : apps::host_build_images()) write(drive, dir + "\\" + i.file_name, i.bytes);
}

void Rig::clear_c() {
    for (const auto& e : fs::directory_iterator(folder('C'))) fs::remove_all(e.path());
    // run() needs BENCH.EXE, which the emptying has just removed.
    write('C', "BENCH.EXE", pc::make_exe("BENCH", {0xCD, 0x20}));
}

pc::Machine& Rig::machine() {
    if (!machine_) machine_ = new_machine();
    return *machine_;
}

// The caller owns the result; machine() keeps returning the rig's own.
std::unique_ptr<pc::Machine> Rig::new_machine() const {
    return std::make_unique<pc::Machine>(pc::Ini::parse(ini_text_));
}

pc::RunResult Rig::command(const std::string& line, const std::string& keys,
                           const std::string& cd) {
    pc::RunOptions opt;
    opt.keys = keys;
    opt.cd = cd;
    return pc::run_headless_on(machine(), line, opt);
}

pc::RunResult Rig::run(std::function<int()> body, const std::string& cd) {
    body_of_run = std::move(body);
    return command("C:\\BENCH.EXE", "", cd);
}

}  // namespace bench
