// VER, ECHO, REM, SET, PATH, PROMPT, EXIT, PAUSE, CLS, LH.
#include <string>

#include "pc/api.h"
#include "pc/dos/commands.h"
#include "pc/dos/interpreter.h"
#include "pc/dos/lookup.h"
#include "pc/dos/program.h"
#include "pc/machine/machine.h"
#include "pc/machine/text.h"

namespace pc::shell {

namespace {

using text::trim;

// The table has no count; a null pointer marks its end.
void show_environment(Program& p) {
    for (char** e = p.envp(); *e != nullptr; ++e) dos::printf("%s\n", *e);
}

}  // namespace

int cmd_ver(Interpreter& in, const Args&) {
    dos::printf("\n%s\n", in.machine().dos_version().c_str());
    return 0;
}

int cmd_echo(Interpreter& in, const Args& a) {
    // ECHO alone or followed only by blanks reports the state. "ECHO." has a tail of "." and goes
    // on to print an empty line.
    if (trim(a.tail).empty() && (a.tail.empty() || a.tail[0] == ' ' || a.tail[0] == '\t')) {
        dos::printf("ECHO is %s\n", in.echo ? "on" : "off");
        return 0;
    }
    // The character after ECHO only separates; the rest is printed as it is.
    const std::string text = a.tail.substr(1);
    const std::string word = upper(trim(text));
    // After a dot the words are plain text: "ECHO ON" switches echoing on, "ECHO.ON" prints ON.
    if (a.tail[0] != '.' && (word == "ON" || word == "OFF")) {
        in.echo = word == "ON";
        return 0;
    }
    dos::printf("%s\n", text.c_str());
    return 0;
}

int cmd_rem(Interpreter&, const Args&) { return 0; }

int cmd_set(Interpreter& in, const Args& a) {
    const std::string text = trim(a.tail);
    if (text.empty()) {
        show_environment(in.host());
        return 0;
    }
    // The first '=' divides, so a value may contain more of them. SET a = b=c stores the name A
    // with the value " b=c": the blank after '=' is kept, those around the name are not.
    const size_t eq = text.find('=');
    const std::string name = eq == std::string::npos ? "" : upper(trim(text.substr(0, eq)));
    if (name.empty()) {
        dos::printf("Syntax error\n");
        return 1;
    }
    in.host().set_env(name, text.substr(eq + 1));
    return 0;
}

int cmd_path(Interpreter& in, const Args& a) {
    std::string text = trim(a.tail);
    // The parser ends the command word at '=', so for PATH=C:\DOS the tail still begins with it;
    // dropping it makes both spellings equal.
    if (!text.empty() && text[0] == '=') text = trim(text.substr(1));
    if (text.empty()) {
        const char* path = dos::getenv("PATH");
        if (path != nullptr && *path != '\0') {
            dos::printf("PATH=%s\n", path);
        } else {
            dos::printf("No Path\n");
        }
        return 0;
    }
    // A lone ";" empties the path, since PATH without a value only displays it.
    in.host().set_env("PATH", text == ";" ? "" : upper(text));
    return 0;
}

int cmd_prompt(Interpreter& in, const Args& a) {
    std::string text = trim(a.tail);
    // Unlike in PATH, blanks after the '=' are kept as part of the prompt.
    if (!text.empty() && text[0] == '=') text = text.substr(1);
    in.host().set_env("PROMPT", text);
    return 0;
}

int cmd_exit(Interpreter& in, const Args&) {
    // Only raises the flag; the command itself returns normally.
    in.exit_requested = true;
    return 0;
}

int cmd_pause(Interpreter&, const Args&) {
    dos::printf("Press any key to continue . . .");
    con::bios_key_wait();
    dos::printf("\n");
    return 0;
}

int cmd_cls(Interpreter&, const Args&) {
    // Light grey on black, set before the screen is cleared.
    con::text_attr(0x07);
    con::clear_screen();
    return 0;
}

// Runs the tail as a command line of its own and passes its result back; nothing else is done for
// the high load.
int cmd_loadhigh(Interpreter& in, const Args& a) { return in.execute(a.tail); }

}  // namespace pc::shell
