// Batch files: line by line with echo, %0-%9 and %NAME% substitution, GOTO,
// IF, SHIFT and CALL.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/api.h"
#include "pc/dos/commands.h"
#include "pc/dos/interpreter.h"
#include "pc/dos/lookup.h"

namespace pc::shell {

// A batch file is read whole into memory, then its lines are expanded and executed one at a time
// until they run out or the interpreter is asked to exit. This struct is the place in that run,
// and the interpreter points to it meanwhile; GOTO and SHIFT work by changing it. Starting a batch
// file nests a new run when none is active or CALL has raised its flag, and otherwise overwrites
// the running one in place.
struct Batch {
    std::vector<std::string> lines;
    size_t next = 0;
    std::vector<std::string> params;  // %0, %1, ...
    size_t shift = 0;
};

namespace {

// CALL nesting deeper than this is a batch file calling itself without end.
constexpr int max_batch_depth = 16;

std::string trim_left(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a);
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    dos::FILE* f = dos::fopen(path.c_str(), "rt");
    if (f == nullptr) return lines;
    std::string line;
    // Tells an unfinished last line from none: text after the last newline still counts as a line,
    // but a file ending in a newline gets no extra empty one.
    bool any = false;
    for (int c = dos::fgetc(f); c != dos::END; c = dos::fgetc(f)) {
        any = true;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            any = false;
        } else {
            line += char(c);
        }
    }
    if (any) lines.push_back(line);
    dos::fclose(f);
    return lines;
}

// Parameters as COMMAND.COM splits them: at blanks, tabs, commas, semicolons
// and '='; quotes group and stay part of the parameter.
std::vector<std::string> batch_params(const std::string& word, const std::string& tail) {
    std::vector<std::string> params{word};
    std::string p;
    bool quoted = false;
    for (char c : tail) {
        if (c == '"') quoted = !quoted;
        // Runs of separators leave no empty parameters: a, "b c"=d gives a, "b c" and d.
        if (!quoted && (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=')) {
            if (!p.empty()) params.push_back(p);
            p.clear();
        } else {
            p += c;
        }
    }
    if (!p.empty()) params.push_back(p);
    return params;
}

std::string substitute(const std::string& line, const Batch& b) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c != '%' || i + 1 >= line.size()) {
            out += c;
            continue;
        }
        const char d = line[i + 1];
        if (d == '%') {
            out += '%';
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(d))) {
            // After one SHIFT, %1 takes params[2] and %0 takes params[1]; a number past the end
            // adds nothing.
            const size_t k = b.shift + size_t(d - '0');
            if (k < b.params.size()) out += b.params[k];
            ++i;
        } else {
            const size_t close = line.find('%', i + 1);
            if (close == std::string::npos) {
                out += c;
                continue;
            }
            // Raised to upper case because getenv compares names exactly. An unset name vanishes
            // from the line.
            const std::string name = upper(line.substr(i + 1, close - i - 1));
            const char* value = dos::getenv(name.c_str());
            if (value != nullptr) out += value;
            i = close;
        }
    }
    return out;
}

std::string label_of(const std::string& text) {
    std::string t = trim_left(text);
    while (!t.empty() && t[0] == ':') t.erase(0, 1);
    const size_t end = t.find_first_of(" \t");
    // Only eight characters count, so LONGLABEL1 and LONGLABEL2 are the same label.
    return upper(t.substr(0, std::min(end, size_t(8))));
}

void run_lines(Interpreter& in, Batch& b) {
    while (b.next < b.lines.size() && !in.exit_requested) {
        // The position moves on before the line runs, so that a GOTO in it can set a new one and
        // have it stand.
        const std::string line = trim_left(substitute(b.lines[b.next++], b));
        if (line.empty() || line[0] == ':') continue;
        if (in.echo && line[0] != '@') dos::printf("\n%s%s\n", in.prompt().c_str(), line.c_str());
        in.execute(line);
    }
}

}  // namespace

int run_batch(Interpreter& in, const std::string& path, const std::string& word,
              const std::string& tail) {
    Batch b;
    b.lines = read_lines(path);
    b.params = batch_params(word, tail);
    // run_lines holds a reference to this same object, so its loop carries on with the new file's
    // first line and the rest of the old file never runs. The depth does not grow.
    if (in.batch != nullptr && !in.call_next_batch) {
        // Started from a batch file without CALL: it replaces the running one.
        *in.batch = std::move(b);
        return 0;
    }
    // Cleared before any line runs, so a batch file started inside this one without CALL replaces
    // it.
    in.call_next_batch = false;
    if (in.batch_depth >= max_batch_depth) {
        dos::printf("Insufficient memory\n");
        return 1;
    }
    Batch* outer = in.batch;
    const bool echo = in.echo;
    ++in.batch_depth;
    in.batch = &b;
    // A destructor does this so that it also happens when an exception leaves run_lines. A called
    // batch file's ECHO setting carries over to its caller.
    struct Restore {
        Interpreter& in;
        Batch* outer;
        bool echo;
        ~Restore() {
            in.batch = outer;
            --in.batch_depth;
            if (outer == nullptr) in.echo = echo;  // the prompt keeps its own echo state
        }
    } restore{in, outer, echo};
    run_lines(in, b);
    return 0;
}

int cmd_goto(Interpreter& in, const Args& a) {
    if (in.batch == nullptr) return 0;
    const std::string wanted = label_of(a.tail);
    // The search starts at the top, so jumps can go backwards, and the first of two equal labels
    // wins.
    for (size_t i = 0; i < in.batch->lines.size(); ++i) {
        const std::string line = trim_left(in.batch->lines[i]);
        if (!line.empty() && line[0] == ':' && label_of(line) == wanted) {
            in.batch->next = i + 1;
            return 0;
        }
    }
    dos::printf("Label not found\n");
    in.batch->next = in.batch->lines.size();
    return 1;
}

int cmd_if(Interpreter& in, const Args& a) {
    std::string rest = trim_left(a.tail);
    auto take_word = [&rest] {
        const size_t end = rest.find_first_of(" \t");
        std::string w = rest.substr(0, end);
        rest = end == std::string::npos ? "" : trim_left(rest.substr(end));
        return w;
    };
    bool negate = false;
    if (upper(rest.substr(0, 4)) == "NOT " || upper(rest.substr(0, 4)) == "NOT\t") {
        negate = true;
        take_word();
    }
    bool holds;
    const std::string head = upper(rest.substr(0, rest.find_first_of(" \t")));
    if (head == "ERRORLEVEL") {
        take_word();
        const std::string n = take_word();
        // Holds for the given number and above: with errorlevel 2, ERRORLEVEL 1 is true, so
        // scripts test high numbers first.
        holds = !n.empty() && in.errorlevel >= std::atoi(n.c_str());
    } else if (head == "EXIST") {
        take_word();
        const std::string name = take_word();
        dos::ffblk blk{};
        holds = !name.empty() && dos::findfirst(name.c_str(), &blk, 0) == 0;
    } else {
        const size_t eq = rest.find("==");
        if (eq == std::string::npos) {
            dos::printf("Syntax error\n");
            return 1;
        }
        std::string left = rest.substr(0, eq);
        while (!left.empty() && (left.back() == ' ' || left.back() == '\t')) left.pop_back();
        rest = trim_left(rest.substr(eq + 2));
        const std::string right = take_word();
        // Case and quotes count. With no first parameter, "%1"=="" compares two empty pairs of
        // quotes and holds.
        holds = left == right;
    }
    if (holds == negate || rest.empty()) return 0;
    return in.execute(rest);
}

int cmd_shift(Interpreter& in, const Args&) {
    if (in.batch != nullptr && in.batch->shift < in.batch->params.size()) ++in.batch->shift;
    return 0;
}

int cmd_call(Interpreter& in, const Args& a) {
    in.call_next_batch = true;
    const int status = in.execute(a.tail);
    // The flag is still set if the command was no batch file; left so, it would make the next
    // plain start nest instead of replace.
    in.call_next_batch = false;
    return status;
}

}  // namespace pc::shell
