/*
 * Runs one command line: it is parsed, its output redirection is opened, and the command word is
 * taken as a drive change, a built-in command or a program, in that order, so a built-in name wins
 * over a program of the same name. Programs and batch files are searched for in the current
 * directory and then along PATH. Output is redirected by swapping the host program's standard
 * output for the length of the command, so built-ins and started programs both write to the
 * target.
 */
#include "pc/dos/interpreter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "pc/dos/commands.h"
#include "pc/dos/dos.h"
#include "pc/dos/loader.h"
#include "pc/dos/lookup.h"
#include "pc/dos/program.h"
#include "pc/machine/machine.h"

namespace pc::shell {

namespace {

// The keys are upper case and compared exactly, so callers must convert the command word first.
const std::map<std::string, Builtin>& builtins() {
    static const std::map<std::string, Builtin> table = {
        {"COPY", cmd_copy},     {"DEL", cmd_del},
        {"ERASE", cmd_del},     {"TYPE", cmd_type},
        {"DIR", cmd_dir},       {"CD", cmd_cd},
        {"CHDIR", cmd_cd},      {"MD", cmd_md},
        {"MKDIR", cmd_md},      {"RD", cmd_rd},
        {"RMDIR", cmd_rd},      {"VER", cmd_ver},
        {"ECHO", cmd_echo},     {"REM", cmd_rem},
        {"SET", cmd_set},       {"PATH", cmd_path},
        {"PROMPT", cmd_prompt}, {"EXIT", cmd_exit},
        {"PAUSE", cmd_pause},   {"CLS", cmd_cls},
        {"LH", cmd_loadhigh},   {"LOADHIGH", cmd_loadhigh},
        {"GOTO", cmd_goto},     {"IF", cmd_if},
        {"SHIFT", cmd_shift},   {"CALL", cmd_call},
    };
    return table;
}

bool is_drive_word(const std::string& w) {
    // The cast is needed because isalpha is undefined for negative char values, which letters
    // above 7Fh can be.
    return w.size() == 2 && w[1] == ':' && std::isalpha(static_cast<unsigned char>(w[0]));
}

// Restores the host's standard output and closes the redirection target.
class Redirection {
  public:
    explicit Redirection(Program& host) : host_(host) {}
    ~Redirection() {
        // Without an opened target nothing was swapped. Otherwise the old output is put back
        // before the file is closed, so the host does not keep a pointer to a closed file.
        if (file_ == nullptr) return;
        host_.set_std_out(saved_);
        dos::fclose(file_);
    }
    // Opens every output target in turn (each one is created, as DOS does);
    // the last one receives the output. False when one cannot be created.
    bool open(const std::vector<Redirect>& redirects) {
        for (const auto& r : redirects) {
            if (r.kind == Redirect::in) continue;  // keyboard input is not read from files
            dos::FILE* f = dos::fopen(r.target.c_str(), r.kind == Redirect::append ? "a" : "w");
            // Targets opened before the failure are still undone by the destructor.
            if (f == nullptr) return false;
            // Only the first target saves the host's output; saving again would store a
            // redirection file. With ">A >B", A is created and closed empty, and B gets the text.
            if (file_ != nullptr) {
                dos::fclose(file_);
            } else {
                saved_ = host_.std_out();
            }
            file_ = f;
            host_.set_std_out(f);
        }
        return true;
    }

  private:
    Program& host_;
    dos::FILE* file_ = nullptr;
    dos::FILE* saved_ = nullptr;
};

bool has_extension(const std::string& name) {
    // Only the part after the last separator counts, so a dot in a directory name, as in
    // "C:\A.B\RUN", is not taken for an extension.
    const size_t slash = name.find_last_of("\\:");
    const size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot != std::string::npos;
}

// The program file a command word names: as given when it has a directory or
// drive, else in the current directory and then on PATH; .COM, .EXE, .BAT.
std::string find_program_file(Machine& m, const std::string& word) {
    if (word.find_first_of("*?") != std::string::npos) return "";
    std::vector<std::string> names;
    if (has_extension(word)) {
        const std::string up = upper(word);
        const std::string ext = up.substr(up.rfind('.'));
        if (ext != ".COM" && ext != ".EXE" && ext != ".BAT") return "";
        names.push_back(word);
    } else {
        for (const char* ext : {".COM", ".EXE", ".BAT"}) names.push_back(word + ext);
    }
    // The empty entry stands for the word as given, and is tried first. For a word with a drive or
    // directory it stays the only one.
    std::vector<std::string> dirs{""};
    if (word.find_first_of("\\:") == std::string::npos) {
        const char* path = dos::getenv("PATH");
        std::string entries = path ? path : "";
        size_t start = 0;
        // For "C:\DOS;D:\X" start goes 0, 7, 12 and the loop ends, as 12 is past the length of 11.
        // Empty pieces are dropped, so an unset PATH adds nothing.
        while (start <= entries.size()) {
            size_t stop = entries.find(';', start);
            if (stop == std::string::npos) stop = entries.size();
            std::string d = entries.substr(start, stop - start);
            while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.pop_back();
            while (!d.empty() && (d.front() == ' ' || d.front() == '\t')) d.erase(0, 1);
            if (!d.empty()) dirs.push_back(d);
            start = stop + 1;
        }
    }
    // Directories are the outer loop, so RUN.BAT in the current directory wins over RUN.COM on
    // PATH; within one directory .COM comes before .EXE and .BAT.
    for (const auto& d : dirs) {
        for (const auto& n : names) {
            const std::string candidate = join_path(d, n);
            if (is_file(m, candidate)) return candidate;
        }
    }
    return "";
}

}  // namespace

Builtin find_builtin(const std::string& name) {
    auto it = builtins().find(name);
    return it == builtins().end() ? nullptr : it->second;
}

const std::vector<std::string>& builtin_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& [name, fn] : builtins()) v.push_back(name);
        // Longest names come first, and the stable sort leaves names of equal length in the map's
        // alphabetical order.
        std::stable_sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
            return a.size() > b.size();
        });
        return v;
    }();
    return names;
}

namespace {

// The built-in command a command word runs ("ECHO." and "CD\" run the command
// with the rest of the word as its tail), or null.
const std::string* builtin_of(const std::string& word) {
    for (const auto& name : builtin_names()) {
        if (word.compare(0, name.size(), name) != 0) continue;
        // The name must end the word or be followed by a dot or backslash: "CD\GAMES" and "CD.."
        // run CD, but "CDX" is left for the program search.
        if (word.size() > name.size() && word[name.size()] != '.' && word[name.size()] != '\\') {
            continue;
        }
        return &name;
    }
    return nullptr;
}

// Built-in commands that work on files and text only and run no other
// command or program, nor wait for a key: with their redirection they make
// one call into the file services.
bool self_contained(const std::string* builtin) {
    static const char* const names[] = {"COPY",  "DEL", "ERASE", "TYPE",   "DIR",   "CD",
                                        "CHDIR", "MD",  "MKDIR", "RD",     "RMDIR", "VER",
                                        "ECHO",  "SET", "PATH",  "PROMPT", "CLS"};
    if (builtin == nullptr) return false;
    for (const char* n : names)
        if (*builtin == n) return true;
    return false;
}

}  // namespace

Interpreter::Interpreter(Program& host) : host_(host) {}
Interpreter::~Interpreter() = default;

Machine& Interpreter::machine() { return host_.machine(); }

std::string Interpreter::prompt() {
    char cwd[80] = "";
    if (dos::getcwd(cwd, sizeof cwd) == nullptr) return ">";
    return std::string(cwd) + ">";
}

int Interpreter::execute(const std::string& line) {
    CommandLine cl = parse_command_line(line);
    const std::string word = upper(cl.word);
    if (word.empty() && cl.redirects.empty()) return 0;
    // Remarks and labels return before any redirection is opened, so "REM >X" creates no file.
    if (word == "REM" || (!word.empty() && word[0] == ':')) return 0;
    if (!cl.error.empty()) {
        dos::printf("%s\n", cl.error.c_str());
        return 1;
    }
    // Declared before the redirection because locals are destroyed in reverse order: the target is
    // thus closed while the call into the file services still lasts.
    std::optional<Drives::Call> one_call;
    if (!cl.redirects.empty() && self_contained(builtin_of(word)))
        one_call.emplace(machine().dos().drives());
    Redirection redirection(host_);
    if (!redirection.open(cl.redirects)) {
        dos::printf("File creation error\n");
        return 1;
    }
    // A line with nothing but a redirection, such as ">NEW.TXT", has done its work by creating the
    // file.
    if (word.empty()) return 0;
    return dispatch(cl);
}

int Interpreter::dispatch(const CommandLine& cl) {
    const std::string word = upper(cl.word);
    if (is_drive_word(word)) {
        const int drive = word[0] - 'A';
        if (!machine().dos().drive_exists(drive)) {
            dos::printf("Invalid drive\n");
            return 1;
        }
        dos::setdisk(drive);
        return 0;
    }
    if (const std::string* name = builtin_of(word)) {
        Args a;
        // What follows the name in the word is put back in front of the tail, in the case it was
        // typed: "cd\Games" gives "\Games".
        a.tail = cl.word.substr(name->size()) + cl.tail;
        a.words = split_words(a.tail);
        return find_builtin(*name)(*this, a);
    }
    return run_external(cl.word, cl.tail);
}

int Interpreter::run_external(const std::string& word, const std::string& tail) {
    const std::string file = find_program_file(machine(), word);
    // A name that is not found clears the CALL request, so it cannot carry over to an unrelated
    // batch file later.
    call_next_batch = call_next_batch && !file.empty();
    if (file.empty()) {
        dos::printf("Bad command or file name\n");
        return 1;
    }
    const std::string up = upper(file);
    if (up.size() >= 4 && up.compare(up.size() - 4, 4, ".BAT") == 0) {
        return run_batch(*this, file, word, tail);
    }
    // The program gets the host's current output, which is the redirection target if there is one.
    // Its status is kept for IF ERRORLEVEL, while a failed search above leaves the old value.
    errorlevel = run_program(machine(), file, tail, host_.env_copy(), host_.std_out());
    return errorlevel;
}

}  // namespace pc::shell
