#include "pc/dos/loader.h"

#include "pc/dos/dos.h"
#include "pc/dos/images.h"
#include "pc/dos/kernel.h"
#include "pc/dos/lookup.h"
#include "pc/dos/program.h"
#include "pc/dos/registry.h"
#include "pc/machine/machine.h"
#include "pc/tail_words.h"

namespace pc {

namespace {

// Deeper nesting than this is a loop of programs starting each other; DOS
// would run out of memory long before.
constexpr size_t max_nesting = 24;

void say(dos::FILE* out, const char* text) {
    if (out != nullptr) dos::fputs(text, out);
}

bool has_extension(const std::string& path, const char* ext) {
    const std::string up = upper(path);
    const std::string e = ext;
    return up.size() >= e.size() && up.compare(up.size() - e.size(), e.size(), e) == 0;
}

// What runs for the file: the registered main of its tag, or (no tag) its
// x86 code; nullopt after an error message for the user.
struct Runnable {
    std::optional<ProgramMain> main;  // empty: the file's code runs on the CPU
    std::vector<uint8_t> file;
};

std::optional<Runnable> program_of(Machine& m, const std::string& dos_path, dos::FILE* out) {
    auto file = read_file(m, dos_path);
    if (!file) {
        say(out, "Bad command or file name\n");
        return std::nullopt;
    }
    if (has_extension(dos_path, ".EXE") && !(is_mz(*file) && exe_load_image(*file))) {
        say(out, "Error in EXE file\n");
        return std::nullopt;
    }
    auto tag = find_tag(*file);
    if (!tag) {
        // An empty file has no code to run (DOS would run whatever memory held).
        if (file->empty() ||
            (!has_extension(dos_path, ".EXE") && !has_extension(dos_path, ".COM"))) {
            say(out, "Bad command or file name\n");
            return std::nullopt;
        }
        return Runnable{std::nullopt, std::move(*file)};
    }
    auto main = find_program(*tag);
    if (!main) {
        say(out, "Bad command or file name\n");
        return std::nullopt;
    }
    return Runnable{std::move(main), {}};
}

}  // namespace

RunningScope::RunningScope(Machine& m, Program& p) : machine_(m), program_(p) {
    machine_.running().push_back(&program_);
}

RunningScope::~RunningScope() {
    auto& r = machine_.running();
    if (!r.empty() && r.back() == &program_) r.pop_back();
    machine_.dos().close_all(&program_);
}

std::vector<std::string> split_args(const std::string& tail) {
    // A word takes at least one character and a separator, so this is room
    // for all of them.
    std::vector<char> store(tail.size() + 1);
    std::vector<char*> argv(tail.size() / 2 + 2);
    const int n =
        split_tail_words([&](int i) { return tail[size_t(i)] == '\n' ? '\r' : tail[size_t(i)]; },
                         int(tail.size()), store.data(), argv.data(), 0, int(argv.size()) - 1);
    return std::vector<std::string>(argv.begin(), argv.begin() + n);
}

int run_program(Machine& m, const std::string& dos_path, const std::string& tail,
                std::vector<std::string> env, dos::FILE* std_out) {
    if (m.running().size() >= max_nesting) {
        say(std_out, "Insufficient memory\n");
        return 1;
    }
    auto runnable = program_of(m, dos_path, std_out);
    if (!runnable) return 1;

    const std::string path = full_path_upper(m, dos_path);
    if (!runnable->main) {
        Program program(m, path, {path}, env, std_out);
        program.set_tail(tail);
        RunningScope scope(m, program);
        return m.kernel().run_program(path, runnable->file, tail, env, std_out);
    }
    auto& main = runnable->main;
    std::vector<std::string> args{path};
    for (auto& w : split_args(tail)) args.push_back(std::move(w));
    Program program(m, path, std::move(args), std::move(env), std_out);
    program.set_tail(tail);
    RunningScope scope(m, program);
    int status;
    try {
        status = (*main)(program);
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    return status & 0xFF;
}

}  // namespace pc
