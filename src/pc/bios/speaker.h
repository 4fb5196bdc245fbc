// The PC speaker: every tone and silence with the virtual time it began.
#pragma once

#include <utility>
#include <vector>

namespace pc {

class Clock;

class Speaker {
  public:
    using Event = std::pair<double, unsigned>;  // (ms, hz); 0 hz = silence

    explicit Speaker(Clock& clock) : clock_(clock) {}
    void sound(unsigned hz);
    void nosound() { sound(0); }
    unsigned playing() const { return hz_; }
    const std::vector<Event>& record() const { return record_; }

  private:
    Clock& clock_;
    unsigned hz_ = 0;
    std::vector<Event> record_;
};

}  // namespace pc
