// Int 21h 01h-0Ch: the keyboard and the console through standard input and
// output, so that redirection works as on DOS.
#include <string>

#include "pc/bios/keyboard.h"
#include "pc/dos/dos.h"
#include "pc/dos/int21.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {
constexpr int kCtrlZ = 0x1A, kBackspace = 0x08, kEsc = 0x1B;
}

// Gives one byte as 0-255, or -1 when `wait` is false and nothing is there. A waiting call has no
// code for the end of input, so it gives Ctrl-Z for a closed handle, a device other than the
// keyboard or the end of a file. Characters left in con_pending_ go out before the keyboard is
// asked.
int Int21::stdin_char(bool wait) {
    Entry* e = entry(0);
    if (!e) return wait ? kCtrlZ : -1;
    if (e->kind == Entry::Kind::con && !e->borrowed) {
        if (!s_.con_pending_.empty()) {
            int c = uint8_t(s_.con_pending_[0]);
            s_.con_pending_.erase(0, 1);
            return c;
        }
        Keyboard& kb = s_.m_.keyboard();
        if (!wait && !kb.ready()) return -1;
        return kb.get_key();
    }
    if (e->device()) return wait ? kCtrlZ : -1;
    char c = 0;
    if (e->f->read(&c, 1, 1) != 1) return wait ? kCtrlZ : -1;
    return uint8_t(c);
}

bool Int21::stdin_ready() {
    Entry* e = entry(0);
    if (!e) return false;
    if (e->kind == Entry::Kind::con && !e->borrowed) {
        return !s_.con_pending_.empty() || s_.m_.keyboard().status();
    }
    if (e->device()) return false;
    // Peeks by reading one character and putting it back, so the next read still gets it.
    int c = e->f->getc();
    if (c == dos::END) return false;
    e->f->ungetc(c);
    return true;
}

void Int21::stdout_bytes(const char* data, size_t n) {
    Entry* e = entry(1);
    if (e && e->access != 0 && n > 0 && e->f->write_raw(data, n)) e->written = true;
}

// A line as DOS reads it from the keyboard: at most `max` characters,
// Backspace rubs out, Esc starts again, Enter ends it (the CR is not kept).
std::string Int21::read_line(size_t max, bool echo_to_stdout) {
    auto echo = [&](const std::string& t) {
        if (echo_to_stdout) {
            stdout_bytes(t.data(), t.size());
        } else {
            s_.m_.console_output(t.data(), t.size());
        }
    };
    std::string line;
    Entry* in = entry(0);
    bool keyboard = in && in->kind == Entry::Kind::con && !in->borrowed;
    for (;;) {
        int c = stdin_char(true);
        // A 1Ah byte can be file data, so it ends the line only when the input is closed, is a
        // device or is at its end. Without this exit the loop would not finish there, as
        // stdin_char would go on returning Ctrl-Z.
        if (!keyboard && c == kCtrlZ && (!in || in->device() || in->f->eof())) break;
        if (c == '\r') break;
        // In a file with CR LF lines the CR ended the previous call, so its LF is met here first
        // and must not become a character.
        if (c == '\n' && !keyboard) continue;
        if (c == 0 && keyboard) {
            stdin_char(true);  // the scan code of an extended key: no editing keys here
            continue;
        }
        if (c == kBackspace && keyboard) {
            if (!line.empty()) {
                line.pop_back();
                echo("\b \b");
            }
            continue;
        }
        if (c == kEsc && keyboard) {
            line.clear();
            echo("\\\r\n");
            continue;
        }
        // From a file, too, the rest is read and dropped up to the CR: with max 3, "abcdef" gives
        // "abc".
        if (line.size() >= max) continue;  // full: only Enter is taken
        line += char(c);
        echo(std::string(1, char(c)));
    }
    echo(echo_to_stdout ? "\r" : "\r\n");
    return line;
}

void Int21::buffered_input() {
    uint32_t buf = cpu::linear(r_.ds, r_.dx());
    uint8_t max = mem().read8(buf);
    if (max == 0) return;
    // The first byte counts room for the CR too: 5 allows 4 characters. Typing DIR then stores 3
    // in the second byte, the text from offset 2 and the CR, which is not counted, at offset 5.
    std::string line = read_line(size_t(max - 1), true);
    mem().write8(buf + 1, uint8_t(line.size()));
    mem().write(buf + 2, line.data(), line.size());
    mem().write8(buf + 2 + uint32_t(line.size()), '\r');
}

bool Int21::console() {
    uint8_t ah = r_.ah();
    switch (ah) {
        case 0x01: {
            int c = stdin_char(true);
            // From the keyboard, 0 announces an extended key: it is not echoed, and the program's
            // next call gets the scan code.
            if (c != 0) stdout_char(char(c));
            r_.set_al(uint8_t(c));
            return true;
        }
        case 0x02:
            stdout_char(char(r_.dl()));
            r_.set_al(r_.dl());
            return true;
        case 0x03: {  // AUX input: the serial port gives nothing
            Entry* e = entry(3);
            char c = char(kCtrlZ);
            if (e && !e->device()) e->f->read(&c, 1, 1);
            r_.set_al(uint8_t(c));
            return true;
        }
        case 0x04:
        case 0x05: {
            Entry* e = entry(ah == 0x04 ? 3 : 4);
            char c = char(r_.dl());
            if (e && e->access != 0) e->f->write_raw(&c, 1);
            return true;
        }
        case 0x06:
            if (r_.dl() == 0xFF) {
                int c = stdin_char(false);
                // The zero flag tells "no character" from a real 0 byte, as AL is 0 in both cases.
                r_.set_zero(c < 0);
                r_.set_al(c < 0 ? 0 : uint8_t(c));
            } else {
                stdout_char(char(r_.dl()));
                r_.set_al(r_.dl());
            }
            return true;
        case 0x07:
        case 0x08:
            r_.set_al(uint8_t(stdin_char(true)));
            return true;
        case 0x09: {
            std::string s = mem().read_dollar(r_.ds, r_.dx());
            stdout_bytes(s.data(), s.size());
            r_.set_al('$');
            return true;
        }
        case 0x0A:
            buffered_input();
            return true;
        case 0x0B:
            r_.set_al(stdin_ready() ? 0xFF : 0x00);
            return true;
        case 0x0C: {
            Entry* in = entry(0);
            // Only typed-ahead keys are thrown away; a redirected file keeps its position.
            if (in && in->kind == Entry::Kind::con && !in->borrowed) {
                s_.m_.keyboard().flush();
                s_.con_pending_.clear();
            }
            uint8_t f = r_.al();
            if (f == 0x01 || f == 0x06 || f == 0x07 || f == 0x08 || f == 0x0A) {
                // console() picks its function from AH, so AH is switched for the nested call and
                // put back after it. The list leaves out 0Ch, so this nests once at most.
                r_.set_ah(f);
                console();
                r_.set_ah(0x0C);
            } else {
                r_.set_al(0);
            }
            return true;
        }
        default:
            return false;  // 00h ends the program: the process side's
    }
}

}  // namespace pc
