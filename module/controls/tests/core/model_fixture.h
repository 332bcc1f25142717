#pragma once
#include "controls/list_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zam::controls::testing {

struct FakeContainer : ListContainer {
    // Tests may flip this directly to go from design mode to run time while keeping the property
    // values already set.
    bool userMode = true;
    std::vector<std::string> notified;
    bool AmbientUserMode() const override { return userMode; }
    FontInfo AmbientFont() const override { return FontInfo{"Sans", 8.25}; }
    // The name is copied into a string of its own, because a view may refer to text that does not
    // outlive the call.
    void PropertyChanged(std::string_view name) override { notified.emplace_back(name); }
};

struct FakeSurface : ListSurface {
    double textHeight = 16.0;
    // Counts requests and does not draw, so a test compares the value before and after a call to
    // see whether a repaint was asked for.
    int stale = 0;
    int refreshes = 0;
    int leaveRequests = 0;
    std::optional<QRegion> region;
    int regionSets = 0;
    double TextHeight(const FontInfo&) override { return textHeight; }
    void MarkStale() override { ++stale; }
    void Refresh() override { ++refreshes; }
    void SetWindowRegion(const std::optional<QRegion>& r) override {
        region = r;
        ++regionSets;
    }
    void RequestMouseLeave() override { ++leaveRequests; }
};

// Records the events in order as short texts ("MouseDown 1", "Click", "MouseWheel 1" ...).
struct EventLog : ListEvents {
    std::vector<std::string> log;
    std::function<void(const std::string&)> onEvent;
    void add(std::string s) {
        // The event is logged before the callback runs, so a callback finds it at the end of the
        // log, and anything it triggers in the model is logged after it.
        log.push_back(s);
        if (onEvent) onEvent(s);
    }
    void Click() override { add("Click"); }
    void DblClick() override { add("DblClick"); }
    void KeyDown(int16_t& k, int16_t& s) override { add("KeyDown " + std::to_string(k) + " " + std::to_string(s)); }
    void KeyPress(int16_t& k) override { add("KeyPress " + std::to_string(k)); }
    void KeyUp(int16_t& k, int16_t& s) override { add("KeyUp " + std::to_string(k) + " " + std::to_string(s)); }
    void MouseDown(int16_t& b, int16_t&, float&, float&) override { add("MouseDown " + std::to_string(b)); }
    // Moves are left out of the log, so the move made by pressAt adds no MouseMove entry between
    // the others.
    void MouseMove(int16_t&, int16_t&, float&, float&) override {}
    void MouseUp(int16_t& b, int16_t&, float&, float&) override { add("MouseUp " + std::to_string(b)); }
    void Resize() override { add("Resize"); }
    void MouseEnter() override { add("MouseEnter"); }
    void MouseLeave() override { add("MouseLeave"); }
    void MouseWheel(int32_t& d) override { add("MouseWheel " + std::to_string(d)); }
    size_t countOf(const std::string& s) const { return size_t(std::count(log.begin(), log.end(), s)); }
};

// A clock that moves 1 ms on each event pass and 25 ms on each sleep, and runs scripted actions
// once their time has come, inside the loop that is pumping (so a release runs inside a press).
struct FakePump : ScrollPump {
    int64_t now = 0;
    // Keyed by due time; actions set for the same time run in the order they were added.
    std::multimap<int64_t, std::function<void()>> script;
    int passes = 0;
    int64_t NowMs() override { return now; }
    void runDue() {
        while (!script.empty() && script.begin()->first <= now) {
            // The action is taken out of the script before it runs. It may pump events or schedule
            // more actions, and if it were still listed a nested pass would run it a second time.
            auto action = std::move(script.begin()->second);
            script.erase(script.begin());
            action();
        }
    }
    void ProcessEvents() override {
        ++passes;
        now += 1;
        runDue();
        // Turns a loop that would never finish into a failed test instead of a hang.
        if (passes > 100000) throw std::runtime_error("loop does not end");
    }
    void Sleep25() override {
        now += 25;
        runDue();
    }
    void WaitEvents(int64_t deadline) override {
        ++passes;
        // Jumps straight to whichever comes first, the deadline or the next scripted action. At
        // time 10 with a deadline of 500 and an action due at 60, the clock goes to 60 and the
        // action runs. It advances by at least 1 ms even if the deadline has passed.
        const int64_t next = script.empty() ? deadline : std::min(deadline, script.begin()->first);
        now = std::max(now + 1, next);
        runDue();
        if (passes > 100000) throw std::runtime_error("loop does not end");
    }
    void at(int64_t t, std::function<void()> f) { script.emplace(t, std::move(f)); }
};

// A model hosted at run time on a 200 x 400 surface with a 16-pixel font.
struct ModelFixture : ::testing::Test {
    FakeContainer container;
    FakeSurface surface;
    EventLog events;
    FakePump pump;
    MorphListModel m;

    void host(bool runMode = true, int w = 200, int h = 400) {
        container.userMode = runMode;
        m.setContainer(&container);
        m.setSurface(&surface);
        m.setEvents(&events);
        m.setPump(&pump);
        // The reader finds no stored value, so the properties take their defaults. This has to
        // come before Clear, which a disabled list would ignore.
        m.ReadProperties([](std::string_view) { return std::nullopt; }, {});
        m.Clear(); // a fresh control for each hosting
        m.Resize(w, h);
        // Comes last so that events raised while hosting do not reach the test. The surface's
        // counters and the container's names are not reset, so compare them with an earlier value
        // or clear them first.
        events.log.clear();
    }
    void SetUp() override { host(); }

    void fill(int n, const std::string& prefix = "item ") {
        for (int i = 0; i < n; ++i) {
            char buf[16];
            // Zero padding makes text order agree with number order up to 999, so a sorted list
            // keeps the same sequence.
            std::snprintf(buf, sizeof buf, "%03d", i);
            m.AddItem(prefix + buf);
            // NewIndex is asked for because a sorted list may not put the item at the end. The
            // list must be enabled, since a disabled one ignores AddItem.
            m.setItemData(m.NewIndex(), i);
        }
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < m.count(); ++i) out.push_back(m.List(i));
        return out;
    }
    std::vector<int> selectedItems() const {
        std::vector<int> out;
        for (int i = 0; i < m.count(); ++i)
            if (m.Selected(i)) out.push_back(i);
        return out;
    }
    // Centre of the row of item i as it is shown.
    float rowY(int i) const { return float(m.rowTops()[size_t(i - m.topItem())] + m.rowHeight() / 2); }
    float itemX() const { return 40.0f; }
    void move(float x, float y) { m.UserControl_MouseMove(0, 0, x, y); }
    void pressAt(float x, float y, int16_t button = 1) {
        // Moves the pointer to the spot before pressing, as a real mouse would have done.
        move(x, y);
        m.UserControl_MouseDown(button, 0, x, y);
    }
    void releaseAt(float x, float y, int16_t button = 1) { m.UserControl_MouseUp(button, 0, x, y); }
    void clickItem(int i) {
        pressAt(itemX(), rowY(i));
        releaseAt(itemX(), rowY(i));
        // The click is a separate call after press and release, because the model gets it as its
        // own event and does not derive it from the other two in this fixture.
        m.UserControl_Click();
    }
    void key(int16_t code, int16_t shift = 0) { m.UserControl_KeyDown(code, shift); }
    // Focus as the hook delivers it.
    void message(int32_t uMsg, int32_t wParam = 0) {
        // The handler's outputs go into locals and are dropped, so tests judge a message by the
        // state of the model afterwards.
        bool handled = false;
        int32_t ret = 0, lp = 0;
        m.zSubclass_Proc(false, handled, ret, 0, uMsg, wParam, lp);
    }
};

} // namespace zam::controls::testing
