/*
 * Routes requests to run pending messages to one replaceable pump, which does nothing until
 * another is set.
 */
#include "link/event_pump.h"

namespace zam::link {

namespace {

class NoPump : public EventPump {
public:
    void processEvents() override {}
};

NoPump noPump;
std::atomic<EventPump*> currentPump{nullptr};

} // namespace

EventPump& eventPump() {
    // Loaded once, so a concurrent setEventPump cannot change the pointer between test and use.
    EventPump* p = currentPump.load();
    return p ? *p : noPump;
}

EventPump* setEventPump(EventPump* pump) { return currentPump.exchange(pump); }

void letPendingMessagesRun() { eventPump().processEvents(); }

void PumpingTestClock::processEvents() {
    advance(pumpStep);
    const int64_t n = ++pumps_;
    if (onPump) onPump(n);
}

} // namespace zam::link
