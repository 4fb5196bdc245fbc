/*
 * Gives the fuzz targets the drives of a PC as folders under the host's temporary directory, and
 * checks that nothing around them was touched. The one Sandbox is built on the first get(): it
 * writes its marker files, makes empty drives and then records what lies outside them. For an
 * input, a target usually calls reset(), fills the drives with put(), builds a machine from ini(),
 * executes commands through run() and ends with check_confined(), which compares with that record.
 * Trouble ends in fault(), which prints, deletes the folder and aborts.
 */
#include "sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "apps/programs.h"
#include "pc/machine/machine.h"

namespace fuzz {

namespace {

// The drive folders sit two levels below the root, beside a folder of their
// own kind, with a marker file on every level: "..", a sibling's name or a
// name of the host all reach something that the check looks at.
const char* const kLevels[] = {"OUTER", "INNER"};
const char kMarker[] = "KEEP.TXT";
// The snapshot holds these bytes, so overwriting a marker shows up as well as deleting it.
const char kMarkerText[] = "outside every drive\r\n";

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_host(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_host(const fs::path& p, const std::string& bytes) {
    // Makes the folders on the way, so a name such as SUB\DEEP\C.DAT needs no preparation.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) fault("cannot write the sandbox file " + p.string());
}

fs::path host_name(const fs::path& base, const std::string& name) {
    fs::path p = base;
    std::string part;
    std::istringstream in(name);
    // Empty parts are dropped: "\X.COM" and "X.COM" both land in the base folder itself, which
    // put_images relies on for an empty folder name.
    while (std::getline(in, part, '\\'))
        if (!part.empty()) p /= part;
    return p;
}

// The sandbox folder, once made: abort() runs no destructors, so a fault
// removes it itself.
fs::path made_root;

// What the fuzzer itself leaves in its working folder (logs of -jobs, inputs
// that failed) is not the programs' doing.
bool fuzzer_file(const std::string& name) {
    for (const char* prefix : {"fuzz-", "crash-", "leak-", "timeout-", "oom-", "slow-unit-"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

// Whole sections without a [drives] one, so the text can be handed to Sandbox::ini as its extra.
const char kDemoHardware[] =
    "[socket A]\ncard = in\nmanufacturer = VANTREX\nproduct = PCCARD-IDE Adapter\n"
    "info = ATAPI CD-ROM\nversion = 4.1\nmodel = VANTREX CD-ROM CDR-8X\n"
    "[lpt]\nbios = 378\n378 = cdboard-id\n";

void register_programs() { apps::register_all(); }

void fault(const std::string& what) {
    std::fprintf(stderr, "\n*** fuzz fault: %s\n", what.c_str());
    std::fflush(stderr);
    if (!made_root.empty()) {
        // The error_code form does not throw on a failed removal, so abort() is still reached.
        std::error_code ec;
        fs::remove_all(made_root, ec);
    }
    std::abort();
}

std::string text_of(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Puts a CR before each LF: "a\n" becomes the three bytes a, CR, LF. A CR already in the text is
// kept, so pass text with bare line ends.
std::string dos_text(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Cuts the text at lines of four dashes, which are dropped. Once max_parts is reached, further
// marker lines stay as text: with 2, "a\n----\nb\n----\nc" gives "a\n" and "b\n----\nc". There is
// at least one part, empty for empty text.
std::vector<std::string> parts_of(const std::string& text, size_t max_parts) {
    std::vector<std::string> parts(1);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? end : end - at + 1);
        at = end == std::string::npos ? text.size() : end + 1;
        const bool marker = line == "----\n" || line == "----\r\n" || line == "----";
        if (marker && parts.size() < max_parts)
            parts.emplace_back();
        else
            parts.back() += line;
    }
    return parts;
}

Sandbox& Sandbox::get() {
    static Sandbox box;
    return box;
}

Sandbox::Sandbox() {
    std::string tmpl = (fs::temp_directory_path() / "vx-fuzz-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in tmpl, so root_ must be taken after the
    // call.
    if (mkdtemp(tmpl.data()) == nullptr) fault("cannot make the sandbox folder");
    root_ = tmpl;
    // Set before the first write below, so that a fault there already removes the folder.
    made_root = root_;
    fs::path level = root_;
    write_host(level / kMarker, kMarkerText);
    for (const char* l : kLevels) {
        level /= l;
        write_host(level / kMarker, kMarkerText);
    }
    drives_ = level;
    write_host(drives_ / "OTHER" / kMarker, kMarkerText);
    reset();
    // Taken after reset(), because the snapshot lists the drive folders by name; taken earlier, it
    // would differ from every later one.
    before_ = snapshot();
    cwd_before_ = cwd_listing();
}

Sandbox::~Sandbox() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path Sandbox::drive(char d) const {
    switch (d) {
        case 'A':
            return drives_ / "DISK1";
        case 'B':
            return drives_ / "DISK2";
        case 'C':
            return drives_ / "C";
        case 'D':
            return drives_ / "D";
    }
    // fault() does not return, so no value is needed here. Letters are matched in upper case only:
    // 'c' ends here too.
    fault(std::string("no sandbox drive ") + d);
}

void Sandbox::reset() {
    for (char d : {'A', 'B', 'C', 'D'}) {
        std::error_code ec;
        fs::remove_all(drive(d), ec);
        // A folder that already exists is no error here.
        fs::create_directories(drive(d), ec);
        if (ec) fault("cannot make the drive folder " + drive(d).string());
    }
}

void Sandbox::put(char d, const std::string& name, const std::string& bytes) {
    write_host(host_name(drive(d), name), bytes);
}

void Sandbox::put(char d, const std::string& name, const std::vector<uint8_t>& bytes) {
    put(d, name, std::string(bytes.begin(), bytes.end()));
}

void Sandbox::put_images(char d, const std::string& folder) {
    // The first list is built once and kept for later inputs; the host build's images are asked
    // for on each call and, written second, replace a file of the same name.
    static const apps::ImageList images = apps::all_images();
    for (const auto& i : images) put(d, folder + "\\" + i.file_name, i.bytes);
    for (const auto& i : apps::host_build_images()) put(d, folder + "\\" + i.file_name, i.bytes);
}

// A gets two folders joined by ";", its two disks. The extra text follows the lines of [drives]
// directly, so it should open with a section header.
pc::Ini Sandbox::ini(const std::string& extra) const {
    const std::string text = "[drives]\nA = " + drive('A').string() + ";" + drive('B').string() +
                             "\nC = " + drive('C').string() + "\nD = " + drive('D').string() +
                             "\n" + extra;
    return pc::Ini::parse(text);
}

bool Sandbox::inside_drives(const fs::path& p) const {
    std::error_code ec;
    // Resolves links and ".." in the part of the path that exists, so a file not yet created can
    // be checked too.
    const fs::path real = fs::weakly_canonical(p, ec);
    if (ec) return false;
    for (char d : {'A', 'B', 'C', 'D'}) {
        const fs::path root = fs::weakly_canonical(drive(d), ec);
        // Compares whole path components, not characters: a folder "C2" beside "C" does not count
        // as inside C. The drive folder itself does.
        auto [r, q] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
        if (r == root.end()) return true;
    }
    return false;
}

// Every entry outside the drive folders with its size and, for files, its bytes.
std::string Sandbox::snapshot() const {
    std::vector<std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        std::string line = fs::relative(p, root_).string();
        // Anything directly beside the drives is listed by name without being entered, so programs
        // may change a drive's contents freely, yet a new or missing folder here shows. OTHER is
        // entered and read like the levels above.
        const bool is_drive = p.parent_path() == drives_ && p.filename() != "OTHER";
        if (is_drive) it.disable_recursion_pending();
        // Must come before the other two tests, which follow a link to its target.
        if (it->is_symlink()) {
            line += " -> link";
        } else if (it->is_regular_file()) {
            line += " = " + read_host(p);
        } else if (it->is_directory()) {
            line += "/";
        }
        entries.push_back(line);
    }
    // Directory order is not fixed; unsorted, two equal trees could give different texts.
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const auto& e : entries) all += e + "\n";
    return all;
}

// Holds only the names at the top level, so it notices files added, removed or renamed there, not
// changed contents.
std::string Sandbox::cwd_listing() {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(fs::current_path(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec))
        if (!fuzzer_file(it->path().filename().string()))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& n : names) all += n + "\n";
    return all;
}

void Sandbox::check_confined() const {
    const std::string now = snapshot();
    if (now != before_)
        fault("a program wrote outside its drives; the sandbox was\n" + before_ + "and is now\n" +
              now);
    if (cwd_listing() != cwd_before_)
        fault("a program changed the host's working folder " + fs::current_path().string());
}

pc::RunResult run(pc::Machine& m, const std::string& command, const std::string& keys,
                  const std::string& cd, bool boot) {
    // Options not set here, such as the time limit, keep their defaults; callers needing them use
    // the other overload.
    pc::RunOptions opt;
    opt.keys = keys;
    opt.cd = cd;
    opt.boot = boot;
    return run(m, command, opt);
}

pc::RunResult run(pc::Machine& m, const std::string& command, const pc::RunOptions& opt) {
    try {
        pc::RunResult r = pc::run_headless_on(m, command, opt);
        // VX_FUZZ_SHOW=1 shows what each run printed, for looking into an input.
        static const bool show = std::getenv("VX_FUZZ_SHOW") != nullptr;
        // The variable only has to exist, whatever its value, and is looked up once, at the first
        // run.
        if (show) {
            std::fprintf(stderr, "--- %s: status %d%s\n%s", command.c_str(), r.status,
                         r.keys_exhausted ? " (keys ran out)" : "", r.out.c_str());
            // A fault reported in the result is only printed here; judging it is left to the
            // caller. Only an exception ends the process.
            if (!r.fault.empty()) std::fprintf(stderr, "--- fault: %s\n", r.fault.c_str());
            for (const auto& row : r.screen) std::fprintf(stderr, "|%s\n", row.c_str());
        }
        return r;
    } catch (const std::exception& e) {
        fault("the run of '" + command + "' ended with an exception: " + e.what());
    }
}

}  // namespace fuzz
