/*
 * Merges keys typed at the front-end and keys stuffed into the BIOS data area into one queue,
 * which callers test or read. Queue tests and reads first take over the stuffed keys, then look at
 * the queue, and ask the front-end only when it is empty. Empty polls are counted across calls,
 * and a long enough run of them counts as waiting for a key. Waiting with no key to come throws
 * KeysExhausted, or yields Esc while an exception is already unwinding.
 */
#include "pc/bios/keyboard.h"

#include <exception>

#include "pc/bios/bda.h"
#include "pc/bios/keycodes.h"
#include "pc/bios/screen.h"
#include "pc/bus/bus.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"

namespace pc {

void Keyboard::push(uint16_t code) {
    if (code == keys::ctrl_break) {
        flush();
        bda::set8(m_.bus(), bda::break_flag, uint8_t(bda::get8(m_.bus(), bda::break_flag) | 0x80));
        break_raised_ = true;
    }
    queue_.push_back(code);
    empty_polls_ = 0;
    polls_after_end_ = 0;
}

void Keyboard::pull() {
    if (try_pull()) return;
    // A destructor that waits while the run is already ending must not throw
    // again: it gets Esc, the key that leaves every dialog.
    if (std::uncaught_exceptions() > 0) {
        push(keys::esc);
        return;
    }
    throw KeysExhausted(m_.screen().snapshot(), m_.screen().rows());
}

bool Keyboard::try_pull() {
    Frontend* f = m_.frontend();
    if (f) f->present();
    auto key = f ? f->wait_key() : std::nullopt;
    if (!key) return false;
    push(*key);
    return true;
}

bool Keyboard::status() {
    if (pending_scan_ >= 0) return true;
    take_stuffed();
    if (!queue_.empty()) return true;
    if (Frontend* f = m_.frontend()) {
        if (auto key = f->poll_key()) {
            push(*key);
            return true;
        }
    }
    if (++empty_polls_ < polls_before_pull) return false;
    empty_polls_ = 0;
    if (try_pull()) return true;
    // Counts whole batches: at 2000 polls each, the fiftieth batch without a key reaches 100000. A
    // push() in between starts the count again.
    polls_after_end_ += polls_before_pull;
    if (polls_after_end_ >= status_polls_after_end) {
        pull();  // waiting for good: ends the run
        return true;
    }
    return false;
}

// A key stuffer writes keys into the ring at 0040:001Eh and moves the tail;
// they count as typed, after the keys already queued.
void Keyboard::take_stuffed() {
    Bus& bus = m_.bus();
    uint16_t head = bda::get16(bus, bda::keys_head);
    const uint16_t tail = bda::get16(bus, bda::keys_tail);
    uint16_t start = bda::get16(bus, bda::keys_start), end = bda::get16(bus, bda::keys_end);
    if (start == 0 || end <= start) start = bda::keys_buffer, end = bda::keys_buffer_end;
    if (head < start || head >= end || tail < start || tail >= end) return;  // not a ring
    if (head == tail) return;
    // The pass limit ends the loop even when head and tail lie an odd distance apart and never
    // meet; a 32-byte ring gives at most 16 passes.
    for (int n = 0; head != tail && n < (end - start) / 2; ++n) {
        push(bda::get16(bus, head));
        head = uint16_t(head + 2);
        if (head >= end) head = start;
    }
    // Moving the head marks these keys as read; otherwise the next call would queue them again.
    bda::set16(bus, bda::keys_head, head);
}

bool Keyboard::poll() {
    take_stuffed();
    if (!queue_.empty()) return true;
    if (Frontend* f = m_.frontend()) {
        if (auto key = f->poll_key()) {
            push(*key);
            return true;
        }
    }
    if (++empty_polls_ >= polls_before_pull) {
        empty_polls_ = 0;
        // Either queues a code or throws, so peek() may read the front after a true result.
        pull();
        return true;
    }
    return false;
}

uint16_t Keyboard::wait() {
    take_stuffed();
    if (queue_.empty()) pull();
    uint16_t code = queue_.front();
    queue_.pop_front();
    empty_polls_ = 0;
    return code;
}

uint16_t Keyboard::peek() { return poll() ? queue_.front() : 0; }

bool Keyboard::ready() { return pending_scan_ >= 0 || poll(); }

int Keyboard::get_key() {
    if (pending_scan_ >= 0) {
        int scan = pending_scan_;
        pending_scan_ = -1;
        return scan;
    }
    uint16_t code = wait();
    uint8_t ch = uint8_t(code);
    // Up (4800h) returns 0 now and 48h on the next call. E0h with scan code 0 is an ordinary
    // character and is returned whole.
    if (ch == 0 || (ch == 0xE0 && code >> 8 != 0)) {
        pending_scan_ = code >> 8;
        return 0;
    }
    return ch;
}

void Keyboard::flush() {
    queue_.clear();
    pending_scan_ = -1;
}

}  // namespace pc
