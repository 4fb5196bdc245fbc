/*
 * Takes a command line apart by scanning characters, with no input or output of its own.
 * parse_command_line drops the line end and a leading '@', moves the redirections into a list, and
 * only then divides the remaining text into word and tail, so a redirection may even stand before
 * the command. split_words can then break such a tail into arguments and switches. In both, a
 * quote left open runs to the end of the text.
 */
#include "pc/dos/cmdline.h"

#include <cctype>

namespace pc::shell {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Characters that end the command word as COMMAND.COM reads it.
bool ends_word(char c) {
    // "DIR/W" therefore gives DIR and "/W". A dot or backslash does not end the word, so "CD\DOS"
    // comes out whole.
    return blank(c) || c == '/' || c == '"' || c == ',' || c == ';' || c == '=';
}

// Reads a redirection target starting at `i`; quotes group and are dropped.
std::string read_target(const std::string& s, size_t& i) {
    while (i < s.size() && blank(s[i])) ++i;
    std::string t;
    bool quoted = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (blank(c) || c == '>' || c == '<')) {
            // The stopping character is left unread: in ">A>B" the second '>' starts a redirection
            // of its own.
            break;
        } else {
            t += c;
        }
    }
    return t;
}

}  // namespace

CommandLine parse_command_line(const std::string& line) {
    CommandLine cl;
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size() && text[i] == '@') {
        cl.quiet = true;
        ++i;
    }

    // Cut the redirections out of the line, leaving the rest as typed.
    std::string body;
    bool quoted = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '>' && c != '<')) {
            body += c;
            ++i;
            continue;
        }
        Redirect r;
        r.kind = c == '<' ? Redirect::in : Redirect::out;
        ++i;
        // Only a '>' directly behind the first means append; "> >X" leaves the first redirection
        // without a target, which is an error.
        if (c == '>' && i < text.size() && text[i] == '>') {
            r.kind = Redirect::append;
            ++i;
        }
        r.target = read_target(text, i);
        // Parsing goes on and the entry is still stored with its empty target, so a caller has to
        // look at error before using the list.
        if (r.target.empty()) cl.error = "Syntax error";
        cl.redirects.push_back(r);
    }

    size_t w = 0;
    while (w < body.size() && blank(body[w])) ++w;
    // A quoted word may hold blanks and slashes: "C:\MY DIR\X" /A gives the path as the word and "
    // /A" as the tail. Without a closing quote the rest of the line is the word and the tail is
    // empty.
    if (w < body.size() && body[w] == '"') {
        const size_t close = body.find('"', w + 1);
        const size_t stop = close == std::string::npos ? body.size() : close;
        cl.word = body.substr(w + 1, stop - w - 1);
        cl.tail = stop < body.size() ? body.substr(stop + 1) : "";
        return cl;
    }
    size_t e = w;
    while (e < body.size() && !ends_word(body[e])) ++e;
    cl.word = body.substr(w, e - w);
    cl.tail = body.substr(e);
    return cl;
}

Words split_words(const std::string& tail) {
    Words out;
    std::string word;
    bool in_word = false, quoted = false, is_switch = false;
    auto finish = [&] {
        // The flag decides, not the length of word, so "" yields an empty argument and a lone '/'
        // an empty switch.
        if (in_word) {
            if (is_switch) {
                std::string up;
                for (char c : word) up += char(std::toupper(static_cast<unsigned char>(c)));
                out.switches.push_back(up);
            } else {
                out.args.push_back(word);
            }
        }
        word.clear();
        in_word = is_switch = false;
    };
    for (char c : tail) {
        if (c == '"') {
            // A quote does not end a word: A"B C"D becomes the single argument AB CD.
            quoted = !quoted;
            in_word = true;
        } else if (!quoted && blank(c)) {
            finish();
        } else if (!quoted && c == '/') {
            // A slash also closes the word before it, so "X/V/Y" gives the argument X and the
            // switches V and Y.
            finish();
            in_word = is_switch = true;
        } else {
            word += c;
            in_word = true;
        }
    }
    finish();
    return out;
}

}  // namespace pc::shell
