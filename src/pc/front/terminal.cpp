#include "pc/front/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "pc/bios/keycodes.h"
#include "pc/bios/screen.h"
#include "pc/devices/atapi.h"
#include "pc/dos/dos.h"
#include "pc/front/cp437.h"
#include "pc/front/termkeys.h"
#include "pc/machine/machine.h"

// Last: curses and term.h define macros that would clash with the headers above.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

// ncurses' term.h defines names that clash with ordinary words.
#undef lines
#undef columns

namespace pc {

namespace {

constexpr int esc_wait_ms = 500;      // Esc then a digit within this time: an F-key
constexpr int present_every_ms = 50;  // redraw at most this often while a program draws

// What the signal handlers need to put the terminal back; plain data only.
struct Restore {
    bool saved = false;
    termios original{};
    volatile sig_atomic_t full_screen = 0;
    char leave[256] = {};  // the sequence that ends the full-screen view
    int resize_pipe[2] = {-1, -1};
    // Ctrl-C: the first is Ctrl-Break for the program, a second within a
    // second ends vxpc.
    volatile sig_atomic_t break_pending = 0;
    volatile sig_atomic_t interrupted = 0;
    timespec last_interrupt{};
};
Restore restore_state;

// write() may take only part of the bytes, so the rest is sent in further rounds; an error ends
// the attempt.
void write_all(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

// Safe inside a signal handler: no allocation, no stdio.
void restore_terminal() {
    // The flag is cleared once the sequence is out, so a second call, from the exit hook for
    // example, does not send it again.
    if (restore_state.full_screen) {
        write_all(STDOUT_FILENO, restore_state.leave, std::strlen(restore_state.leave));
        restore_state.full_screen = 0;
    }
    if (restore_state.saved) tcsetattr(STDIN_FILENO, TCSANOW, &restore_state.original);
}

// The default action is put back and the signal raised again, so the process still dies of that
// signal and its parent sees the true cause.
void on_fatal_signal(int sig) {
    restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_interrupt(int sig) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec& was = restore_state.last_interrupt;
    const long long since_ns =
        (now.tv_sec - was.tv_sec) * 1000000000LL + (now.tv_nsec - was.tv_nsec);
    if (restore_state.interrupted && since_ns < 1000000000LL) {
        on_fatal_signal(sig);
        return;
    }
    restore_state.interrupted = 1;
    restore_state.last_interrupt = now;
    restore_state.break_pending = 1;
}

// Only wakes the poll in wait_input(). A failed write to a full pipe does no harm: the bytes
// already waiting there wake it too.
void on_resize(int) {
    char c = 'r';
    if (restore_state.resize_pipe[1] >= 0) (void)!::write(restore_state.resize_pipe[1], &c, 1);
}

constexpr int fatal_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

// DOS colour numbers in curses order.
constexpr short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The glyphs go out as UTF-8: the user's locale when it is one, else C.UTF-8.
void use_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    // Copied into a string because a later setlocale may overwrite the buffer nl_langinfo returns.
    std::string codeset = nl_langinfo(CODESET);
    if (codeset != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
}

// tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
// capability; both add nothing. It needs the terminal set up by newterm first.
void append_cap(std::string& out, const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s && s != reinterpret_cast<char*>(-1)) out += s;
}

bool has_cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return s && s != reinterpret_cast<char*>(-1) && *s;
}

// A cell the adapter shows as nothing: foreground as background (colour),
// black on black (monochrome).
bool invisible(uint8_t attr, bool mono) {
    return mono ? (attr & 0x77) == 0 : (attr & 0x0F) == ((attr >> 4) & 0x07);
}

// The DOS screen as the terminal's own text: its rows down to the last one
// that holds anything, trailing blanks left out.
std::string screen_lines(std::vector<uint8_t> cells, bool mono) {
    for (size_t i = 0; i + 1 < cells.size(); i += 2)
        if (invisible(cells[i + 1], mono)) cells[i] = ' ';
    std::vector<std::string> rows = screen_text(cells);
    while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos)
        rows.pop_back();
    std::string out;
    for (std::string& r : rows) {
        const size_t end = r.find_last_not_of(' ');
        r.erase(end == std::string::npos ? 0 : end + 1);
        out += r + "\n";
    }
    return out;
}

}  // namespace

struct TerminalFrontend::Impl {
    Machine& m;
    bool tty_in = isatty(STDIN_FILENO);
    SCREEN* scr = nullptr;
    bool full = false;
    // A terminal that cannot place the cursor (TERM=dumb): the screen is
    // printed as text where a program waits for a key.
    bool dumb = false;
    bool text_screen = false;
    std::vector<uint8_t> printed;   // the screen last printed that way
    std::vector<uint8_t> at_enter;  // the screen when the full-screen view began
    bool too_small = false;
    bool bright_colours = false;
    std::vector<uint8_t> shown;
    int shown_rows = 0;
    std::string input;
    bool input_closed = false;
    std::chrono::steady_clock::time_point last_present{};
    // The program that drew first: the full-screen view lasts while it runs.
    size_t drawer_depth = 0;
    Program* drawer = nullptr;

    explicit Impl(Machine& machine) : m(machine) {
        // Non-blocking: the signal handler never waits, draining never hangs.
        if (pipe2(restore_state.resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            restore_state.resize_pipe[0] = restore_state.resize_pipe[1] = -1;
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        for (int s : fatal_signals) sigaction(s, &sa, nullptr);
        sa.sa_handler = on_interrupt;
        sigaction(SIGINT, &sa, nullptr);
        restore_state.break_pending = 0;
        restore_state.interrupted = 0;
        sa.sa_handler = on_resize;
        sa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &sa, nullptr);
        std::atexit(restore_terminal);
        if (tty_in && tcgetattr(STDIN_FILENO, &restore_state.original) == 0) {
            restore_state.saved = true;
            // Keys one at a time without echo: the DOS program echoes what it
            // wants. Ctrl-C still raises SIGINT: Ctrl-Break for the program,
            // a second one restores the terminal and ends vxpc.
            termios raw = restore_state.original;
            raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
            raw.c_iflag &= tcflag_t(~(ICRNL | IXON));
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        }
    }

    ~Impl() {
        leave();
        if (scr) delscreen(scr);
        restore_terminal();
        restore_state.saved = false;
        signal(SIGWINCH, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        for (int s : fatal_signals) signal(s, SIG_DFL);
        for (int& fd : restore_state.resize_pipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

    void enter() {
        if (full || text_screen) return;
        if (dumb) {
            start_text_screen();
            return;
        }
        if (!scr) {
            use_utf8_locale();
            scr = newterm(nullptr, stdout, stdin);
            if (scr) set_term(scr);
            if (!scr || !has_cap("cup")) {
                // No usable terminal description or no cursor addressing.
                const bool known = scr != nullptr;
                if (scr) {
                    endwin();
                    delscreen(scr);
                    scr = nullptr;
                }
                const char* term = std::getenv("TERM");
                const std::string what = !term || !*term ? std::string("TERM is not set")
                                         : known ? "this terminal (TERM=" + std::string(term) +
                                                       ") cannot place the cursor"
                                                 : "the terminal type TERM=" + std::string(term) +
                                                       " is not known here (no terminfo entry)";
                std::fprintf(stderr,
                             "vxpc: %s, and the PC's screen needs a terminal that places the "
                             "cursor (such as xterm); its text is shown here whenever the "
                             "program waits for a key\n",
                             what.c_str());
                dumb = true;
                start_text_screen();
                return;
            }
            std::string leave_seq;
            append_cap(leave_seq, "sgr0");
            append_cap(leave_seq, "cnorm");
            append_cap(leave_seq, "rmcup");
            std::snprintf(restore_state.leave, sizeof restore_state.leave, "%s", leave_seq.c_str());
            // A monochrome adapter has attributes, not colours.
            if (!m.screen().mono()) start_colours();
        }
        cbreak();
        noecho();
        nonl();
        full = true;
        at_enter = m.screen().snapshot();
        drawer_depth = m.running().size();
        drawer = drawer_depth ? m.running().back() : nullptr;
        restore_state.full_screen = 1;
        shown.clear();
        clearok(stdscr, TRUE);
        draw();
    }

    void start_text_screen() {
        text_screen = true;
        printed.clear();
        drawer_depth = m.running().size();
        drawer = drawer_depth ? m.running().back() : nullptr;
    }

    // Back to line mode once the program that drew has ended (at the DOS
    // prompt, say).
    void leave_if_drawer_ended() {
        if (!full && !text_screen) return;
        auto& r = m.running();
        if (r.size() < drawer_depth || (drawer_depth && r[drawer_depth - 1] != drawer)) leave();
    }

    void leave() {
        if (text_screen) {
            print_text_screen();
            text_screen = false;
            return;
        }
        if (!full) return;
        endwin();
        full = false;
        restore_state.full_screen = 0;
        // The view ends with the alternate screen; the terminal keeps what the
        // DOS screen shows, unless that is what it showed before the program.
        std::vector<uint8_t> now = m.screen().snapshot();
        if (now != at_enter) {
            std::fflush(stdout);
            const std::string text = screen_lines(now, m.screen().mono());
            write_all(STDOUT_FILENO, text.data(), text.size());
        }
    }

    // The dumb terminal's view: the screen's text when it changed.
    void print_text_screen() {
        std::vector<uint8_t> now = m.screen().snapshot();
        if (now == printed) return;
        printed = now;
        std::fflush(stdout);
        const std::string text = "----\n" + screen_lines(now, m.screen().mono());
        write_all(STDOUT_FILENO, text.data(), text.size());
    }

    void start_colours() {
        if (!has_colors()) return;
        start_color();
        // 16 foregrounds times 8 backgrounds make 128 pairs, plus pair 0, which curses reserves:
        // 129.
        bright_colours = COLORS >= 16 && COLOR_PAIRS >= 129;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < (bright_colours ? 16 : 8); ++fg)
                init_pair(pair_of(fg, bg), colour(fg), colour(bg));
    }

    short colour(int dos) const {
        // DOS 12 is bright red: 12 & 7 = 4 picks COLOR_RED, which is 1, and adding 8 gives curses
        // colour 9.
        short c = curses_colour[dos & 7];
        return short(dos >= 8 ? c + 8 : c);
    }

    short pair_of(int fg, int bg) const {
        // Foreground 14 on background 1 is pair 1 + 14 + 16 = 31 with bright colours, else 1 + 6 +
        // 8 = 15, where bold stands in for the brightness.
        return short(1 + (bright_colours ? fg + bg * 16 : (fg & 7) + bg * 8));
    }

    // A monochrome adapter shows no colours: black on white is reverse, white
    // on black normal, foreground 1 underlined, black on black nothing;
    // bit 3 is bright and bit 7 blink.
    void draw_mono_cell(int x, int y, uint8_t ch, uint8_t attr) {
        const int fg = attr & 7, bg = (attr >> 4) & 7;
        attr_t a = A_NORMAL;
        if (invisible(attr, true)) {
            ch = ' ';
        } else {
            if (bg == 7 && fg == 0)
                a |= A_REVERSE;
            else if (fg == 1 && bg == 0)
                a |= A_UNDERLINE;
            if ((attr & 0x08) && !(a & A_REVERSE)) a |= A_BOLD;
            if (attr & 0x80) a |= A_BLINK;
        }
        wchar_t w[2] = {wchar_t(cp437_glyph(ch)), 0};
        cchar_t cc;
        setcchar(&cc, w, a, 0, nullptr);
        mvadd_wch(y, x, &cc);
    }

    void draw_cell(int x, int y, uint8_t ch, uint8_t attr) {
        if (m.screen().mono()) return draw_mono_cell(x, y, ch, attr);
        int fg = attr & 0x0F, bg = (attr >> 4) & 7;
        attr_t a = A_NORMAL;
        if (!bright_colours && fg >= 8) a |= A_BOLD;
        if (attr & 0x80) a |= A_BLINK;
        wchar_t w[2] = {wchar_t(cp437_glyph(ch)), 0};
        cchar_t cc;
        setcchar(&cc, w, a, has_colors() ? pair_of(fg, bg) : 0, nullptr);
        mvadd_wch(y, x, &cc);
    }

    void draw() {
        Screen& s = m.screen();
        int rows = s.rows();
        too_small = COLS < Screen::columns || LINES < rows;
        if (too_small) {
            erase();
            // Short lines: they must fit the small terminal they are shown on.
            mvprintw(0, 0, "vxpc needs a terminal");
            mvprintw(1, 0, "of at least 80 x %d;", rows);
            mvprintw(2, 0, "this one is %d x %d.", COLS, LINES);
            mvprintw(3, 0, "Please make it larger.");
            curs_set(0);
            refresh();
            // Forgetting the cells makes the next full draw cover the message.
            shown.clear();
            return;
        }
        std::vector<uint8_t> now = s.snapshot();
        if (rows != shown_rows) {
            erase();
            shown.clear();
            shown_rows = rows;
        }
        // Two bytes a cell, row by row: with 80 columns, i = 322 is cell 161, so column 1 of row
        // 2. Unchanged cells are skipped.
        for (size_t i = 0; i + 1 < now.size(); i += 2) {
            if (i + 1 < shown.size() && shown[i] == now[i] && shown[i + 1] == now[i + 1]) continue;
            int cell = int(i / 2);
            draw_cell(cell % Screen::columns, cell / Screen::columns, now[i], now[i + 1]);
        }
        shown = std::move(now);
        switch (s.shape()) {
            case Screen::Shape::off:
                curs_set(0);
                break;
            case Screen::Shape::normal:
                curs_set(1);
                break;
            case Screen::Shape::solid:
                curs_set(2);
                break;
        }
        // The screen counts from 1, curses from 0. This comes after the cells because drawing them
        // moves the cursor.
        move(s.y() - 1, s.x() - 1);
        refresh();
    }

    void resized() {
        char buf[16];
        while (restore_state.resize_pipe[0] >= 0 &&
               ::read(restore_state.resize_pipe[0], buf, sizeof buf) > 0) {
        }
        if (!full) return;
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) resizeterm(ws.ws_row, ws.ws_col);
        shown.clear();
        clearok(stdscr, TRUE);
        const bool was_small = too_small;
        draw();
        // Keys typed while the screen could not be seen are not the program's.
        if (was_small && !too_small) drop_typed();
    }

    void drop_typed() {
        input.clear();
        tcflush(STDIN_FILENO, TCIFLUSH);
    }

    // Waits up to `ms` (-1: no limit) for input; false when none came.
    bool wait_input(int ms) {
        if (input_closed) return false;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {restore_state.resize_pipe[0], POLLIN, 0}};
        while (true) {
            int n = ::poll(fds, restore_state.resize_pipe[0] >= 0 ? 2 : 1, ms);
            if (n < 0) {
                if (errno == EINTR && !restore_state.break_pending) continue;
                return false;
            }
            if (n == 0) return false;
            if (fds[1].revents & POLLIN) {
                fds[1].revents = 0;
                resized();
                if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
            }
            char buf[256];
            ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            if (got <= 0) {
                input_closed = true;
                return false;
            }
            input.append(buf, size_t(got));
            return true;
        }
    }

    // Disk 1, 2, ... of the set, then an empty drive (as an eject), then disk 1.
    void next_disk() {
        Dos& dos = m.dos();
        if (dos.disk_count(0) < 1) {
            if (full) beep();
            return;
        }
        const int now = dos.inserted_disk(0);
        dos.insert_disk(0, now == dos.disk_count(0) ? 0 : now + 1);
        if (full) {
            beep();
        } else if (dos.inserted_disk(0) == 0) {
            std::fprintf(stderr, "[vxpc: no disk in drive A:]\n");
        } else {
            std::fprintf(stderr, "[vxpc: disk %d of %d in drive A:]\n", dos.inserted_disk(0),
                         dos.disk_count(0));
        }
    }

    void next_disc() {
        AtapiDrive* drive = m.disc_drive();
        if (!drive || drive->disc_count() == 0) {
            if (full) beep();
            return;
        }
        const int next = (drive->disc_inserted() + 1) % (drive->disc_count() + 1);
        const bool done = drive->change_disc(next);
        if (full) {
            beep();
        } else if (!done) {
            std::fprintf(stderr, "[vxpc: the CD-ROM drive is locked; the disc stays in]\n");
        } else if (next == 0) {
            std::fprintf(stderr, "[vxpc: no disc in the CD-ROM drive]\n");
        } else {
            std::fprintf(stderr, "[vxpc: disc %d of %d in the CD-ROM drive]\n", next,
                         drive->disc_count());
        }
    }

    // One key: waits up to `ms` for the first byte (-1: as long as it takes).
    std::optional<uint16_t> read_key(int ms) {
        while (true) {
            if (restore_state.break_pending) {
                restore_state.break_pending = 0;
                return keys::ctrl_break;
            }
            if (full && too_small) {
                // The program is held while the screen cannot be seen; what
                // is typed meanwhile is dropped.
                drop_typed();
                if (!wait_input(ms) && !restore_state.break_pending) return std::nullopt;
                continue;
            }
            if (input.empty() && !wait_input(ms)) {
                if (restore_state.break_pending) continue;
                return std::nullopt;
            }
            TermKey k = decode_terminal_key(input, false);
            if (k.kind == TermKey::incomplete) {
                if (!wait_input(esc_wait_ms))
                    k = decode_terminal_key(input, true);
                else
                    continue;
            }
            if (k.kind == TermKey::key) return k.code;
            if (k.kind == TermKey::next_disk) next_disk();
            if (k.kind == TermKey::next_disc) next_disc();
            if (input.empty() && ms == 0) return std::nullopt;
        }
    }
};

TerminalFrontend::TerminalFrontend(Machine& m) : impl_(std::make_unique<Impl>(m)) {}
// Defined here because unique_ptr can only delete Impl where its type is complete.
TerminalFrontend::~TerminalFrontend() = default;

std::optional<uint16_t> TerminalFrontend::wait_key() {
    impl_->leave_if_drawer_ended();
    present();
    if (impl_->text_screen) impl_->print_text_screen();
    std::fflush(stdout);
    return impl_->read_key(-1);
}

std::optional<uint16_t> TerminalFrontend::poll_key() {
    if (impl_->input.empty() && !impl_->wait_input(0)) return std::nullopt;
    return impl_->read_key(0);
}

void TerminalFrontend::on_direct_screen() {
    if (!impl_->full) {
        // Pending text must reach the normal screen before curses switches to its own.
        std::fflush(stdout);
        impl_->enter();
        return;
    }
    auto now = std::chrono::steady_clock::now();
    if (now - impl_->last_present > std::chrono::milliseconds(present_every_ms)) present();
}

void TerminalFrontend::on_stdout(const std::string& text) {
    impl_->leave_if_drawer_ended();
    if (impl_->full || impl_->text_screen) {
        on_direct_screen();
        return;
    }
    // Raw input mode leaves output processing alone, so "\n" is a host line end.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void TerminalFrontend::refresh_if_due() {
    if (!impl_->full) return;
    auto now = std::chrono::steady_clock::now();
    if (now - impl_->last_present > std::chrono::milliseconds(present_every_ms)) present();
}

void TerminalFrontend::present() {
    impl_->last_present = std::chrono::steady_clock::now();
    if (impl_->full) impl_->draw();
}

void TerminalFrontend::leave_full_screen() { impl_->leave(); }

bool TerminalFrontend::take_break() {
    if (!restore_state.break_pending) return false;
    restore_state.break_pending = 0;
    return true;
}

}  // namespace pc
