// The built-in commands of the interpreter.
#pragma once

#include <string>
#include <vector>

#include "pc/dos/cmdline.h"

namespace pc::shell {

class Interpreter;

struct Args {
    std::string tail;  // as typed after the command word, redirections cut out
    Words words;
};

using Builtin = int (*)(Interpreter&, const Args&);

// The command for an upper-case command word, or null.
Builtin find_builtin(const std::string& name);
// Every built-in name, longest first ("CHDIR" before "CD").
const std::vector<std::string>& builtin_names();

// Files (cmd_copy.cpp, cmd_files.cpp).
int cmd_copy(Interpreter&, const Args&);
int cmd_del(Interpreter&, const Args&);
int cmd_type(Interpreter&, const Args&);
int cmd_dir(Interpreter&, const Args&);
int cmd_cd(Interpreter&, const Args&);
int cmd_md(Interpreter&, const Args&);
int cmd_rd(Interpreter&, const Args&);
// Environment and console (cmd_misc.cpp).
int cmd_ver(Interpreter&, const Args&);
int cmd_echo(Interpreter&, const Args&);
int cmd_rem(Interpreter&, const Args&);
int cmd_set(Interpreter&, const Args&);
int cmd_path(Interpreter&, const Args&);
int cmd_prompt(Interpreter&, const Args&);
int cmd_exit(Interpreter&, const Args&);
int cmd_pause(Interpreter&, const Args&);
int cmd_cls(Interpreter&, const Args&);
int cmd_loadhigh(Interpreter&, const Args&);
// Batch files (batch.cpp).
int cmd_goto(Interpreter&, const Args&);
int cmd_if(Interpreter&, const Args&);
int cmd_shift(Interpreter&, const Args&);
int cmd_call(Interpreter&, const Args&);

// A batch file: runs it here (CALL, or from the prompt), or in place of the
// running one (a batch file started from a batch file without CALL).
int run_batch(Interpreter& in, const std::string& path, const std::string& word,
              const std::string& tail);

}  // namespace pc::shell
