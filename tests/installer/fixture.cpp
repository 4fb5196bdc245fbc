/*
 * Builds a throwaway virtual PC for a test and runs DOS commands on it. The constructor makes one
 * host folder per drive and fills A: with program images, message catalogue, help file and script;
 * the test then changes files or settings, and run() turns the settings into INI text for the
 * headless machine. The images carry the names under which step_main and wrap_main are registered,
 * so a started STEP.EXE or WRAP.EXE executes code of the test process and reports through exit
 * status and output. Settings count from the next run() on, while files stay on the drives from
 * one run to the next until the destructor deletes the folder.
 */
#include "fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "../support/dos_text.h"
#include "apps/programs.h"
#include "installer/install.h"
#include "installer/run.h"
#include "instcore/script.h"
#include "instcore/state.h"
#include "pc/dos/program.h"
#include "pc/machine/ini.h"
#include "tui/desktop.h"
#include "tui/sprach.h"

namespace fs = std::filesystem;

namespace vxtest {

namespace {

// Indexed by language number minus one, so language 2 is "deu"; a language number must lie between
// 1 and 6.
const char* const kCodes[] = {"eng", "deu", "fra", "ned", "ita", "esp"};

std::vector<std::string> message_ids() {
    std::vector<std::string> ids = {"mai01", "maia1", "mai02", "mai03", "mai04", "mai08", "mai09",
                                    "man01", "man02", "man11", "man12", "man21", "man22", "sof01",
                                    "sof02", "des01", "des02", "fco05", "fea00", "feal1", "feal2",
                                    "win01", "win02", "win03", "enh01"};
    // Both ends are included and numbers are padded to two digits: family("hdp", 1, 5) adds hdp01
    // to hdp05.
    auto family = [&](const char* prefix, int from, int to) {
        for (int i = from; i <= to; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%s%02d", prefix, i);
            ids.push_back(id);
        }
    };
    family("ins", 1, 14);
    // The numbering jumps from ins14 to ins16, so the catalogue has no ins15.
    family("ins", 16, 20);
    family("get", 1, 8);
    family("hdp", 1, 5);
    family("cfg", 4, 6);
    family("hil", 1, 7);
    family("mak", 1, 4);
    family("feh", 1, 8);
    return ids;
}

// Each language gets a block from "eng&&anf" to "eng&&end" with lines such as mai01 "[mai01 eng]".
// Lines end in a bare "\n" here; write() converts them when the text goes to disk.
std::string catalogue() {
    std::string text;
    for (int l = 1; l <= 6; ++l) {
        text += std::string(kCodes[l - 1]) + "&&anf\n* fixture messages\n\n";
        for (const auto& id : message_ids()) text += id + " \"" + text_of(id, l) + "\"\n";
        text += std::string(kCodes[l - 1]) + "&&end\n";
    }
    return text;
}

// Each topic is a pair of marks split at the bar: "$$$11|$$$22" opens with $$$11 and closes with
// $$$22. The five lines between them name the language and the line but not the topic, so topics
// of one language look alike on the screen.
std::string help_file() {
    std::string text;
    for (int l = 1; l <= 6; ++l) {
        text += std::string(kCodes[l - 1]) + "&&anf\n";
        for (const char* topic : {"$$$1|$$$1", "$$$11|$$$22", "$$$111|$$$222", "$$$1111|$$$2222"}) {
            std::string t = topic;
            text += t.substr(0, t.find('|')) + "\n";
            for (int i = 1; i <= 5; ++i)
                text += "help " + std::string(kCodes[l - 1]) + " " + std::to_string(i) + "\n";
            text += t.substr(t.find('|') + 1) + "\n";
        }
    }
    return text;
}

// STEP <step> [mode] [component digits] [language] [...]: one step of the installer
// on the run's objects, with the catalogue loaded and the desktop made.
int step_main(pc::Program& p) {
    // The program's own name is dropped, so a[0] is the step.
    std::vector<std::string> a(p.argv() + 1, p.argv() + p.argc());
    auto arg = [&](size_t i, const std::string& fallback) {
        return i < a.size() ? a[i] : fallback;
    };
    const std::string step = arg(0, "");
    const char modus = arg(1, "2")[0];
    const std::string digits = arg(2, "");
    const int sprache = std::stoi(arg(3, "1"));
    // Index 0 stays unused: the digits "101" set flags 1 and 3 to 1 and flag 2 to -1, and flags
    // without a digit stay 0. Digits beyond the 22nd are ignored.
    int16_t flags[23] = {};
    for (size_t k = 0; k < digits.size() && k < 22; ++k) flags[k + 1] = digits[k] == '1' ? 1 : -1;

    InstallerRun run;
    text_an_verketten(sprache);
    // Turns the drive letter of the program's path into a number, A: being 0, in either case. The
    // cast is needed because toupper is undefined for negative char values.
    inst().set_ilau(std::toupper(static_cast<unsigned char>(p.path()[0])) - 'A');
    install().c_make();
    if (step == "path") {
        int r = 0;
        // Repeats the step on the same objects, so a later visit sees what an earlier one
        // accepted; only the last result is reported.
        for (int i = std::stoi(arg(4, "1")); i > 0; --i) r = get_path(sprache, flags, modus);
        dos::printf("installpath=%s\n", inst().show_installpath());
        // The offset of 40 keeps a returned result apart from the statuses with which the
        // installer ends by itself, such as 0.
        return 40 + r;
    }
    // The answer's first letter becomes the exit status, so 'J' arrives as 74.
    if (step == "ask") return jn_abfrage("question", sprache, modus)[0];
    if (step == "rights") {
        show_copyright(sprache, modus);
        return 40;
    }
    if (step == "exists") {
        fexists(arg(1, "").c_str());
        return 40;
    }
    if (step == "value") {
        char value[SCRIPT_LINE];
        for (size_t i = 1; i < a.size(); ++i) {
            script_value(a[i].c_str(), value);
            // The angle brackets make an empty value and stray blanks visible in the output.
            dos::printf("%s=<%s>\n", a[i].c_str(), value);
        }
        return 40;
    }
    if (step == "freiplz") {
        // DOS counts drives from 0, so 3 is D:. Starting in D:\SUB, which the test must have made,
        // lets the second line of output show whether the reader came back to where it was called.
        dos::setdisk(3);
        dos::chdir("\\SUB");
        dos::printf("needed=%ld\n", long(ini_freiplz("", 0)));
        char cwd[80];
        dos::printf("back in %s\n", dos::getcwd(cwd, sizeof cwd));
        return 40;
    }
    // An unknown step name gets a status of its own, so a misspelt step cannot pass for one that
    // returned 40.
    return 99;
}

// WRAP <command>: runs the command and tells where it left the user.
int wrap_main(pc::Program& p) {
    int status = dos::system(p.tail().c_str());
    char cwd[80];
    dos::printf("status=%d cwd=%s\n", status, dos::getcwd(cwd, sizeof cwd));
    return 40;
}

void register_test_programs() {
    // Every Pc calls this, but the program table is filled once per process.
    static bool done = false;
    if (done) return;
    done = true;
    apps::register_all();
    pc::register_program("STEP", step_main);
    pc::register_program("WRAP", wrap_main);
}

using vxsupport::dos_text;

using vxsupport::host_path;

}  // namespace

std::string text_of(const std::string& id, int sprache) {
    return "[" + id + " " + kCodes[sprache - 1] + "]";
}

// The given sections must end with a line end, or [FEATURES] would be glued to their last line.
// [VXONLY], [DISKFREE] and [WIN95CHOICE] are not among the defaults, so they are missing unless
// passed in.
std::string script(const std::string& sections) {
    return sections +
           "[FEATURES]\n\n[LOAD]\n\n[DEVICE]\n\n[FILES]\n\n[CONFIG]\n\n[AUTOEXEC]\n\n"
           "[WINDOWS]\n\n[CALLS]\n\n";
}

Pc::Pc() {
    register_test_programs();
    static std::atomic<int> counter{0};
    // The process number separates test processes running side by side, the counter separates
    // several Pc objects within one process.
    root_ = fs::temp_directory_path() /
            ("vxinst-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    for (char d : drives_) fs::create_directories(folder(d));
    // Writes the bytes directly, since write() would convert line ends and damage a binary image.
    auto image = [&](const std::string& name, const std::string& tag) {
        auto bytes = pc::make_exe(tag, {});
        std::ofstream(folder('A') / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    image("VXINST.EXE", "VXINST");
    image("STEP.EXE", "STEP");
    image("WRAP.EXE", "WRAP");
    write('A', "LANGUAGE.TX$", catalogue());
    write('A', "DELO.TX$", help_file());
    write('A', "DISK1.IDN", "disk 1\n");
    write('A', "VXINST.INI", script());
}

Pc::~Pc() {
    // The error_code form does not throw on a file system error; an exception leaving a destructor
    // would end the test process.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path Pc::folder(char drive) const { return root_ / std::string(1, drive); }

void Pc::write(char drive, const std::string& name, const std::string& text) {
    fs::path p = host_path(folder(drive), name);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << dos_text(text);
}

// Copies the bytes unchanged. Unlike write(), it does not create the target's folder, which must
// exist already.
void Pc::copy(char drive, const std::string& from, const std::string& to) {
    fs::copy_file(host_path(folder(drive), from), host_path(folder(drive), to),
                  fs::copy_options::overwrite_existing);
}

void Pc::remove(char drive, const std::string& name) { fs::remove(host_path(folder(drive), name)); }

void Pc::make_dir(char drive, const std::string& name) {
    fs::create_directories(host_path(folder(drive), name));
}

// A file that cannot be opened reads as an empty string; use exists() to tell the two apart.
std::string Pc::read(char drive, const std::string& name) const {
    std::ifstream in(host_path(folder(drive), name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Pc::exists(char drive, const std::string& name) const {
    return fs::exists(host_path(folder(drive), name));
}

std::string Pc::listing(char drive) const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder(drive))) {
        std::string n = fs::relative(e.path(), folder(drive)).string();
        std::replace(n.begin(), n.end(), '/', '\\');
        for (auto& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(n);
    }
    // Directory iteration has no defined order, so sorting is what makes the result comparable
    // with a fixed string.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

// Adds a line per call, so several drives can be given; set_windows and set_adapter replace their
// earlier value instead.
void Pc::set_free(char drive, long bytes) {
    free_ += std::string(1, drive) + " = " + std::to_string(bytes) + "\n";
}

// Takes the letter out of the [drives] section that run() writes. The host folder stays, so
// listing() still works on it.
void Pc::without_drive(char drive) {
    drives_.erase(std::remove(drives_.begin(), drives_.end(), drive), drives_.end());
}

void Pc::set_windows(const std::string& running) { windows_ = "running = " + running + "\n"; }

void Pc::set_adapter(const std::string& adapter) { video_ = "adapter = " + adapter + "\n"; }

pc::RunResult Pc::run(const std::string& command, const std::string& keys,
                      const std::string& cd) const {
    std::string ini = "[drives]\n";
    for (char d : drives_) ini += std::string(1, d) + " = " + folder(d).string() + "\n";
    // A section is written only when a test has set something for it; otherwise the machine's own
    // default applies.
    if (!free_.empty()) ini += "[free]\n" + free_;
    if (!video_.empty()) ini += "[video]\n" + video_;
    if (!windows_.empty()) ini += "[windows]\n" + windows_;
    pc::RunOptions opt;
    opt.keys = keys;
    opt.cd = cd;
    return pc::run_headless(pc::Ini::parse(ini), command, opt);
}

// Looks at one row at a time, so text that runs on into the next row is not found.
bool screen_has(const pc::RunResult& r, const std::string& text) {
    return std::any_of(r.screen.begin(), r.screen.end(),
                       [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

// Columns count from 1 and length counts screen cells, not bytes. Reading stops at column 80: x =
// 79 with length 5 gives two cells.
std::string screen_at(const pc::RunResult& r, int x, int y, size_t length) {
    std::string out;
    for (size_t i = 0; i < length && x + int(i) <= 80; ++i)
        out += pc::cp437_to_utf8(r.ch(x + int(i), y));
    return out;
}

}  // namespace vxtest
