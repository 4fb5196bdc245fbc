// The terminal front-end: a program that only writes standard output runs
// like a host command (its text on the host's stdout, a key wait reads one key
// in raw mode); from a program's first direct screen access until the run
// ends, the screen is shown full size with ncursesw (CP437 as Unicode, 16
// colours, blink; a monochrome adapter's attributes as such). Ctrl-D inserts
// the next disk of drive A:; Ctrl-C is Ctrl-Break for the program, a second
// within a second ends vxpc. The terminal is restored on every way out,
// signals and crashes included.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/front/frontend.h"

namespace pc {

class Machine;

class TerminalFrontend : public Frontend {
  public:
    explicit TerminalFrontend(Machine& m);
    ~TerminalFrontend() override;
    TerminalFrontend(const TerminalFrontend&) = delete;
    TerminalFrontend& operator=(const TerminalFrontend&) = delete;

    std::optional<uint16_t> wait_key() override;
    std::optional<uint16_t> poll_key() override;
    void on_direct_screen() override;
    void on_stdout(const std::string& text) override;
    void present() override;
    void refresh_if_due() override;
    bool take_break() override;
    // Back to the normal terminal (the full-screen view ends with the run).
    void leave_full_screen();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc
