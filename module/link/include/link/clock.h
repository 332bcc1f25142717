#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

// The instrument code's time: a steady millisecond count and its pauses. The program runs on
// the steady clock; a test sets a recording clock, which logs each pause and moves its own time
// on by it, so that nothing waits and every pause can be checked.
namespace zam::link {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Milliseconds on a steady count from an arbitrary origin.
    virtual int64_t milliseconds() = 0;
    // Returns when more than `ms` have passed (at once for 0 or less).
    virtual void waitMilliseconds(double ms) = 0;
    // Returns when the elapsed time, rounded to whole seconds (halves to even), is more than
    // `seconds`.
    virtual void waitSeconds(double seconds) = 0;
};

// The clock in use: the steady one unless a test set another. Safe from any thread.
LinkClock& linkClock();
// Sets the clock in use (null: the steady clock again) and answers the one it replaces. The
// caller keeps the clock alive while it is set.
LinkClock* setLinkClock(LinkClock* clock);

// A clock for tests: each pause is logged and moves the time on by its length (a pause in
// seconds by the first whole second that ends it).
class RecordingLinkClock : public LinkClock {
public:
    struct Wait {
        bool seconds = false; // waitSeconds rather than waitMilliseconds
        double amount = 0;    // as asked
        bool operator==(const Wait&) const = default;
    };

    int64_t milliseconds() override;
    void waitMilliseconds(double ms) override;
    void waitSeconds(double seconds) override;

    std::vector<Wait> waits() const;
    void clearWaits();
    // Moves the time on without a pause, as work between two looks at the clock would.
    void advance(int64_t ms);

private:
    mutable std::mutex mutex_;
    double now_ = 0;
    std::vector<Wait> waits_;
};

// Sets a clock for the life of a scope, then restores the one it replaced.
class ScopedLinkClock {
public:
    explicit ScopedLinkClock(LinkClock& clock) : previous_(setLinkClock(&clock)) {}
    ~ScopedLinkClock() { setLinkClock(previous_); }
    ScopedLinkClock(const ScopedLinkClock&) = delete;
    ScopedLinkClock& operator=(const ScopedLinkClock&) = delete;

private:
    LinkClock* previous_;
};

} // namespace zam::link
