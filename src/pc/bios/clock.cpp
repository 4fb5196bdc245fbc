#include "pc/bios/clock.h"

#include <thread>

#include "pc/bios/bda.h"

namespace pc {

Clock::Clock(Bus& bus, uint64_t loop_ns) : bus_(bus), loop_ns_(loop_ns ? loop_ns : 1) {
    vectors_[timer_vector] = [this] { bios_tick(); };
}

uint64_t Clock::tick_index(uint64_t ns) {
    // Tick k falls at k / 18.2065 s = k * 10^13 / 182065 ns.
    return uint64_t((unsigned __int128)ns * 182065 / 10000000000000ULL);
}

void Clock::advance(uint64_t ns) {
    uint64_t before = tick_index(now_ns_);
    now_ns_ += ns;
    uint64_t after = tick_index(now_ns_);
    // A handler that itself waits moves time on without nested ticks.
    if (!in_tick_ && enabled_) {
        in_tick_ = true;
        for (uint64_t t = before; t < after; ++t) {
            Vector v = vectors_[timer_vector];
            if (v) v();
            if (!enabled_) break;  // a handler that leaves interrupts off stops the rest
        }
        in_tick_ = false;
    }
    if (realtime_) pace();
}

void Clock::bios_tick() {
    uint32_t t = bda::get32(bus_, bda::ticks) + 1;
    if (t >= bda::ticks_per_day) {
        t = 0;
        bda::set8(bus_, bda::midnight, 1);
    }
    bda::set32(bus_, bda::ticks, t);
}

uint32_t Clock::ticks() const { return bda::get32(bus_, bda::ticks); }

Clock::Vector Clock::get_vector(int n) const {
    if (n < 0 || n > 255) return {};
    return vectors_[size_t(n)];
}

void Clock::set_vector(int n, Vector v) {
    if (n < 0 || n > 255) return;
    vectors_[size_t(n)] = std::move(v);
}

void Clock::set_realtime(bool on) {
    realtime_ = on;
    wall_start_ = std::chrono::steady_clock::now();
    virtual_start_ = now_ns_;
}

void Clock::pace() {
    auto virtual_elapsed = std::chrono::nanoseconds(now_ns_ - virtual_start_);
    auto wall_elapsed = std::chrono::steady_clock::now() - wall_start_;
    // Sleeping for every loop pass would cost more than the pass; wait for a
    // millisecond of lead first.
    if (virtual_elapsed - wall_elapsed > std::chrono::milliseconds(1))
        std::this_thread::sleep_for(virtual_elapsed - wall_elapsed);
}

}  // namespace pc
