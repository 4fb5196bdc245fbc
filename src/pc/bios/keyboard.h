// The BIOS keyboard: a queue of 16-bit key codes (scan code high, character
// low) filled from the front-end. Waiting calls pull a key from the front-end
// when the queue is empty; polls only see what the user has typed, so a
// program that drains the buffer never eats keys still to come.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <vector>

namespace pc {

class Machine;

// A program waited for a key and no key will ever come (the headless list ran
// out). Carries the screen as it was at that moment.
class KeysExhausted : public std::runtime_error {
  public:
    KeysExhausted(std::vector<uint8_t> cells, int rows)
        : std::runtime_error("the key list ran out while the program waited for a key"),
          cells_(std::move(cells)),
          rows_(rows) {}
    const std::vector<uint8_t>& cells() const { return cells_; }
    int rows() const { return rows_; }

  private:
    std::vector<uint8_t> cells_;
    int rows_;
};

class Keyboard {
  public:
    // A program that keeps polling an empty buffer is waiting for the user:
    // after this many empty polls in a row one key is pulled for it.
    static constexpr int polls_before_pull = 2000;

    explicit Keyboard(Machine& m) : m_(m) {}

    // keys::ctrl_break empties the buffer, leaves its 0000h there, sets the
    // BIOS break flag and raises the break for int 1Bh.
    void push(uint16_t code);
    // A Ctrl-Break not yet taken through int 1Bh; taking it clears it.
    bool break_raised() const { return break_raised_; }
    void take_break() { break_raised_ = false; }
    uint16_t wait();  // waits for a key and reads it
    uint16_t peek();  // the next key without reading it, 0 when none
    bool ready();     // a key (or the scan code half of one) is waiting
    // DOS input status: like ready(), but it never waits and never ends the run
    // while the program can still go on; only a program that keeps asking long
    // after the key list is over is taken to be waiting for a key.
    bool status();
    static constexpr int status_polls_after_end = 100000;
    int get_key();  // character; an extended key gives 0, then its scan code
    void flush();
    size_t queued() const { return queue_.size(); }

  private:
    void pull();          // one key from the front-end into the queue, or KeysExhausted
    void take_stuffed();  // keys a program put into the BIOS data area's ring
    bool poll();          // the queue has a key after asking the front-end for typed ones
    bool try_pull();      // like pull(), but false when no key will ever come
    Machine& m_;
    std::deque<uint16_t> queue_;
    int empty_polls_ = 0;
    int polls_after_end_ = 0;  // empty status polls since the front-end gave its last key
    int pending_scan_ = -1;    // second half of an extended key read by get_key
    bool break_raised_ = false;
};

}  // namespace pc
