/*
 * Answers tick reads from the installed source, or from a steady clock when there is none.
 */
#include "clock.h"

#include <chrono>

namespace platform {
namespace {

class MonotonicClock : public ClockSource {
public:
    Ticks now() override {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        // Part ticks are dropped: 1239 ms gives 123.
        return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10;
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

MonotonicClock& monotonic() {
    static MonotonicClock clock;
    return clock;
}

ClockSource* installed = nullptr;

}  // namespace

Ticks clock_ticks() { return installed ? installed->now() : monotonic().now(); }

// Nested scopes must end in reverse order, since each puts back the pointer it found.
ScopedClock::ScopedClock(ClockSource& source) : previous_(installed) { installed = &source; }
ScopedClock::~ScopedClock() { installed = previous_; }

}  // namespace platform
