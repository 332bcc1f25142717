#pragma once
// What the panels get of the window system's key events: a key held down is one press and one
// release, whatever the window system's repeat sends meanwhile. Headless: fed each key event
// with its time stamp and the time it came in, it says what to hand on and when.
#include <chrono>
#include <cstdint>
#include <optional>

namespace zam::window {

// A key as the panels take it (StimulusPanels::onKey).
struct PanelKey {
    int32_t code = 0;
    bool down = false;
    bool repeat = false;
    bool operator==(const PanelKey&) const = default;
};

// What one key event hands on, in this order: a key-up held back before it (`earlier`), then the
// event's own key (`own`: none while the event is held back, nor for a release marked a repeat).
struct KeySteps {
    std::optional<PanelKey> earlier;
    std::optional<PanelKey> own;
    bool operator==(const KeySteps&) const = default;
};

// A held key repeats as a release and a press with one time stamp (X11), and Qt marks the two a
// repeat only when the press has come in already, which a loaded machine often misses. So a
// release is held back: a press of its key stamped within `interval` after it is the key still
// held (the release is dropped, the press is a repeat key-down); any other key event hands the
// release on first; with nothing of the kind, it goes once `grace` has passed since it came in.
// One release at most waits: the window system repeats only the key pressed last, and sends a
// repeat's press right behind its release. A release without a time stamp comes from the program
// itself, never from the window system's repeat, and goes on at once as it comes.
class KeyRepeats {
public:
    using Time = std::chrono::milliseconds; // when an event came in, on any steady clock

    KeyRepeats(std::chrono::milliseconds interval, std::chrono::milliseconds grace) : interval_(interval), grace_(grace) {}

    // One key event: its panel key code, press or release, the window system's time stamp (ms,
    // 0 for none), Qt's repeat mark and when it came in.
    KeySteps arrive(int32_t code, bool down, uint64_t stamp, bool markedRepeat, Time arrival);
    // The held release at once: something other than a key event ends its wait.
    std::optional<PanelKey> flush();
    // The held release once its grace has passed at `now`.
    std::optional<PanelKey> due(Time now);
    // When the held release falls due; none while none waits.
    std::optional<Time> dueAt() const;

private:
    struct Held {
        int32_t code;
        uint64_t stamp;
        Time due;
    };
    std::chrono::milliseconds interval_, grace_;
    std::optional<Held> held_;
};

// The grace for a repeat interval: three intervals, and never below 100 ms, ample for a loaded
// machine to bring in a press sent right behind its release (see key_repeats.cpp).
std::chrono::milliseconds keyRepeatGrace(std::chrono::milliseconds interval);

} // namespace zam::window
