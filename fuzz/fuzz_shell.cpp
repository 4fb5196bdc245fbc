// The command interpreter: up to four command lines (one per input line) run
// in turn on a scratch PC whose drives hold a few files, a batch file on PATH
// and a second disk in A:. The tokeniser's parts must be consistent, every
// name it yields must map inside a drive, and nothing outside the drives may
// change.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/cmdline.h"
#include "pc/dos/dos.h"
#include "pc/machine/machine.h"
#include "sandbox.h"

namespace {

constexpr size_t kMaxLines = 4;

void lay_out(fuzz::Sandbox& box) {
    box.reset();
    box.put('C', "A.TXT", fuzz::dos_text("alpha\nbeta\n"));
    box.put('C', "SUB\\B.TXT", fuzz::dos_text("in a folder\n"));
    box.put('C', "SUB\\DEEP\\C.DAT", std::string("\x00\x01\x1a\xff", 4));
    box.put('C', "BIN\\HELLO.BAT", fuzz::dos_text("@ECHO hello %1\nVER\n"));
    box.put('D', "DATA.TXT", fuzz::dos_text("on drive D\n"));
    box.put('A', "README.TXT", fuzz::dos_text("disk 1\n"));
    box.put('B', "DISK2.IDN", fuzz::dos_text("disk 2\n"));
}

void check_name(pc::Machine& m, const fuzz::Sandbox& box, const std::string& name) {
    if (name.empty()) return;
    auto host = m.dos().host_path(name, false);
    if (host && !box.inside_drives(*host))
        fuzz::fault("the name '" + name + "' maps to " + host->string() + ", outside every drive");
}

void check_line(pc::Machine& m, const fuzz::Sandbox& box, const std::string& line) {
    const pc::shell::CommandLine cl = pc::shell::parse_command_line(line);
    if (cl.word.find('"') != std::string::npos)
        fuzz::fault("the command word '" + cl.word + "' keeps a quote");
    if (cl.error.empty()) {
        for (const auto& r : cl.redirects) {
            if (r.target.empty()) fuzz::fault("a redirection without a target was taken");
            check_name(m, box, r.target);
        }
    }
    check_name(m, box, cl.word);
    const pc::shell::Words w = pc::shell::split_words(cl.tail);
    for (const auto& a : w.args) check_name(m, box, a);
    for (const auto& s : w.switches) {
        for (char c : s)
            if (c >= 'a' && c <= 'z') fuzz::fault("the switch '/" + s + "' is not upper case");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Sandbox& box = fuzz::Sandbox::get();
    lay_out(box);
    pc::Machine m(box.ini("[environment]\nPATH = C:\\BIN\nCOMSPEC = C:\\COMMAND.COM\n"));

    const std::string text = fuzz::text_of(data, size);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size() && lines.size() < kMaxLines) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    bool first = true;
    for (const auto& line : lines) {
        check_line(m, box, line);
        // A blank line would start the DOS prompt, which only waits for keys.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        fuzz::run(m, line, "", first ? "C:\\" : "");
        first = false;
        box.check_confined();
    }
    return 0;
}
