// What the keyboard and the screen ask of the front-end that shows the virtual
// PC to a person (terminal) or to a script (headless).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

class Frontend {
  public:
    virtual ~Frontend() = default;
    // Blocks until the user gives a key; nullopt when no key will ever come.
    virtual std::optional<uint16_t> wait_key() = 0;
    // A key the user has already typed, without waiting.
    virtual std::optional<uint16_t> poll_key() = 0;
    // A program touched the screen directly (drawing, video memory).
    virtual void on_direct_screen() = 0;
    // DOS standard output as UTF-8, line ends as "\n".
    virtual void on_stdout(const std::string& text) = 0;
    // Brings the shown screen up to date.
    virtual void present() = 0;
    // A program runs on: a full-screen view that has not been redrawn for a
    // while catches up with what the program drew since.
    virtual void refresh_if_due() {}
    // The user pressed Ctrl-Break (the terminal's Ctrl-C) while no program
    // waited for a key; asking clears it.
    virtual bool take_break() { return false; }
    // Whether keys may still come: a person at the terminal, or a key list
    // not yet used up.
    virtual bool keys_left() const { return true; }
};

}  // namespace pc
