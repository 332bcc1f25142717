#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

// The module-wide flags of the main window and the listening loop. Atomic so that a loop on
// another thread may read them without a data race.
namespace zam::host {

struct ModuleFlags {
    // True while the main window is loaded (set by its load, cleared at the end of its unload).
    std::atomic<bool> mainFormLoaded{false};
    // -1 while code refills lists or combo boxes: change and click handlers return at once.
    std::atomic<int16_t> suppressControlEvents{0};
    // True while the module follows the audiometer.
    std::atomic<bool> listeningLoopActive{false};
    // True once the start-up has told the professional that the pictures folder lacks files:
    // a picture file missing then goes without a box of its own (one report, not one a control).
    std::atomic<bool> missingPicturesTold{false};

    void reset() {
        mainFormLoaded = false;
        suppressControlEvents = 0;
        listeningLoopActive = false;
        missingPicturesTold = false;
    }
};

extern ModuleFlags moduleFlags;

// Held for the length of a save of the test to the store, its boxes included, and of the main
// window's unload. A close that the host asks for meanwhile would ask about a save under way or
// unload the window a second time; it waits until no hold is left. GUI thread only.
class CloseWait {
public:
    CloseWait();
    ~CloseWait();
    CloseWait(const CloseWait&) = delete;
    CloseWait& operator=(const CloseWait&) = delete;

    static bool held();
    // `then` runs as the last hold ends, once, inside that hold's end (so it should only post
    // what it starts); at once when none is held.
    static void whenReleased(std::function<void()> then);
};

// Holds suppressControlEvents at -1 for a scope and puts back the value it found, also on an
// early return or a failure.
class SuppressControlEvents {
public:
    SuppressControlEvents() : saved_(moduleFlags.suppressControlEvents) { moduleFlags.suppressControlEvents = -1; }
    ~SuppressControlEvents() { moduleFlags.suppressControlEvents = saved_; }
    SuppressControlEvents(const SuppressControlEvents&) = delete;
    SuppressControlEvents& operator=(const SuppressControlEvents&) = delete;

private:
    int16_t saved_;
};

} // namespace zam::host
