/*
 * Runs a command line on a virtual PC without a person: typed keys come from a text list, and the
 * output and final screen come back as a result. The list is parsed into tokens, and their disk
 * and disc numbers are checked against the machine before the session starts. During the session
 * the front-end hands out tokens as programs wait for keys, carrying out media changes it meets on
 * the way, and gathers standard output. Once the session has ended, its outcome, that text, the
 * screen cells and the speaker's record are copied into the result.
 */
#include "pc/front/headless.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "pc/bios/keycodes.h"
#include "pc/bios/screen.h"
#include "pc/bios/speaker.h"
#include "pc/devices/atapi.h"
#include "pc/dos/dos.h"
#include "pc/front/cp437.h"
#include "pc/front/frontend.h"
#include "pc/front/session.h"
#include "pc/machine/machine.h"
#include "pc/machine/text.h"

namespace pc {

namespace {

// `n` counts list items from 1, with a quoted text as one item however many keys it gives. Being
// noreturn lets callers use it as the last statement of a function that returns a value.
[[noreturn]] void bad_token(size_t n, const std::string& why) {
    throw std::invalid_argument("key list, token " + std::to_string(n) + ": " + why);
}

using text::trim;

uint16_t char_key(size_t n, char32_t cp) {
    auto c = cp437_of(cp);
    if (!c)
        bad_token(n, "the character U+" + std::to_string(uint32_t(cp)) + " is not on the keyboard");
    return keys::for_char(*c);
}

// One unquoted token: a character, a key name or disk:N.
KeyToken plain_token(size_t n, const std::string& raw) {
    // A lone blank is the space bar; otherwise blanks around a token are layout.
    std::string t = raw.size() > 1 ? trim(raw) : raw;
    if (t.empty()) bad_token(n, "empty (two commas in a row, or a comma at the end)");
    size_t pos = 0;
    char32_t first = next_utf8(t, pos);
    // One decoded character that uses up the whole token is a key by itself, however many UTF-8
    // bytes it took. Longer tokens go on to the prefixes and key names.
    if (pos == t.size()) return KeyToken{KeyToken::key, char_key(n, first), 0};
    const std::string low = text::lower(t);
    if (low.starts_with("disc:")) {
        std::string num = t.substr(5);
        // At most three digits keeps std::stoi within range: "disc:12" gives 12, while "disc:1000"
        // and "disc:" are refused. Whether the machine has that disc is checked later, in
        // run_headless_on.
        bool digits = !num.empty() && num.size() <= 3 &&
                      num.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) bad_token(n, "'" + t + "': expected disc:N with N from 0 (0: no disc)");
        return KeyToken{KeyToken::disc_change, 0, std::stoi(num)};
    }
    if (low.starts_with("disk:")) {
        std::string num = t.substr(5);
        bool digits = !num.empty() && num.size() <= 3 &&
                      num.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) bad_token(n, "'" + t + "': expected disk:N with N from 1, or disk:0");
        return KeyToken{KeyToken::disk_change, 0, std::stoi(num)};
    }
    if (auto code = keys::for_name(t)) return KeyToken{KeyToken::key, *code, 0};
    bad_token(n, "unknown key '" + t +
                     "' (a key list holds single characters, names such as "
                     "Enter, Esc, F1 or PgDn, \"text\", disk:N and disc:N)");
}

// Shows nothing, takes keys from the list, collects standard output.
class HeadlessFrontend : public Frontend {
  public:
    HeadlessFrontend(Machine& m, std::vector<KeyToken> tokens, bool echo)
        : m_(m), tokens_(std::move(tokens)), echo_(echo) {}

    // Media changes take effect here, when a program asks for the key that follows them. With
    // "a,disk:2,b" the first call returns a; the second inserts disk 2 and returns b. Changes
    // after the last key are made by the call that then finds the list used up.
    std::optional<uint16_t> wait_key() override {
        while (next_ < tokens_.size()) {
            const KeyToken& t = tokens_[next_++];
            if (t.kind == KeyToken::key) return t.code;
            if (t.kind == KeyToken::disc_change) {
                // A locked tray keeps its disc, as the drive's button would.
                m_.disc_drive()->change_disc(t.disk);
                continue;
            }
            m_.dos().insert_disk(0, t.disk);
        }
        return std::nullopt;
    }
    // Keys in the list are not typed until a program waits for one.
    std::optional<uint16_t> poll_key() override { return std::nullopt; }
    void on_direct_screen() override {}
    void on_stdout(const std::string& text) override {
        out_ += text;
        if (echo_) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        }
    }
    void present() override {}
    // Counts tokens, so a media change still waiting also makes this true.
    bool keys_left() const override { return next_ < tokens_.size(); }
    const std::string& out() const { return out_; }

  private:
    Machine& m_;
    std::vector<KeyToken> tokens_;
    size_t next_ = 0;
    bool echo_;
    std::string out_;
};

}  // namespace

std::vector<KeyToken> parse_key_list(const std::string& list) {
    std::vector<KeyToken> tokens;
    if (list.empty()) return tokens;
    size_t i = 0, n = 0;
    while (true) {
        ++n;
        size_t start = i;
        while (start < list.size() && list[start] == ' ') ++start;
        // An opening quote without a later one is not a text: it goes to plain_token, where a lone
        // quote mark is an ordinary key.
        if (start < list.size() && list[start] == '"' &&
            list.find('"', start + 1) != std::string::npos) {
            // "text": every character typed in turn; commas inside belong to it.
            size_t close = list.find('"', start + 1);
            std::string text = list.substr(start + 1, close - start - 1);
            if (text.empty()) bad_token(n, "empty \"\" text");
            // next_utf8 advances `p`, so the loop has no step of its own.
            for (size_t p = 0; p < text.size();)
                tokens.push_back(KeyToken{KeyToken::key, char_key(n, next_utf8(text, p)), 0});
            i = close + 1;
            while (i < list.size() && list[i] == ' ') ++i;
            if (i < list.size() && list[i] != ',')
                bad_token(n, "expected ',' after the closing quote");
        } else {
            size_t comma = list.find(',', i);
            if (comma == std::string::npos) comma = list.size();
            tokens.push_back(plain_token(n, list.substr(i, comma - i)));
            i = comma;
        }
        if (i >= list.size()) break;
        ++i;  // the comma
        // Without this check "a," would end as if the comma were not there. A blank after the
        // comma passes, and is then the space bar.
        if (i >= list.size()) bad_token(n + 1, "empty (a comma at the end)");
    }
    return tokens;
}

// Throws std::invalid_argument for a bad list before the command line is run.
RunResult run_headless_on(Machine& m, const std::string& command_line, const RunOptions& opt) {
    std::vector<KeyToken> tokens = parse_key_list(opt.keys);
    for (const auto& t : tokens) {
        if (t.kind == KeyToken::disc_change) {
            const AtapiDrive* d = m.disc_drive();
            if (!d)
                throw std::invalid_argument("key list: disc:" + std::to_string(t.disk) +
                                            ", but the machine has no CD-ROM drive");
            if (t.disk > d->disc_count())
                throw std::invalid_argument("key list: disc:" + std::to_string(t.disk) +
                                            ", but the CD-ROM drive's set has " +
                                            std::to_string(d->disc_count()) + " disc(s)");
        }
        if (t.kind == KeyToken::disk_change && t.disk > m.dos().disk_count(0))
            throw std::invalid_argument("key list: disk:" + std::to_string(t.disk) +
                                        ", but drive A: has " +
                                        std::to_string(m.dos().disk_count(0)) + " disk(s)");
    }
    // The tokens are moved away here, so the checks on them have to come first.
    HeadlessFrontend f(m, std::move(tokens), opt.echo_stdout);
    SessionEnd end = run_session(m, f, command_line, opt);
    RunResult r;
    r.status = end.status;
    r.keys_exhausted = end.keys_exhausted;
    r.fault = end.fault;
    r.time_limit = end.time_limit;
    r.out = f.out();
    r.cells = std::move(end.cells);
    // Reads the cells from `r`, since those in `end` have just been moved out.
    r.screen = screen_text(r.cells);
    r.tones = m.speaker().record();
    return r;
}

RunResult run_headless(const Ini& ini, const std::string& command_line, const RunOptions& opt) {
    // The result is dropped, as run_headless_on parses the list again; this call spares building a
    // machine for a list that cannot be parsed.
    parse_key_list(opt.keys);  // a bad list is refused before anything runs
    Machine m(ini);
    return run_headless_on(m, command_line, opt);
}

}  // namespace pc
