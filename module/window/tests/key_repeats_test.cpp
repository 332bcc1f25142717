// The pairing of the window system's key repeats, headless: what a sequence of key events
// (code, press or release, time stamp, Qt's repeat mark, arrival) hands on to the panels, and when.
#include "window/key_repeats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zam::window {
namespace {

using std::chrono::milliseconds;

constexpr int32_t kSpace = 32, kDown = 40;

// One step fed to the pairing: a key event, the time passing to `at`, or other input.
struct Step {
    enum Kind { Key, Tick, Flush } kind = Key;
    int32_t code = 0;
    bool down = false;
    // Kept apart from `at` so that a case can set the two clocks against each other: the pairing
    // goes by the stamps, the grace by the arrivals. A stamp of 0 plays the unstamped event in the
    // cases below.
    uint64_t stamp = 0;
    bool marked = false;
    int at = 0; // arrival, or the time of a tick
};
Step press(int32_t code, uint64_t stamp, int at, bool marked = false) { return {Step::Key, code, true, stamp, marked, at}; }
Step release(int32_t code, uint64_t stamp, int at, bool marked = false) { return {Step::Key, code, false, stamp, marked, at}; }
Step tick(int at) { return {Step::Tick, 0, false, 0, false, at}; }
// No time goes with it because r.flush() takes none; the other members keep their defaults.
Step flush() { return {Step::Flush}; }

std::string text(const PanelKey& k) {
    return std::to_string(k.code) + (k.down ? " down" : " up") + (k.repeat ? " repeat" : "");
}

// What the panels get, each key tagged with the step (from 0) that handed it on.
std::vector<std::string> feed(const std::vector<Step>& steps, milliseconds interval = milliseconds(33),
                              milliseconds grace = milliseconds(100)) {
    // A new pairing for each sequence, so no release waits over from one case into the next.
    KeyRepeats r(interval, grace);
    std::vector<std::string> out;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // A step that hands nothing on adds no line, which is why the expected step numbers have
        // gaps.
        auto put = [&](const std::optional<PanelKey>& k) {
            if (k) out.push_back(std::to_string(i) + ": " + text(*k));
        };
        switch (s.kind) {
        case Step::Key: {
            // One arrival can hand on two keys: the release that was waiting and the event itself.
            // The waiting one is put first, so "1: 32 up" stands before "1: 32 down" under the
            // same step number.
            const KeySteps k = r.arrive(s.code, s.down, s.stamp, s.marked, milliseconds(s.at));
            put(k.earlier);
            put(k.own);
            break;
        }
        case Step::Tick: put(r.due(milliseconds(s.at))); break;
        case Step::Flush: put(r.flush()); break;
        }
    }
    // Nothing is flushed at the end: a release still waiting here does not show, so a case that
    // expects its last release has to end with a tick or a flush.
    return out;
}

TEST(KeyRepeats, WhatEachSequenceHandsOn) {
    struct C {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> handed;
    };
    // The first case traced: the release and press stamped 1660 become one repeat at step 2. The
    // pair stamped 1700 arrives 90 ms apart, still inside the grace of 100, and is a repeat too.
    // The last release arrives at 1400, so the tick at 1499 hands on nothing and the one at 1500
    // hands on the key-up. The next cases fix the edge of the interval: 1033 - 1000 = 33 pairs, 34
    // does not.
    const C cases[] = {
        {"a held key: its repeat pairs (one stamp each) are repeat key-downs, its last release goes after the grace",
         {press(kSpace, 1000, 0), release(kSpace, 1660, 660), press(kSpace, 1660, 661), release(kSpace, 1700, 700),
          press(kSpace, 1700, 790), release(kSpace, 2400, 1400), tick(1499), tick(1500)},
         {"0: 32 down", "2: 32 down repeat", "4: 32 down repeat", "7: 32 up"}},
        {"a press stamped within the repeat interval after the release pairs with it",
         {release(kSpace, 1000, 0), press(kSpace, 1033, 5)},
         {"1: 32 down repeat"}},
        {"one stamped later is a new press: the release goes first",
         {release(kSpace, 1000, 0), press(kSpace, 1034, 5)},
         {"1: 32 up", "1: 32 down"}},
        {"nor does a press stamped before the release",
         {release(kSpace, 1000, 0), press(kSpace, 999, 5)},
         {"1: 32 up", "1: 32 down"}},
        {"a real release and a real press after a pause: two presses",
         {press(kSpace, 1000, 0), release(kSpace, 1200, 200), tick(300), press(kSpace, 1500, 500), release(kSpace, 1700, 700),
          tick(800)},
         {"0: 32 down", "2: 32 up", "3: 32 down", "5: 32 up"}},
        {"another key's event hands the waiting release on before it",
         {press(kSpace, 1000, 0), release(kSpace, 1200, 200), press(kDown, 1200, 201), release(kDown, 1300, 300), tick(400)},
         {"0: 32 down", "2: 32 up", "2: 40 down", "4: 40 up"}},
        {"another key's release too, which then waits itself",
         {release(kSpace, 1000, 0), release(kDown, 1010, 5), tick(104), tick(105)},
         {"1: 32 up", "3: 40 up"}},
        {"the same release again (on its way to the control's parents) is nothing new",
         {release(kSpace, 1000, 0), release(kSpace, 1000, 1), press(kSpace, 1000, 2)},
         {"2: 32 down repeat"}},
        {"a second release of the key stamped apart is a new one",
         {release(kSpace, 1000, 0), release(kSpace, 1020, 10), tick(109), tick(110)},
         {"1: 32 up", "3: 32 up"}},
        {"a release Qt marked a repeat is no key-up, its press a repeat key-down",
         {press(kSpace, 900, 0), release(kSpace, 1000, 100, true), press(kSpace, 1000, 100, true), tick(1000)},
         {"0: 32 down", "2: 32 down repeat"}},
        {"nor one unstamped",
         {press(kSpace, 0, 0), release(kSpace, 0, 1, true), press(kSpace, 0, 2, true)},
         {"0: 32 down", "2: 32 down repeat"}},
        {"an unstamped release (the program's own) goes at once",
         {press(kSpace, 0, 0), release(kSpace, 0, 1), press(kSpace, 0, 2), tick(500)},
         {"0: 32 down", "1: 32 up", "2: 32 down"}},
        {"other input hands the waiting release on, once",
         {release(kSpace, 1000, 0), flush(), flush(), tick(500)},
         {"1: 32 up"}},
        {"a release handed on pairs with nothing after",
         {release(kSpace, 1000, 0), tick(100), press(kSpace, 1000, 101)},
         {"1: 32 up", "2: 32 down"}},
    };
    // EXPECT lets the remaining sequences run after one fails; the text of the case tells which it
    // was.
    for (const C& c : cases) EXPECT_EQ(feed(c.steps), c.handed) << c.what;
}

TEST(KeyRepeats, TheRepeatIntervalAndGraceAreTheGivenOnes) {
    // With the default interval of 33 these stamps, 40 apart, would give an up and a down instead
    // of a repeat.
    EXPECT_EQ(feed({release(kSpace, 1000, 0), press(kSpace, 1040, 5)}, milliseconds(40)),
              (std::vector<std::string>{"1: 32 down repeat"}));
    // With the default grace of 100 the tick at 249 would already hand the release on, as step 1.
    EXPECT_EQ(feed({release(kSpace, 1000, 0), tick(249), tick(250)}, milliseconds(33), milliseconds(250)),
              (std::vector<std::string>{"2: 32 up"}));
}

TEST(KeyRepeats, TheWaitingReleaseFallsDueAtItsGrace) {
    KeyRepeats r(milliseconds(33), milliseconds(100));
    EXPECT_EQ(r.dueAt(), std::nullopt);
    // The due time counts from the arrival, not from the stamp of 1000: 40 + 100 = 140.
    r.arrive(kSpace, false, 1000, false, milliseconds(40));
    EXPECT_EQ(r.dueAt(), milliseconds(140));
    r.arrive(kSpace, true, 1000, false, milliseconds(41));
    EXPECT_EQ(r.dueAt(), std::nullopt) << "paired";
    // This release would wait until 160; the flush ends the wait early and has to clear the due
    // time with it.
    r.arrive(kSpace, false, 1100, false, milliseconds(60));
    r.flush();
    EXPECT_EQ(r.dueAt(), std::nullopt) << "handed on";
}

TEST(KeyRepeats, GraceIsAFewRepeatIntervalsAndATenthOfASecondAtLeast) {
    // The expected values are three intervals with a floor of 100 ms: 3 * 33 = 99 is lifted to
    // 100, while 3 * 40 = 120 stands as it is.
    const std::pair<int, int> cases[] = {{10, 100}, {33, 100}, {40, 120}, {100, 300}};
    for (auto [interval, grace] : cases) EXPECT_EQ(keyRepeatGrace(milliseconds(interval)), milliseconds(grace)) << interval;
}

} // namespace
} // namespace zam::window
