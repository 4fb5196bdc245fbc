// The words of a DOS command tail as every build of the kit splits them: at
// blanks and tabs, a pair of double quotes groups words into one (the quotes
// go), a CR ends the tail. Platform-free, so that vxpc, the real-mode start-up,
// the enabler's frame and the 32-bit run time agree: `byte(i)` gives the
// tail's i-th character, however the platform reaches it.
#pragma once

namespace pc {

// Puts the words of the tail's first `len` characters into `store` (len + 1
// bytes at most, each word ending in NUL) and their addresses into argv from
// index `argc` on, at most up to `max_args`; argv[result] becomes null.
// Returns the new argc.
template <typename Byte>
int split_tail_words(Byte byte, int len, char* store, char** argv, int argc, int max_args) {
    int at = 0;
    bool in_word = false, quoted = false;
    for (int i = 0; i < len; ++i) {
        const char c = char(byte(i));
        if (c == '\r') break;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word) store[at++] = 0;
            in_word = false;
            continue;
        }
        if (!in_word) {
            if (argc == max_args) break;
            argv[argc++] = store + at;
            in_word = true;
        }
        if (c == '"')
            quoted = !quoted;
        else
            store[at++] = c;
    }
    if (in_word) store[at++] = 0;
    argv[argc] = nullptr;
    return argc;
}

}  // namespace pc
