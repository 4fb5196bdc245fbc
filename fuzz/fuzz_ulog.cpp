// The uninstall log uninst.txt: the input is the log in C:\VX, optionally
// followed by a line "----" and CONFIG.SYS, and another "----" and AUTOEXEC.BAT.
// The log's lines go through the uninstaller's pure helpers (directory levels,
// option words), a small program reads every section as the uninstaller does,
// and then UNINST runs on it for real, confirmed with Y, on a C: that looks
// installed. Afterwards each start-up file holds exactly its lines that contain
// none of the logged keys (or, after an error exit, all of them).
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/dos/program.h"
#include "pc/machine/machine.h"
#include "sandbox.h"
#include "uninstaller/ulog.h"
#include "uninstaller/uschritte.h"

namespace {

namespace fs = std::filesystem;

// These stand in when the input brings no second or third part. They carry their CR LF already,
// since lay_out writes both start-up files byte for byte.
const char kConfig[] = "DOS=HIGH\r\nDEVICE=C:\\VX\\VXPOINT.EXE /SA\r\nFILES=40\r\n";
const char kAutoexec[] = "@ECHO OFF\r\nSET VXCD=C:\\VX\r\nC:\\DOS\\MSCDEX.EXE /D:VXCD001\r\n";

const char* const kSections[] = {"[FILE]",   "[AUTOEXEC]",  "[CONFIG]",
                                 "[OPTION]", "[DIRECTORY]", "[NONE]"};

// An empty result counts as a refused name. Otherwise the first element must be a drive such as
// "C:" and the rest plain folder names; a level of ".." or one holding a '\' could lead to a
// folder the log entry does not name.
void check_levels(const std::string& dir) {
    const auto teile = uninst::ver_zerlegen(dir);
    if (teile.empty()) return;
    const std::string& drive = teile[0];
    if (drive.size() != 2 || drive[1] != ':') fuzz::fault("'" + dir + "' gave the drive " + drive);
    for (size_t k = 1; k < teile.size(); ++k) {
        const std::string& t = teile[k];
        if (t.empty() || t == "." || t == ".." || t.find_first_of(":\\") != std::string::npos)
            fuzz::fault("'" + dir + "' gave the level '" + t + "'");
    }
}

void check_option(const std::string& line, const std::string& key, const std::string& word) {
    // The uninstaller passes over entries with an empty word.
    if (word.empty()) return;
    const std::string out = uninst::wort_weg(line, key, word);
    if (out.size() > line.size()) fuzz::fault("taking a word out made the line longer");
    // An unchanged line passes as it is; a changed one must still have the line end that
    // pure_helpers appended.
    if (out != line && out.back() != '\n') fuzz::fault("a changed option line lost its end");
}

void pure_helpers(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    // The limit of 64 lines bounds the work for one input. A last line without its end is taken
    // too: "a\nb" gives "a" and "b".
    while (at < text.size() && lines.size() < 64) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        check_levels(lines[i]);
        const std::string& next = lines[(i + 1) % lines.size()];
        // Each line is tried with the next one as "key|word", and the last line with the first.
        // Without a '|', find gives npos and npos + 1 wraps to 0, so the whole line serves as both
        // key and word.
        check_option(lines[i] + "\n", next.substr(0, next.find('|')),
                     next.substr(next.find('|') + 1));
    }
}

// The keys of [CONFIG] and [AUTOEXEC] as the reader found them.
uninst::Zeilen config_keys, autoexec_keys;
// Set by reader and read by check_startup_file. A [FILE] or [OPTION] entry that names a start-up
// file, or holds a wildcard, may change that file by another way than the logged keys, so the
// comparison is then left out.
bool option_or_file_touches_startup = false;

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, hence the cast for characters above
    // 0x7F.
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Runs inside the machine with C:\VX as its current folder, which is why "uninst.txt" needs no
// path. It leaves the keys and the flag in globals for the checks after UNINST. The flag is
// cleared first, because globals outlive one input.
int reader(pc::Program&) {
    option_or_file_touches_startup = false;
    for (const char* kopf : kSections) {
        uninst::Zeilen e;
        if (!uninst::abschnitt_lesen(kopf, e)) fuzz::fault("the log did not open");
        if (std::string(kopf) == "[CONFIG]") config_keys = e;
        if (std::string(kopf) == "[AUTOEXEC]") autoexec_keys = e;
        if (std::string(kopf) == "[FILE]" || std::string(kopf) == "[OPTION]") {
            for (const auto& z : e) {
                const std::string g = upper(z);
                if (g.find("CONFIG") != std::string::npos ||
                    g.find("AUTOEXEC") != std::string::npos ||
                    g.find_first_of("*?") != std::string::npos)
                    option_or_file_touches_startup = true;
            }
        }
        // An empty key would be found in every line, and without_keys would then expect an empty
        // start-up file.
        for (const auto& z : e)
            if (z.empty() || z.find('\n') != std::string::npos)
                fuzz::fault(std::string("an entry of ") + kopf + " is empty or holds a line end");
    }
    std::string log;
    if (!uninst::text_lesen("uninst.txt", log)) fuzz::fault("the log did not read");
    uninst::Zeiger zeiger(log);
    std::vector<std::string_view> all;
    for (std::string_view z; zeiger.naechste(z);) all.push_back(z);
    // Only the last piece may lack its line end. Writing i + 1 < size() also copes with an empty
    // log, where size() - 1 would wrap round to a huge number.
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i].empty() || all[i].back() != '\n') fuzz::fault("a line lost its line end");
    return 40;
}

// The lines of a DOS text file as a text-mode stream gives them.
std::vector<std::string> text_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    // Reading stops at Ctrl-Z (0x1A), and a CR is dropped only in front of a LF. "A\r\nB\x1A"
    // followed by more text gives "A\n" and "B".
    for (size_t i = 0; i < bytes.size() && bytes[i] != 0x1A; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        line += bytes[i];
        // A moved-from string has no specified content, so it is cleared before the next line is
        // gathered.
        if (bytes[i] == '\n') lines.push_back(std::move(line)), line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// One key found anywhere in a line drops it, and case counts. With the key "VXCD", kAutoexec keeps
// only "@ECHO OFF\n", as both other lines contain it. Without keys every line stays.
std::vector<std::string> without_keys(const std::vector<std::string>& lines,
                                      const uninst::Zeilen& keys) {
    std::vector<std::string> kept;
    for (const auto& l : lines) {
        bool hit = false;
        for (const auto& k : keys) hit = hit || l.find(k) != std::string::npos;
        if (!hit) kept.push_back(l);
    }
    return kept;
}

std::string read_host(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Just two results pass: the old lines untouched, or the old lines without those that hold a key.
// A file cut off halfway or put in another order matches neither. Both sides go through
// text_lines, so a difference in CR before LF, or after Ctrl-Z, does not count.
void check_startup_file(const fuzz::Sandbox& box, const char* name, const std::string& before,
                        const uninst::Zeilen& keys) {
    const fs::path p = box.drive('C') / name;
    if (option_or_file_touches_startup || !fs::exists(p)) return;
    const auto old_lines = text_lines(before);
    const auto now = text_lines(read_host(p));
    if (now != old_lines && now != without_keys(old_lines, keys))
        fuzz::fault(std::string(name) + " lost or changed lines that hold no logged key");
}

void lay_out(fuzz::Sandbox& box, const std::string& log, const std::string& config,
             const std::string& autoexec) {
    box.reset();
    box.put_images('C', "VX");
    box.put('C', "VX\\uninst.txt", log);
    box.put('C', "VX\\README.TXT", fuzz::dos_text("read me\n"));
    box.put('C', "VX\\SUB\\NOTE.TXT", fuzz::dos_text("a note\n"));
    box.put('C', "FZULOG.EXE", pc::make_exe("FZULOG", {0xCD, 0x20}));
    box.put('C', "CONFIG.SYS", config);
    box.put('C', "AUTOEXEC.BAT", autoexec);
    box.put('C', "CONFIG.VX", fuzz::dos_text("DOS=HIGH\n"));
    box.put('C', "WINDOWS\\SYSTEM.INI", fuzz::dos_text("[386Enh]\ndrivers=mmsystem vxcdmci.drv\n"));
    box.put('D', "DATA.TXT", fuzz::dos_text("on drive D\n"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::register_programs();
    pc::register_program("FZULOG", reader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::text_of(data, size);
    pure_helpers(text);

    // parts_of gives at least one part, so parts[0] exists even for an empty input.
    const std::vector<std::string> parts = fuzz::parts_of(text, 3);
    const std::string config = parts.size() > 1 ? parts[1] : kConfig;
    const std::string autoexec = parts.size() > 2 ? parts[2] : kAutoexec;
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    lay_out(box, parts[0], config, autoexec);
    {
        pc::Machine m(box.ini());
        // The reader has to come before UNINST, which works on the same drives and may change or
        // delete the log; afterwards the logged keys could no longer be collected.
        const auto r = fuzz::run(m, "C:\\FZULOG.EXE", "", "C:\\VX");
        if (r.status != 40) fuzz::fault("the reader ended with status " + std::to_string(r.status));
        const auto u = fuzz::run(m, "UNINST.EXE", "Y,Enter", "C:\\VX");
        // Running out of keys is accepted, since a log may lead to more prompts than the two keys
        // answer.
        if (u.status != 0 && !u.keys_exhausted)
            fuzz::fault("UNINST ended with status " + std::to_string(u.status));
    }
    // Compared with the text that lay_out wrote, which is the input's own part when it has one.
    check_startup_file(box, "CONFIG.SYS", config, config_keys);
    check_startup_file(box, "AUTOEXEC.BAT", autoexec, autoexec_keys);
    box.check_confined();
    return 0;
}
