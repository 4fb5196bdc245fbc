/*
 * Shows the virtual PC on the host terminal in one of two modes: line mode, where program text
 * goes straight to stdout, and a full-screen curses view that starts at the first direct screen
 * access. Typed bytes collect in one buffer and are decoded into BIOS keys from there. The same
 * poll loop watches a pipe written by the resize handler, so curses is never called inside a
 * signal handler. What is needed to put the terminal back lives in one file-level object shared by
 * the handlers, the exit hook and the destructor, so the code relies on one front-end being alive
 * at a time.
 */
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
#include <string>
#include <vector>

#include "pc/bios/screen.h"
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
    // Set only after tcgetattr succeeded; without it the zeroed `original` would be applied to the
    // terminal.
    bool saved = false;
    termios original{};
    volatile sig_atomic_t full_screen = 0;
    // Filled in enter(), since looking up terminal capabilities is not allowed in a signal
    // handler.
    char leave[256] = {};  // the sequence that ends the full-screen view
    // Read end, write end; -1 means no pipe, and resizes then go unnoticed.
    int resize_pipe[2] = {-1, -1};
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

// Only wakes the poll in wait_input(). A failed write to a full pipe does no harm: the bytes
// already waiting there wake it too.
void on_resize(int) {
    char c = 'r';
    if (restore_state.resize_pipe[1] >= 0) (void)!::write(restore_state.resize_pipe[1], &c, 1);
}

constexpr int fatal_signals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                 SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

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

}  // namespace

struct TerminalFrontend::Impl {
    Machine& m;
    bool tty_in = isatty(STDIN_FILENO);
    // Made by the first enter() and kept when the view is left, so a later enter() reuses it.
    SCREEN* scr = nullptr;
    bool full = false;
    bool too_small = false;
    bool bright_colours = false;
    // Character and attribute pairs as last drawn; when empty, the next draw() sends every cell.
    std::vector<uint8_t> shown;
    int shown_rows = 0;
    // Bytes read but not yet decoded; one read can bring several keys.
    std::string input;
    // Once set, wait_input() fails at once instead of polling a finished stdin again.
    bool input_closed = false;
    std::chrono::steady_clock::time_point last_present{};
    // The program that drew first: the full-screen view lasts while it runs.
    size_t drawer_depth = 0;
    // Only compared, never dereferenced, as the program may have ended by then.
    Program* drawer = nullptr;

    explicit Impl(Machine& machine) : m(machine) {
        // Non-blocking: the signal handler never waits, draining never hangs.
        if (pipe2(restore_state.resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            restore_state.resize_pipe[0] = restore_state.resize_pipe[1] = -1;
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        // The handlers go in before the terminal mode changes, so a signal arriving in between
        // still finds its way back.
        for (int s : fatal_signals) sigaction(s, &sa, nullptr);
        sa.sa_handler = on_resize;
        // Reads and writes interrupted by a resize carry on by themselves; poll() does not, hence
        // the EINTR case in wait_input().
        sa.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &sa, nullptr);
        // Covers exit() calls that never run the destructor.
        std::atexit(restore_terminal);
        if (tty_in && tcgetattr(STDIN_FILENO, &restore_state.original) == 0) {
            restore_state.saved = true;
            // Keys one at a time without echo: the DOS program echoes what it
            // wants. Ctrl-C still raises SIGINT, which restores the terminal.
            termios raw = restore_state.original;
            raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
            // Without ICRNL, Enter arrives as the carriage return it is; without IXON, Ctrl-S and
            // Ctrl-Q reach the program instead of stopping the output.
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
        // The resize handler must go before the pipe is closed, or it could write to a descriptor
        // number that is closed or reused.
        signal(SIGWINCH, SIG_DFL);
        for (int s : fatal_signals) signal(s, SIG_DFL);
        for (int& fd : restore_state.resize_pipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

    void enter() {
        if (full) return;
        if (!scr) {
            use_utf8_locale();
            scr = newterm(nullptr, stdout, stdin);
            if (!scr) return;  // no usable terminal description: stay in line mode
            set_term(scr);
            std::string leave_seq;
            append_cap(leave_seq, "sgr0");
            append_cap(leave_seq, "cnorm");
            append_cap(leave_seq, "rmcup");
            // Kept within the fixed buffer; the handler needs the terminating zero for its strlen.
            std::snprintf(restore_state.leave, sizeof restore_state.leave, "%s", leave_seq.c_str());
            start_colours();
        }
        cbreak();
        noecho();
        nonl();
        full = true;
        // With nothing running the depth is 0 and the view has no owner: leave_if_drawer_ended()
        // then never ends it.
        drawer_depth = m.running().size();
        drawer = drawer_depth ? m.running().back() : nullptr;
        restore_state.full_screen = 1;
        shown.clear();
        clearok(stdscr, TRUE);
        draw();
    }

    // Back to line mode once the program that drew has ended (at the DOS
    // prompt, say); its last screen stays on the alternate screen.
    void leave_if_drawer_ended() {
        if (!full) return;
        auto& r = m.running();
        // If the drawer sat at depth 2, a stack of 1 means it ended, and another program in that
        // place shows by its pointer. A child at depth 3 leaves the view up.
        if (r.size() < drawer_depth || (drawer_depth && r[drawer_depth - 1] != drawer)) leave();
    }

    void leave() {
        if (!full) return;
        // Returns to the modes newterm found, which are the constructor's key-at-a-time ones; the
        // user's own modes come back in restore_terminal().
        endwin();
        full = false;
        restore_state.full_screen = 0;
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

    void draw_cell(int x, int y, uint8_t ch, uint8_t attr) {
        // Attribute 9Eh splits into foreground 14, background 1 and, from the top bit, blink.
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
        // Emptied in line mode too, or poll() would wake for the same byte forever; several
        // resizes merge into one redraw.
        while (restore_state.resize_pipe[0] >= 0 &&
               ::read(restore_state.resize_pipe[0], buf, sizeof buf) > 0) {
        }
        if (!full) return;
        winsize ws{};
        // SIGWINCH goes to the handler above, not to curses, so curses has to be told the new
        // size.
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) resizeterm(ws.ws_row, ws.ws_col);
        shown.clear();
        clearok(stdscr, TRUE);
        draw();
    }

    // Waits up to `ms` (-1: no limit) for input; false when none came.
    bool wait_input(int ms) {
        if (input_closed) return false;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {restore_state.resize_pipe[0], POLLIN, 0}};
        while (true) {
            int n = ::poll(fds, restore_state.resize_pipe[0] >= 0 ? 2 : 1, ms);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) return false;
            if (fds[1].revents & POLLIN) {
                fds[1].revents = 0;
                resized();
                // Only a resize: wait again. With keys waiting as well, go on and read them.
                if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
            }
            char buf[256];
            ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            // End of input and a read error are treated alike.
            if (got <= 0) {
                input_closed = true;
                return false;
            }
            input.append(buf, size_t(got));
            return true;
        }
    }

    void next_disk() {
        Dos& dos = m.dos();
        if (dos.disk_count(0) < 2) {
            if (full) beep();
            return;
        }
        dos.insert_next_disk(0);
        if (full) {
            beep();
        } else {
            // On stderr, so that stdout carries the program's text alone.
            std::fprintf(stderr, "[vxpc: disk %d of %d in drive A:]\n", dos.inserted_disk(0),
                         dos.disk_count(0));
        }
    }

    // One key: waits up to `ms` for the first byte (-1: as long as it takes).
    std::optional<uint16_t> read_key(int ms) {
        while (true) {
            if (input.empty() && !wait_input(ms)) return std::nullopt;
            TermKey k = decode_terminal_key(input, false);
            if (k.kind == TermKey::incomplete) {
                // A lone Esc may begin a sequence: if "[A" follows in time, the longer buffer is
                // decoded again as cursor up; if nothing comes, the bytes are decoded as they
                // stand.
                if (!wait_input(esc_wait_ms))
                    k = decode_terminal_key(input, true);
                else
                    continue;
            }
            if (k.kind == TermKey::key) return k.code;
            if (k.kind == TermKey::next_disk) next_disk();
            // A poll stops here when the bytes gave no key; a waiting call goes round for the next
            // one.
            if (input.empty() && ms == 0) return std::nullopt;
        }
    }
};

TerminalFrontend::TerminalFrontend(Machine& m) : impl_(std::make_unique<Impl>(m)) {}
// Defined here because unique_ptr can only delete Impl where its type is complete.
TerminalFrontend::~TerminalFrontend() = default;

std::optional<uint16_t> TerminalFrontend::wait_key() {
    // The order matters: the view is dropped first if its program is gone, then the picture or
    // text is brought up to date before the call blocks.
    impl_->leave_if_drawer_ended();
    present();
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
    if (impl_->full) {
        // Writing to stdout would spoil the curses picture, so this only asks for a redraw.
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

}  // namespace pc
