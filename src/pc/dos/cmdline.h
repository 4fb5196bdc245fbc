// Splitting a command line once into the command word, its tail and the
// redirections; quoted text is never taken for a redirection.
#pragma once

#include <string>
#include <vector>

namespace pc::shell {

struct Redirect {
    enum Kind { out, append, in } kind = out;
    std::string target;
};

struct CommandLine {
    bool quiet = false;  // began with '@'
    std::string word;    // the command word, quotes removed
    std::string tail;    // the rest as typed, redirections cut out
    std::vector<Redirect> redirects;
    std::string error;  // a redirection without a target
};

CommandLine parse_command_line(const std::string& line);

// The words of a built-in command's tail: blanks and tabs separate, double
// quotes group (and are dropped), '/' outside quotes starts a switch.
struct Words {
    std::vector<std::string> args;
    std::vector<std::string> switches;  // upper case, without the '/'
};
Words split_words(const std::string& tail);

}  // namespace pc::shell
