// The virtual clock: time in nanoseconds that delays and busy loops advance,
// the BIOS timer tick (18.2065 Hz) through interrupt vector 08h, the interrupt
// flag, and the table of interrupt vectors that programs may hook.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace pc {

class Bus;

// The run's time limit (vxpc --time-limit) ran out while code ran; the message
// says where the CPU was.
class TimeLimitReached : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Clock {
  public:
    using Vector = std::function<void()>;
    static constexpr double tick_hz = 18.2065;
    static constexpr uint64_t default_loop_ns = 100;
    static constexpr int timer_vector = 0x08;

    // loop_ns: the virtual cost of one busy-loop pass.
    Clock(Bus& bus, uint64_t loop_ns = default_loop_ns);

    uint64_t now_ns() const { return now_ns_; }
    double now_ms() const { return double(now_ns_) / 1e6; }
    // Moves time on; every tick boundary crossed calls vector 08h while
    // interrupts are enabled (ticks that fall while they are disabled are lost).
    void advance(uint64_t ns);
    void delay_ms(unsigned ms) { advance(uint64_t(ms) * 1000000); }
    void spin() { advance(loop_ns_); }
    uint64_t loop_ns() const { return loop_ns_; }

    bool interrupts_enabled() const { return enabled_; }
    void disable() { enabled_ = false; }
    void enable() { enabled_ = true; }

    Vector get_vector(int n) const;
    void set_vector(int n, Vector v);
    // The BIOS handler of vector 08h: counts the tick in the data area.
    void bios_tick();
    uint32_t ticks() const;

    // The run ends once this much virtual time has passed (0: no limit); the
    // CPU checks it between its slices.
    void set_limit_ns(uint64_t ns) { limit_ns_ = ns; }
    uint64_t limit_ns() const { return limit_ns_; }
    bool past_limit() const { return limit_ns_ != 0 && now_ns_ >= limit_ns_; }

    // Paces virtual time to the wall clock (vxpc --realtime).
    void set_realtime(bool on);
    bool realtime() const { return realtime_; }

  private:
    static uint64_t tick_index(uint64_t ns);
    void pace();
    Bus& bus_;
    uint64_t loop_ns_;
    uint64_t now_ns_ = 0;
    uint64_t limit_ns_ = 0;
    bool enabled_ = true;
    bool in_tick_ = false;
    std::array<Vector, 256> vectors_;
    bool realtime_ = false;
    std::chrono::steady_clock::time_point wall_start_;
    uint64_t virtual_start_ = 0;
};

}  // namespace pc
