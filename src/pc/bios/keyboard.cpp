#include "pc/bios/keyboard.h"

#include <exception>

#include "pc/bios/keycodes.h"
#include "pc/bios/screen.h"
#include "pc/front/frontend.h"
#include "pc/machine/machine.h"

namespace pc {

void Keyboard::push(uint16_t code) {
    queue_.push_back(code);
    empty_polls_ = 0;
}

void Keyboard::pull() {
    Frontend* f = m_.frontend();
    if (f) f->present();
    auto key = f ? f->wait_key() : std::nullopt;
    if (key) {
        push(*key);
        return;
    }
    // A destructor that waits while the run is already ending must not throw
    // again: it gets Esc, the key that leaves every dialog.
    if (std::uncaught_exceptions() > 0) {
        push(keys::esc);
        return;
    }
    throw KeysExhausted(m_.screen().snapshot(), m_.screen().rows());
}

bool Keyboard::poll() {
    if (!queue_.empty()) return true;
    if (Frontend* f = m_.frontend()) {
        if (auto key = f->poll_key()) {
            push(*key);
            return true;
        }
    }
    if (++empty_polls_ >= polls_before_pull) {
        empty_polls_ = 0;
        pull();
        return true;
    }
    return false;
}

uint16_t Keyboard::wait() {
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
