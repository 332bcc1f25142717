#include "link/clock.h"

#include "runtime/numbers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace zam::link {

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps until `done()`, first to `firstLook`, then in short steps.
template <class Done>
void waitUntil(Clock::time_point firstLook, Done done) {
    std::this_thread::sleep_until(firstLook);
    while (!done()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

class SteadyLinkClock : public LinkClock {
public:
    int64_t milliseconds() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }

    void waitMilliseconds(double ms) override {
        const auto start = Clock::now();
        const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
        waitUntil(start + limit, [&] { return Clock::now() - start > limit; });
    }

    void waitSeconds(double seconds) override {
        const auto start = Clock::now();
        auto roundedElapsed = [&] {
            return runtime::roundHalfEven(std::chrono::duration<double>(Clock::now() - start).count());
        };
        // The first whole number above `seconds` is reached, rounded, half a second before it.
        const double firstRounded = std::floor(seconds) + 1.0;
        const auto firstLook = start + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(0.0, firstRounded - 0.5)));
        waitUntil(firstLook, [&] { return roundedElapsed() > seconds; });
    }
};

SteadyLinkClock steadyClock;
std::atomic<LinkClock*> currentClock{nullptr};

} // namespace

LinkClock& linkClock() {
    LinkClock* c = currentClock.load();
    return c ? *c : steadyClock;
}

LinkClock* setLinkClock(LinkClock* clock) { return currentClock.exchange(clock); }

int64_t RecordingLinkClock::milliseconds() {
    std::lock_guard lock(mutex_);
    return static_cast<int64_t>(std::floor(now_));
}

void RecordingLinkClock::waitMilliseconds(double ms) {
    std::lock_guard lock(mutex_);
    waits_.push_back({false, ms});
    // "More than ms": the smallest step past it on a millisecond count.
    if (ms >= 0) now_ += std::floor(ms) + 1;
}

void RecordingLinkClock::waitSeconds(double seconds) {
    std::lock_guard lock(mutex_);
    waits_.push_back({true, seconds});
    // The elapsed time rounds above `seconds` half a second before the next whole second.
    now_ += std::max(0.0, std::floor(seconds) + 0.5) * 1000.0 + 1;
}

std::vector<RecordingLinkClock::Wait> RecordingLinkClock::waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
}

void RecordingLinkClock::clearWaits() {
    std::lock_guard lock(mutex_);
    waits_.clear();
}

void RecordingLinkClock::advance(int64_t ms) {
    std::lock_guard lock(mutex_);
    now_ += static_cast<double>(ms);
}

} // namespace zam::link
