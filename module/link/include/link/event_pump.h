#pragma once
#include "link/clock.h"

#include <atomic>
#include <cstdint>
#include <functional>

// Letting the window's pending messages run from inside a long procedure (a held tone, a wait
// for the patient's response). The program pumps its event loop; a test sets a pump of its own,
// so that a hold's passes can be counted and acted upon.
namespace zam::link {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Runs the messages that are waiting, then returns.
    virtual void processEvents() = 0;
};

// The pump in use; without one set, nothing runs (no event loop to pump).
EventPump& eventPump();
// Sets the pump in use (null: none) and answers the one it replaces. The caller keeps it alive
// while it is set. Set from the window's thread, before the window's procedures run.
EventPump* setEventPump(EventPump* pump);
// eventPump().processEvents().
void letPendingMessagesRun();

// A fake clock for tests that is also the pump: each pump moves the time on by `pumpStep` ms and
// then calls `onPump` with the pump's number (1 for the first), so that a test can release a
// tone or close a window at the n-th pass of a hold. Waits move the time as the recording clock's
// do; nothing sleeps.
class PumpingTestClock : public RecordingLinkClock, public EventPump {
public:
    void processEvents() override;
    int64_t pumps() const { return pumps_.load(); }
    int64_t pumpStep = 1;
    std::function<void(int64_t pump)> onPump;

private:
    std::atomic<int64_t> pumps_{0};
};

// Sets a pump (and nothing else) for the life of a scope, then restores the one it replaced.
class ScopedEventPump {
public:
    explicit ScopedEventPump(EventPump& pump) : previous_(setEventPump(&pump)) {}
    ~ScopedEventPump() { setEventPump(previous_); }
    ScopedEventPump(const ScopedEventPump&) = delete;
    ScopedEventPump& operator=(const ScopedEventPump&) = delete;

private:
    EventPump* previous_;
};

// Sets a PumpingTestClock as both the link's clock and its pump for the life of a scope.
class ScopedPumpingClock {
public:
    explicit ScopedPumpingClock(PumpingTestClock& clock) : clock_(clock), pump_(clock) {}

private:
    ScopedLinkClock clock_;
    ScopedEventPump pump_;
};

} // namespace zam::link
