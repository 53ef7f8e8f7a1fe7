#pragma once
// The PC clock as the programs saw it: ticks of a hundredth of a second.
// Link time-outs and frame timing read it; tests swap in a source of their own.
#include <cstdint>

namespace platform {

using Ticks = std::int64_t;
constexpr Ticks ticks_per_second = 100;

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual Ticks now() = 0;
};

// Centiseconds since the process started, from the monotonic clock.
Ticks clock_ticks();

// Installs a source for the lifetime of the object (tests); the previous one
// comes back when it goes out of scope.
class ScopedClock {
public:
    explicit ScopedClock(ClockSource& source);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    ClockSource* previous_;
};

// A clock that moves on by a fixed step at every read, so that loops waiting
// for the tick to change end at once and time-outs take microseconds.
class SteppingClock : public ClockSource {
public:
    explicit SteppingClock(Ticks step = 1, Ticks start = 0) : step_(step), now_(start) {}
    Ticks now() override { Ticks t = now_; now_ += step_; return t; }
    Ticks reads() const { return step_ ? now_ / step_ : 0; }
    void set(Ticks t) { now_ = t; }

private:
    Ticks step_;
    Ticks now_;
};

}  // namespace platform
