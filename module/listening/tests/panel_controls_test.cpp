// The TAX, MQ7 and VORP panels' controls on a simulated instrument: the keys, the stimulus and
// reverse buttons in both pointer modes, the leave procedures, the lists' Click, the rulers and
// the routing of a curve type; what reaches the registers and what the window shows.
#include "stimulus_fixture.h"

#include "host/pictures.h"
#include "host/settings.h"
#include "listening/panel_controls.h"
#include "listening/tax_panel.h"

namespace stimulustest {
namespace {

using graphics::FrequencyList;
using graphics::PanelList;
using listening::PanelControls;
using listening::RulerKind;
using listening::StimulusPanel;
namespace key = listening::key;

// What follows runs at the n-th pump from now (inside a hold).
#define AT(n) atPump[clock.pumps() + (n)] = [&]

// A frequency list of the recording window as the panels' list (writing ListIndex raises its
// Click, as the window's combo does).
class FrequencyListView : public graphics::LevelList {
public:
    FrequencyListView(RecordingStimulusWindow::FrequencyList& list) : list_(list) {}
    std::function<void()> onClick;
    void Clear() override { list_.items.clear(); }
    void AddItem(const std::string&) override {}
    int NewIndex() const override { return int(list_.items.size()) - 1; }
    int32_t ItemData(int index) const override { return list_.items.at(size_t(index)); }
    void setItemData(int, int32_t) override {}
    int ListIndex() const override { return list_.index; }
    void setListIndex(int index) override {
        const bool changed = index != list_.index;
        list_.index = index;
        if (changed && onClick) onClick();
    }
    int ListCount() const override { return int(list_.items.size()); }

private:
    RecordingStimulusWindow::FrequencyList& list_;
};

// The recording window with the panels' rulers, pictures, focus and routing lists.
class PanelWindow : public RecordingStimulusWindow {
public:
    PanelWindow() {
        for (size_t i = 0; i < 4; ++i) views.emplace_back(std::make_unique<FrequencyListView>(frequencies[i]));
        for (auto& r : routing) {
            for (const char* item : {"a", "b", "c", "d", "e"}) r.AddItem(item);
        }
    }
    std::vector<std::unique_ptr<FrequencyListView>> views;
    std::array<graphics::MemoryLevelList, 4> routing; // input R, output R, input L, output L
    std::map<std::string, int32_t> markers;           // "Amp 0" -> left
    std::map<std::string, bool> pictures;             // button -> pressed
    int32_t rulerLeft = 300, rulerWidth = 2700, markerWidth = 45;

    std::optional<listening::RulerPlace> ruler(RulerKind, int16_t) override {
        return listening::RulerPlace{rulerLeft, rulerWidth, markerWidth};
    }
    void setRulerMarkerLeft(RulerKind kind, int16_t index, int32_t left) override {
        const std::string name = std::string(kind == RulerKind::Level ? "Amp " : "Frq ") + std::to_string(index);
        log.push_back("marker " + name + " " + std::to_string(left));
        markers[name] = left;
    }
    graphics::LevelList* frequencyList(graphics::FrequencyList list) override { return views[size_t(list)].get(); }
    graphics::LevelList* routingList(bool output, int32_t ear) override {
        return &routing[size_t((ear == 0 ? 0 : 2) + (output ? 1 : 0))];
    }
    void focusList(graphics::LevelList*) override { log.push_back("focusList"); }
    void focusKeyTarget() override { log.push_back("focus putFocusText1"); }
    void setButtonPicture(const std::string& button, bool pressed) override {
        log.push_back("picture " + button + (pressed ? " pressed" : " normal"));
        pictures[button] = pressed;
    }
    void showContextHelp() override { log.push_back("help"); }
    void refreshCurveTypeSelection(int32_t ear) override { log.push_back("refresh " + std::to_string(ear)); }
    void setModifiedFlag() override { log.push_back("modified"); }
    void selectComboItemByData(graphics::FrequencyList list, int32_t value) override {
        auto& f = frequencies[size_t(list)];
        for (size_t i = 0; i < f.items.size(); ++i)
            if (f.items[i] == value) views[size_t(list)]->setListIndex(int(i));
    }
};

class Panels : public StimulusTest {
protected:
    void SetUp() override {
        StimulusTest::SetUp();
        host::SetGlobalVariables(); // the audiogram frequencies
        stimulus.attach(&w);
        host::audiometerSettings.stimulusWhileMouseOver = false;
        host::audiometerSettings.patientRspSwitch = false;
        // The lists raise their Click into the handlers, as the window's do.
        const PanelList levels[4] = {PanelList::cmbAmpR, PanelList::cmbAmpL, PanelList::cmbAmpMQ7R, PanelList::cmbAmpMQ7L};
        const FrequencyList freqs[4] = {FrequencyList::cmbFrequencyR, FrequencyList::cmbFrequencyL,
                                        FrequencyList::cmbFrequencyMQ7R, FrequencyList::cmbFrequencyMQ7L};
        for (int16_t i = 0; i < 4; ++i) {
            w.levels[size_t(levels[i])].onClick = [this, i] { controls.levelListClick(i); };
            w.views[size_t(freqs[i])]->onClick = [this, i] { controls.frequencyListClick(i); };
        }
        w.currentEar = 0;
    }
    void TearDown() override {
        host::audiometerSettings.stimulusWhileMouseOver = false;
        host::audiometerSettings.patientRspSwitch = false;
        StimulusTest::TearDown();
    }
    // Selects without a Click (as the window's refill does).
    void level(PanelList list, float dB) {
        host::SuppressControlEvents quietly;
        w.setLevel(list, dB);
    }
    void frequency(FrequencyList list, int32_t hz) { w.setFrequency(list, hz); }
    int32_t keyDown(int32_t code, bool repeat = false) {
        controls.Form_KeyDown(code, 0, repeat);
        return code;
    }
    int32_t keyUp(int32_t code) {
        controls.Form_KeyUp(code, 0);
        return code;
    }
    // Every hold ends at its first pass: the ear's tone-off at each pump while a hold runs.
    void releaseHolds(int32_t ear) {
        everyPump = [this, ear](int64_t) {
            // Not again from inside the tone-off's own pump.
            if (!stimulus.holding() || graphicsObj.press.ear(ear).bStimulusOff != 0) return;
            if (ear == 0) stimulus.stimBtnOFF_R(true);
            else stimulus.stimBtnOFF_L();
        };
    }
    size_t presents(int channelBit) {
        size_t n = 0;
        for (const auto& c : simulator().commands())
            if (c.code == 0x1002 && !c.data.empty() && (c.data[0] & channelBit)) ++n;
        return n;
    }

    PanelWindow w;
    PanelControls controls{stimulus};
};

// --- Keys ----------------------------------------------------------------------------------------

TEST_F(Panels, KeysOnTheTaxMq7AndSpeechTabsListeningOrNot) {
    struct C {
        int16_t tab;
        bool listening;
        int32_t key;
        bool swallowed;
        std::vector<std::string> calls; // of the window's log, in order
    };
    const C cases[] = {
        {0, false, key::F1, true, {"help"}},
        {5, false, key::F1, true, {"help"}},
        {0, true, key::F1, true, {"help"}},
        {0, false, key::L, true, {"updateCurrentEarLabels 1"}},
        {0, false, key::PadMinus, true, {"updateCurrentEarLabels 1"}},
        {0, false, key::PadPlus, true, {"updateCurrentEarLabels 0"}},
        {5, false, key::R, true, {"refresh 1", "refresh 0", "updateCurrentEarLabels 0"}},
        {5, false, 'X', true, {"refresh 1", "refresh 0"}},
        {0, false, 'X', true, {}},
        {0, true, key::Down, true, {}},
        {0, true, key::Space, true, {}},
        {5, true, key::Space, true, {}},
        {3, false, key::Space, false, {}},
        {3, false, key::F1, false, {}},
    };
    for (const C& c : cases) {
        w.log.clear();
        w.tab = c.tab;
        host::moduleFlags.listeningLoopActive = c.listening;
        EXPECT_EQ(keyDown(c.key) == 0, c.swallowed) << c.tab << " " << c.key << " " << c.listening;
        EXPECT_EQ(w.log, c.calls) << c.tab << " " << c.key << " " << c.listening;
    }
    host::moduleFlags.listeningLoopActive = false;
}

TEST_F(Panels, ArrowsMoveTheCurrentEarsListsAndStopAtTheirEnds) {
    level(PanelList::cmbAmpL, 40);
    frequency(FrequencyList::cmbFrequencyL, 1000);
    level(PanelList::cmbAmpMQ7R, 30);
    frequency(FrequencyList::cmbFrequencyMQ7R, 8000);
    auto& ampL = w.levels[size_t(PanelList::cmbAmpL)];
    auto& frqL = w.frequencies[size_t(FrequencyList::cmbFrequencyL)];
    w.currentEar = 1;
    EXPECT_EQ(keyDown(key::Down), 0);
    EXPECT_EQ(ampL.ItemData(ampL.ListIndex()), 450);
    keyDown(key::Pad8);
    keyDown(key::Up);
    EXPECT_EQ(ampL.ItemData(ampL.ListIndex()), 350);
    keyDown(key::Right);
    EXPECT_EQ(frqL.items[size_t(frqL.index)], 1500);
    keyDown(key::Pad4);
    keyDown(key::Left);
    EXPECT_EQ(frqL.items[size_t(frqL.index)], 750);
    EXPECT_EQ(w.levels[size_t(PanelList::cmbAmpR)].ItemData(w.levels[size_t(PanelList::cmbAmpR)].ListIndex()), 100)
        << "the other ear's list stays";
    // The MQ7 tab's right ear at its last frequency: nothing changes.
    w.tab = 5;
    w.currentEar = 0;
    w.log.clear();
    EXPECT_EQ(keyDown(key::Pad6), 0);
    EXPECT_EQ(w.frequencies[size_t(FrequencyList::cmbFrequencyMQ7R)].index, 10);
    EXPECT_EQ(w.log, (std::vector<std::string>{"refresh 1", "refresh 0"}));
    keyDown(key::Pad2);
    auto& ampMq7 = w.levels[size_t(PanelList::cmbAmpMQ7R)];
    EXPECT_EQ(ampMq7.ItemData(ampMq7.ListIndex()), 350);
    EXPECT_EQ(w.count("marker Amp 2"), 1u) << "the list's Click moved its marker";
    EXPECT_EQ(w.count("focusList"), 1u);
}

// Space presents the current ear's tone until its key-up; the key-up ends the ear its key-down
// started, also after L made the left ear current; a held Space's repeats nest no tone.
TEST_F(Panels, SpaceHoldsTheToneUntilItsKeyUpOnTheEarItStarted) {
    auto t = tax();
    level(PanelList::cmbAmpR, 40);
    frequency(FrequencyList::cmbFrequencyR, 1000);
    level(PanelList::cmbAmpL, 55);
    frequency(FrequencyList::cmbFrequencyL, 2000);
    bool onDuringHold = false;
    atPump[3] = [&] {
        onDuringHold = eventually([&] { return (reg(t, 0) & 0x0100) != 0; });
        EXPECT_EQ(keyDown(key::Space, true), 0); // a repeat
        EXPECT_EQ(keyDown(key::L), 0);
        EXPECT_EQ(keyDown(key::Space, true), 0); // a repeat, now with the left ear current
    };
    atPump[6] = [&] { EXPECT_EQ(keyUp(key::Space), 0); };
    EXPECT_EQ(keyDown(key::Space), 0);

    EXPECT_TRUE(onDuringHold);
    EXPECT_FALSE(channelOn(t, 0));
    EXPECT_FALSE(channelOn(t, 1));
    EXPECT_EQ(presents(0x0100), 1u) << "one right tone, the repeats nested none";
    EXPECT_EQ(presents(0x0001), 0u) << "the left ear got nothing";
    EXPECT_EQ(reg(t, 8), 1000);
    EXPECT_EQ(reg(t, 9), 4000);
    EXPECT_EQ(window.count("store"), 0u);
    EXPECT_EQ(w.stores, (std::vector<std::string>{"5 ' 40' 0"}));
    EXPECT_EQ(w.currentEar, 1);
    EXPECT_FALSE(stimulus.ear(0).taxButtonHeld);
    EXPECT_FALSE(stimulus.holding());
    EXPECT_TRUE(w.logged("focus putFocusText1"));
    EXPECT_TRUE(w.logged("picture stimBtnR pressed"));
    EXPECT_FALSE(w.pictures["stimBtnR"]);
    EXPECT_EQ(w.pictures.count("stimBtnL"), 0u);
    // A key-up with no key-down of its own does nothing.
    simulator().clearCommands();
    w.log.clear();
    EXPECT_EQ(keyUp(key::Space), 0);
    settle(1);
    EXPECT_EQ(presents(0x0100) + presents(0x0001), 0u);
    EXPECT_TRUE(w.log.empty());
}

// What a key-up that waits for the window system's repeat is asked beforehand: as its handler
// then swallows it, the Space that holds a tone on another tab included.
TEST_F(Panels, AKeyUpIsSwallowedAsItsHandlerSwallowsIt) {
    struct C {
        int16_t tab;
        bool listening;
        int32_t key;
        bool swallowed;
    };
    for (const C& c : {C{0, false, key::Space, true}, C{0, false, key::Down, true}, C{5, false, 'X', true},
                       C{0, true, key::Space, true}, C{3, false, key::Space, false}, C{3, false, key::Down, false}}) {
        w.tab = c.tab;
        host::moduleFlags.listeningLoopActive = c.listening;
        EXPECT_EQ(controls.swallowsKeyUp(c.key), c.swallowed) << c.tab << " " << c.key << " " << c.listening;
        EXPECT_EQ(keyUp(c.key) == 0, c.swallowed) << c.tab << " " << c.key << " " << c.listening;
    }
    host::moduleFlags.listeningLoopActive = false;

    auto t = tax();
    level(PanelList::cmbAmpR, 40);
    frequency(FrequencyList::cmbFrequencyR, 1000);
    w.tab = 0;
    std::optional<bool> space, down;
    atPump[3] = [&] {
        w.tab = 3;
        space = controls.swallowsKeyUp(key::Space);
        down = controls.swallowsKeyUp(key::Down);
        EXPECT_EQ(keyUp(key::Space), 0);
    };
    keyDown(key::Space);
    EXPECT_EQ(space, true);
    EXPECT_EQ(down, false);
    EXPECT_FALSE(controls.swallowsKeyUp(key::Space)) << "its tone ended";
    EXPECT_FALSE(channelOn(t, 0));
}

// Distinct values per ear: Space on each ear reaches only its own channel and stores its own point.
TEST_F(Panels, SpaceOnEachEarPresentsAndStoresOnlyThatEarsValues) {
    auto t = tax();
    level(PanelList::cmbAmpR, 40);
    frequency(FrequencyList::cmbFrequencyR, 1000);
    level(PanelList::cmbAmpL, 55);
    frequency(FrequencyList::cmbFrequencyL, 2000);
    struct C {
        int32_t ear;
        size_t frequencyReg, levelReg;
        uint16_t hz, centiDb;
        int bit, otherBit;
        const char* store;
    };
    for (const C& c : {C{0, 8, 9, 1000, 4000, 0x0100, 0x0001, "5 ' 40' 0"}, C{1, 2, 3, 2000, 5500, 0x0001, 0x0100, "7 ' 55' 1"}}) {
        SCOPED_TRACE(c.ear);
        simulator().clearCommands();
        w.stores.clear();
        w.currentEar = c.ear;
        AT(3) { keyUp(key::Space); };
        keyDown(key::Space);
        EXPECT_EQ(reg(t, c.frequencyReg), c.hz);
        EXPECT_EQ(reg(t, c.levelReg), c.centiDb);
        EXPECT_EQ(presents(c.bit), 1u);
        EXPECT_EQ(presents(c.otherBit), 0u);
        ASSERT_FALSE(w.stores.empty());
        for (const auto& s : w.stores) EXPECT_EQ(s, c.store);
        EXPECT_FALSE(channelOn(t, c.ear));
    }
}

TEST_F(Panels, SpaceOnTheMq7TabPresentsThroughTheAnalyzerAndItsKeyUpStopsIt) {
    auto m = mq7();
    w.tab = 5;
    w.currentEar = 1;
    level(PanelList::cmbAmpMQ7L, 45);
    frequency(FrequencyList::cmbFrequencyMQ7L, 2000);
    EXPECT_EQ(keyDown(key::Space), 0); // the MQ7 tone is not held
    EXPECT_TRUE(stimulus.ear(1).mq7ButtonHeld);
    EXPECT_TRUE(eventually([&] { return m->state().toneOn; }));
    EXPECT_EQ(keyUp(key::Space), 0);
    EXPECT_FALSE(stimulus.ear(1).mq7ButtonHeld);
    EXPECT_TRUE(eventually([&] { return !m->state().toneOn; }));
    EXPECT_TRUE(w.logged("redraw MQ7 1"));
    EXPECT_EQ(w.log.front(), "refresh 1");
}

// --- The stimulus buttons in both pointer modes ----------------------------------------------------


TEST_F(Panels, TaxButtonsPressAndReleaseOrMoveAndLeaveInEachMode) {
    auto t = tax();
    level(PanelList::cmbAmpR, 40);
    frequency(FrequencyList::cmbFrequencyR, 1000);
    level(PanelList::cmbAmpL, 55);
    frequency(FrequencyList::cmbFrequencyL, 2000);
    struct C {
        const char* what;
        bool mouseOver;
        int32_t ear;
        std::function<void()> start;   // the press or the move
        std::function<void()> during;  // inside the hold: what ends it
    };
    const C cases[] = {
        {"press, release", false, 1, [&] { controls.stimBtn_MouseDown(StimulusPanel::TAX, 1); },
         [&] { controls.stimBtn_MouseUp(StimulusPanel::TAX, 1); }},
        {"move, frame", true, 0, [&] { controls.stimBtn_MouseMove(StimulusPanel::TAX, 0); },
         [&] {
             controls.stimBtn_MouseMove(StimulusPanel::TAX, 0); // no second tone
             controls.SSFrame_MouseMove();
         }},
        {"move, out of the window", true, 1, [&] { controls.stimBtn_MouseMove(StimulusPanel::TAX, 1); },
         [&] { controls.stimBtn_Leave(StimulusPanel::TAX, 1); }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        host::audiometerSettings.stimulusWhileMouseOver = c.mouseOver;
        const int bit = c.ear == 0 ? 0x0100 : 0x0001;
        // The other mode's events do nothing.
        w.log.clear();
        simulator().clearCommands();
        if (c.mouseOver) {
            controls.stimBtn_MouseDown(StimulusPanel::TAX, c.ear);
            controls.stimBtn_MouseUp(StimulusPanel::TAX, c.ear);
        } else {
            controls.stimBtn_MouseMove(StimulusPanel::TAX, c.ear);
            controls.SSFrame_MouseMove();
        }
        EXPECT_TRUE(w.log.empty());
        bool on = false;
        AT(2) {
            on = eventually([&] { return (reg(t, 0) & bit) != 0; });
            EXPECT_TRUE(stimulus.ear(c.ear).taxButtonHeld);
            EXPECT_TRUE(w.pictures[c.ear == 0 ? "stimBtnR" : "stimBtnL"]);
            c.during();
        };
        c.start();
        EXPECT_TRUE(on);
        EXPECT_FALSE(channelOn(t, c.ear));
        EXPECT_EQ(presents(bit), 1u);
        EXPECT_FALSE(stimulus.ear(c.ear).taxButtonHeld);
        EXPECT_FALSE(w.pictures[c.ear == 0 ? "stimBtnR" : "stimBtnL"]);
        EXPECT_EQ(w.currentEar, c.ear);
        EXPECT_EQ(stimulus.ear(c.ear).stateText, "OFF");
        EXPECT_FALSE(stimulus.holding());
    }
}

TEST_F(Panels, Mq7ButtonsPressAndReleaseOrMoveAndLeaveThroughTheirFrame) {
    auto m = mq7();
    host::audiometerSettings.mq7AudiometerReady = true;
    level(PanelList::cmbAmpMQ7R, 50);
    frequency(FrequencyList::cmbFrequencyMQ7R, 4000);
    // Pointer mode off: the press presents (no hold), the release stops.
    controls.stimBtn_MouseMove(StimulusPanel::MQ7, 0);
    EXPECT_FALSE(stimulus.ear(0).mq7ButtonHeld);
    controls.stimBtn_MouseDown(StimulusPanel::MQ7, 0);
    EXPECT_TRUE(eventually([&] { return m->state().toneOn && m->state().frequency == 4000; }));
    EXPECT_TRUE(w.logged("refresh 0"));
    controls.stimBtn_MouseUp(StimulusPanel::MQ7, 0);
    EXPECT_TRUE(eventually([&] { return !m->state().toneOn; }));
    EXPECT_FALSE(stimulus.ear(0).mq7ButtonHeld);
    // Pointer mode on: the move presents once, the other ear's frame does nothing, its own ends it.
    host::audiometerSettings.stimulusWhileMouseOver = true;
    controls.stimBtn_MouseDown(StimulusPanel::MQ7, 1);
    EXPECT_FALSE(stimulus.ear(1).mq7ButtonHeld);
    controls.stimBtn_MouseMove(StimulusPanel::MQ7, 1);
    controls.stimBtn_MouseMove(StimulusPanel::MQ7, 1);
    EXPECT_TRUE(eventually([&] { return m->state().toneOn; }));
    controls.Frame16_DragOver(14);
    EXPECT_TRUE(stimulus.ear(1).mq7ButtonHeld);
    controls.Frame16_DragOver(15);
    EXPECT_FALSE(stimulus.ear(1).mq7ButtonHeld);
    EXPECT_TRUE(eventually([&] { return !m->state().toneOn; }));
    // Straight out of the window: the button's own leave.
    controls.stimBtn_MouseMove(StimulusPanel::MQ7, 0);
    EXPECT_TRUE(eventually([&] { return m->state().toneOn; }));
    controls.stimBtn_Leave(StimulusPanel::MQ7, 0);
    EXPECT_TRUE(eventually([&] { return !m->state().toneOn; }));
}

TEST_F(Panels, AQuickMq7ClickLeavesNoTone) {
    auto m = mq7();
    host::audiometerSettings.mq7AudiometerReady = true;
    // The release comes while the tone-on lets pending messages run before its present.
    everyPump = [&](int64_t) {
        if (stimulus.ear(0).mq7ButtonHeld) controls.stimBtn_MouseUp(StimulusPanel::MQ7, 0);
    };
    controls.stimBtn_MouseDown(StimulusPanel::MQ7, 0);
    everyPump = nullptr;
    settle(2);
    EXPECT_FALSE(m->state().toneOn);
    EXPECT_EQ(stimulus.ear(0).toneOn, listening::ToneAt::None);
}

TEST_F(Panels, VorpButtonsPressAndReleaseOrMoveAndLeave) {
    auto v = vorp();
    vorpPanel.state.frequency = 2000;
    vorpPanel.state.level = {35, 55};
    struct C {
        bool mouseOver;
        int32_t ear;
    };
    for (const C& c : {C{false, 0}, C{true, 1}}) {
        SCOPED_TRACE(c.mouseOver);
        host::audiometerSettings.stimulusWhileMouseOver = c.mouseOver;
        const int bit = c.ear == 0 ? 0x0100 : 0x0001;
        bool on = false;
        AT(2) {
            settle(1);
            on = (v->registers().get(0) & bit) != 0;
            if (c.mouseOver) {
                controls.stimBtn_MouseMove(StimulusPanel::VORP, c.ear);
                controls.stimBtn_Leave(StimulusPanel::VORP, c.ear);
            } else {
                controls.stimBtn_MouseUp(StimulusPanel::VORP, c.ear);
            }
        };
        if (c.mouseOver) controls.stimBtn_MouseMove(StimulusPanel::VORP, c.ear);
        else controls.stimBtn_MouseDown(StimulusPanel::VORP, c.ear);
        EXPECT_TRUE(on);
        settle(1);
        EXPECT_EQ(v->registers().get(0) & bit, 0);
        EXPECT_EQ(stimulus.ear(c.ear).toneOn, listening::ToneAt::None);
        EXPECT_FALSE(stimulus.ear(c.ear).vorpButtonHeld);
        EXPECT_EQ(w.count("storeVORP"), 1u);
        EXPECT_FALSE(w.pictures[c.ear == 0 ? "stimBtnVORPR" : "stimBtnVORPL"]);
        w.log.clear();
    }
}

// Reverse mode: the reverse button starts the tone, a press of the stimulus button interrupts
// it, the release presents it again, the reverse button ends it.
TEST_F(Panels, ReverseButtonsOnTheTaxAndVorpPanels) {
    auto t = tax();
    level(PanelList::cmbAmpL, 40);
    frequency(FrequencyList::cmbFrequencyL, 1000);
    std::vector<bool> onAt;
    auto sample = [&] { onAt.push_back(channelOn(t, 1)); };
    AT(2) {
        sample(); // on by the reverse button
        EXPECT_TRUE(w.pictures["stimReverseL"]);
        controls.stimBtn_MouseDown(StimulusPanel::TAX, 1); // interrupts: the holds end
    };
    controls.stimReverse_MouseDown(1);
    sample(); // off while held
    AT(2) {
        sample(); // on again after the release
        controls.stimReverse_MouseDown(1);
    };
    controls.stimBtn_MouseUp(StimulusPanel::TAX, 1);
    sample();
    EXPECT_EQ(onAt, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(stimulus.ear(1).taxReverse);
    EXPECT_FALSE(w.pictures["stimReverseL"]);
    EXPECT_EQ(w.count("indicator stimShapeL_0 on"), 2u);
    EXPECT_FALSE(stimulus.holding());
}

// --- The press and release helpers -----------------------------------------------------------------

TEST_F(Panels, PressAndReleaseHelpersByReverseMode) {
    auto t = tax();
    struct C {
        int32_t ear;
        bool reverse, press;
        bool toneOn; // the helper's tone-on ran (else its tone-off)
    };
    const C cases[] = {{0, false, true, true},  {0, false, false, false}, {0, true, true, false}, {0, true, false, true},
                       {1, false, true, true},  {1, false, false, false}, {1, true, true, false}, {1, true, false, true}};
    for (const C& c : cases) {
        SCOPED_TRACE(std::to_string(c.ear) + (c.reverse ? " reverse" : "") + (c.press ? " pressed" : " released"));
        atPump.clear();
        stimulus.ear(c.ear).taxReverse = c.reverse;
        simulator().clearCommands();
        std::string textDuring;
        AT(2) {
            textDuring = stimulus.ear(c.ear).stateText;
            c.ear == 0 ? stimulus.stimBtnOFF_R(true) : stimulus.stimBtnOFF_L();
        };
        if (c.press) controls.stimButtonPressed(c.ear);
        else controls.stimButtonReleased(c.ear);
        atPump.clear();
        settle(1);
        EXPECT_EQ(presents(c.ear == 0 ? 0x0100 : 0x0001), c.toneOn ? 1u : 0u);
        if (c.toneOn) {
            EXPECT_EQ(textDuring, "ON");
        }
        EXPECT_EQ(stimulus.ear(c.ear).stateText, "OFF");
        EXPECT_FALSE(channelOn(t, c.ear));
        stimulus.ear(c.ear).taxReverse = false;
    }
}

// --- The lists' Click ----------------------------------------------------------------------------

TEST_F(Panels, ListClicksMoveTheirMarkerAndPresentAgainOrFollowInReverse) {
    auto t = tax();
    level(PanelList::cmbAmpR, 40);
    frequency(FrequencyList::cmbFrequencyR, 1000);
    level(PanelList::cmbAmpL, 30);
    frequency(FrequencyList::cmbFrequencyL, 500);
    auto& frqL = *w.views[size_t(FrequencyList::cmbFrequencyL)];
    auto& frqR = *w.views[size_t(FrequencyList::cmbFrequencyR)];

    // Suppressed: nothing at all, the marker stays.
    {
        host::SuppressControlEvents quietly;
        frqL.setListIndex(6);
    }
    EXPECT_TRUE(w.log.empty());
    // Neither ear in reverse: the marker moves (2700 * 5 / 10 from 300), no tone, the right list stays.
    frqL.setListIndex(5);
    EXPECT_EQ(w.log, (std::vector<std::string>{"modified", "marker Frq 1 1650"}));
    EXPECT_EQ(frqR.ListIndex(), 4);

    // The right ear in reverse: its list follows the left's and its tone comes again at 2000 Hz.
    stimulus.ear(0).taxReverse = true;
    w.log.clear();
    simulator().clearCommands();
    releaseHolds(0);
    frqL.setListIndex(6);
    EXPECT_EQ(frqR.ItemData(frqR.ListIndex()), 2000);
    EXPECT_GE(presents(0x0100), 1u);
    EXPECT_EQ(reg(t, 8), 2000);
    EXPECT_EQ(presents(0x0001), 0u);
    EXPECT_TRUE(w.logged("marker Frq 0 1920"));
    // Its own reverse point after the present: the level with a leading blank, "*" first with the
    // patient's switch on.
    w.stores.clear();
    host::audiometerSettings.patientRspSwitch = true;
    // The switch hands the tone to the response capture, which here ends it at once.
    w.onResponseClick = [&](int32_t ear, bool pressed) {
        if (pressed && ear == 0) stimulus.stimBtnOFF_R(true);
    };
    {
        auto& ampR = w.levels[size_t(PanelList::cmbAmpR)];
        ampR.setListIndex(ampR.ListIndex() + 1);
    }
    ASSERT_FALSE(w.stores.empty());
    EXPECT_EQ(w.stores.back(), "7 '* 45' 0");
    host::audiometerSettings.patientRspSwitch = false;

    // In left reverse mode a left change stores a left point and the right list stays.
    stimulus.ear(0).taxReverse = false;
    stimulus.ear(1).taxReverse = true;
    w.stores.clear();
    releaseHolds(1);
    frqL.setListIndex(8);
    EXPECT_EQ(frqR.ItemData(frqR.ListIndex()), 2000);
    ASSERT_FALSE(w.stores.empty());
    EXPECT_EQ(w.stores.back(), "9 ' 30' 1");
    stimulus.ear(1).taxReverse = false;

    // While listening, nothing.
    host::moduleFlags.listeningLoopActive = true;
    w.log.clear();
    frqL.setListIndex(2);
    EXPECT_TRUE(w.log.empty());
    host::moduleFlags.listeningLoopActive = false;
    EXPECT_FALSE(channelOn(t, 0));
    EXPECT_FALSE(channelOn(t, 1));
}

TEST_F(Panels, MarkerOfAOneItemListAndOfNoSelection) {
    auto& f = w.frequencies[size_t(FrequencyList::cmbFrequencyMQ7L)];
    f.items = {1000};
    f.index = 0;
    controls.moveRulerMarker(RulerKind::Frequency, 3);
    EXPECT_EQ(w.markers["Frq 3"], 299); // the divisor 0 gives -1
    f.index = -1;
    w.log.clear();
    controls.moveRulerMarker(RulerKind::Frequency, 3);
    EXPECT_TRUE(w.log.empty());
}

// --- The rulers ---------------------------------------------------------------------------------

TEST_F(Panels, RulersFollowThePointerInTheMouseOverModeOnly) {
    auto t = tax();
    level(PanelList::cmbAmpR, 40);
    frequency(FrequencyList::cmbFrequencyR, 1000);
    auto& ampR = w.levels[size_t(PanelList::cmbAmpR)];
    const int before = ampR.ListIndex();
    // Mode off: nothing.
    controls.AmpLabel_MouseMove(0, 0, 0, 1000, 0);
    EXPECT_TRUE(w.log.empty());
    host::audiometerSettings.stimulusWhileMouseOver = true;
    // Left of the first cell (cells of (2700 - 45) / 25 = 106 twips): the marker only.
    controls.AmpLabel_MouseMove(0, 0, 0, 40, 0);
    EXPECT_EQ(w.log, (std::vector<std::string>{"modified", "marker Amp 0 340"}));
    EXPECT_EQ(ampR.ListIndex(), before);
    // Cell 5: -10 + 5 * 120 / 24 = 15 dB, selected without its Click.
    w.log.clear();
    controls.AmpLabel_MouseMove(0, 0, 0, 530, 0);
    EXPECT_EQ(ampR.ItemData(ampR.ListIndex()), 150);
    EXPECT_EQ(w.log, (std::vector<std::string>{"modified", "marker Amp 0 830"}));
    // The frequency ruler: cell 7 is 2000 Hz, through the list's Click; the held right tone
    // comes again at it.
    stimulus.ear(0).taxButtonHeld = true;
    releaseHolds(0);
    controls.FrqLabel_MouseMove(0, 0, 0, 7 * 241, 0); // cells of (2700 - 45) / 11 = 241
    auto& frqR = *w.views[size_t(FrequencyList::cmbFrequencyR)];
    EXPECT_EQ(frqR.ItemData(frqR.ListIndex()), 2000);
    EXPECT_EQ(reg(t, 8), 2000);
    EXPECT_EQ(reg(t, 9), 1500);
    stimulus.ear(0).taxButtonHeld = false;
    EXPECT_FALSE(channelOn(t, 0));
    // While listening: nothing.
    host::moduleFlags.listeningLoopActive = true;
    w.log.clear();
    controls.AmpLabel_MouseMove(1, 0, 0, 530, 0);
    controls.FrqLabel_MouseMove(1, 0, 0, 530, 0);
    EXPECT_TRUE(w.log.empty());
    host::moduleFlags.listeningLoopActive = false;
    // A ruler as narrow as its marker ends the handler after the marker.
    w.rulerWidth = 45;
    w.log.clear();
    controls.AmpLabel_MouseMove(1, 0, 0, 20, 0);
    EXPECT_EQ(w.log, (std::vector<std::string>{"modified", "marker Amp 1 320"}));
}

// --- Routing --------------------------------------------------------------------------------------

TEST_F(Panels, CurveTypesSetTheInputAndOutputLists) {
    const int32_t outputs[6] = {1, 1, 2, 3, 3, 3};
    for (int16_t type = 0; type <= 6; ++type) {
        for (auto& r : w.routing) r.setListIndex(4);
        stimulus.setPanelRoutingForCurve(type, 1);
        EXPECT_EQ(w.routing[2].ListIndex(), type < 6 ? 0 : 4) << type;
        EXPECT_EQ(w.routing[3].ListIndex(), type < 6 ? outputs[type] : 4) << type;
        EXPECT_EQ(w.routing[0].ListIndex(), 4) << "the right ear's lists stay";
    }
}

// The options' Click with the right ear in reverse: its running tone is presented again, as the
// app wires the TAX panel to the panel controls.
TEST_F(Panels, AnOptionClickPresentsTheRightReverseToneAgain) {
    auto t = tax();
    level(PanelList::cmbAmpR, 40);
    frequency(FrequencyList::cmbFrequencyR, 1000);
    listening::TaxPanel panel;
    panel.reverseOn = [this](int32_t ear) { return stimulus.ear(ear).taxReverse; };
    panel.rePresentTone = [this](int32_t ear) { controls.rePresentTAXStimulus(ear); };
    bool before = false, during = false;
    AT(2) {
        before = eventually([&] { return presents(0x0100) == 1; });
        AT(2) { // inside the option's own hold of the tone
            during = eventually([&] { return presents(0x0100) == 2; });
            stimulus.stimBtnOFF_R(true);
        };
        panel.SSOption1_Click(0);
    };
    controls.stimReverse_MouseDown(0); // the reverse tone, held until the tone-off
    EXPECT_TRUE(before);
    EXPECT_TRUE(during) << "the option presents the reverse tone again";
    EXPECT_FALSE(channelOn(t, 0));
    // The left ear not in reverse and the right one neither: nothing.
    stimulus.ear(0).taxReverse = false;
    simulator().clearCommands();
    panel.SSOption1_Click(2);
    EXPECT_EQ(presents(0x0100) + presents(0x0001), 0u);
}

} // namespace
} // namespace stimulustest
