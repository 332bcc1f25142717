#pragma once
// Tones from the screen against the simulator: a TAX audiometer on COM2 (the audiometer port)
// through libVostCom.so, the real graphics and grid model, a recording window with the panels'
// lists in memory, the scripted message box, and a fake clock that is also the event pump: each
// pass of a hold pumps once, and `atPump` lets the test act at the n-th pump (release the tone,
// close the window ...).
#include "link_fixture.h"

#include "audiogram/data_grids.h"
#include "graphics/audiogram_graphics.h"
#include "graphics/level_lists.h"
#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/pictures.h"
#include "link/event_pump.h"
#include "listening/screen_stimulus.h"
#include "listening/stimulus_window.h"
#include "listening/vorp_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stimulustest {

namespace host = zam::host;
namespace link = zam::link;
namespace listening = zam::listening;
namespace graphics = zam::graphics;
namespace sim = korva::sim;
using listening::Indicator;

inline const char* indicatorName(Indicator i) {
    switch (i) {
    case Indicator::TaxRight: return "stimShapeR_0";
    case Indicator::TaxLeft: return "stimShapeL_0";
    case Indicator::VorpRight: return "stimShapeR_1";
    case Indicator::VorpLeft: return "stimShapeL_1";
    case Indicator::Mq7: return "stimShapeMq7";
    case Indicator::PatientResponse: return "stimShapePR";
    }
    return "?";
}

// The panel frequencies of the TAX and MQ7 lists.
inline const std::vector<int32_t> kPanelFrequencies{125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};

// The main window as the tones see it, recorded. Every call is logged in order ("indicator
// stimShapeL_0 on", "status 2 <text>", "store 7 ' 40' 1", "response 1 pressed", ...); a test may
// make a member fail through `failAt` (the log's text of the call that throws).
class RecordingStimulusWindow : public listening::StimulusWindow {
public:
    struct FrequencyList {
        std::vector<int32_t> items = kPanelFrequencies;
        int index = -1;
    };

    std::vector<std::string> log;
    std::map<Indicator, bool> indicators;
    std::map<graphics::GraphId, std::string> status;
    std::vector<std::string> stores; // "frequencyIndex level ear" of every point store
    std::array<graphics::MemoryLevelList, 4> levels;  // by PanelList
    std::array<FrequencyList, 4> frequencies;         // by FrequencyList
    std::array<bool, 2> responseButton{};
    int16_t tab = 0;
    int32_t currentEar = -1;
    int commSetups = 0;
    // btnPressR / btnPressL's Click with the new value (the response capture).
    std::function<void(int32_t ear, bool pressed)> onResponseClick;
    // A call whose log text starts with this throws (after being logged).
    std::string failAt;

    RecordingStimulusWindow() {
        for (auto& l : levels) graphics::fillAmplitudeList(l, 5);
    }
    // Selects a level (dB) on a level list and a frequency (Hz) on a frequency list.
    void setLevel(graphics::PanelList list, float level) {
        auto& l = levels[size_t(list)];
        for (int i = 0; i < l.ListCount(); ++i)
            if (l.ItemData(i) == static_cast<int32_t>(level * 10)) l.setListIndex(i);
    }
    void setFrequency(graphics::FrequencyList list, int32_t hz) {
        auto& f = frequencies[size_t(list)];
        for (size_t i = 0; i < f.items.size(); ++i)
            if (f.items[i] == hz) f.index = int(i);
    }
    bool logged(const std::string& text) const {
        for (const auto& l : log)
            if (l == text) return true;
        return false;
    }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& l : log) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    void showIndicator(Indicator i, bool on) override {
        record(std::string("indicator ") + indicatorName(i) + (on ? " on" : " off"));
        indicators[i] = on;
    }
    void setStatusText(graphics::GraphId g, const std::string& text) override {
        record("status " + std::to_string(int(g)) + " " + text);
        status[g] = text;
    }
    void setGraphCrossPointer(graphics::GraphId g) override { record("cross " + std::to_string(int(g))); }
    void redrawGraphs(graphics::GraphPair p, int32_t ear) override {
        static const char* names[] = {"TAX", "MQ7", "VORP"};
        record(std::string("redraw ") + names[int(p)] + " " + std::to_string(ear));
    }
    void storeMeasuredPoint(int16_t index, const std::string& level, int32_t ear) override {
        record("store " + std::to_string(index) + " '" + level + "' " + std::to_string(ear));
        stores.push_back(std::to_string(index) + " '" + level + "' " + std::to_string(ear));
    }
    void storeMeasuredPointVORP(int16_t index, const std::string& level, int32_t ear) override {
        record("storeVORP " + std::to_string(index) + " '" + level + "' " + std::to_string(ear));
        stores.push_back("VORP " + std::to_string(index) + " '" + level + "' " + std::to_string(ear));
    }
    void showCommSetupWindow() override {
        record("commSetup");
        ++commSetups;
    }
    int16_t shownTab() override { return tab; }
    void showMq7StimulusButtonNormal(int32_t ear) override { record("mq7Button " + std::to_string(ear)); }
    void showReverseButtonNormal(graphics::GraphPair p, int32_t ear) override {
        record("reverseNormal " + std::to_string(int(p)) + " " + std::to_string(ear));
    }
    void setResponseButton(int32_t ear, bool pressed) override {
        record("response " + std::to_string(ear) + (pressed ? " pressed" : " released"));
        const bool changed = responseButton[size_t(ear)] != pressed;
        responseButton[size_t(ear)] = pressed;
        if (changed && onResponseClick) onResponseClick(ear, pressed);
    }
    bool responseButtonValue(int32_t ear) { return responseButton[size_t(ear)]; }
    graphics::LevelList* levelList(graphics::PanelList list) override { return &levels[size_t(list)]; }
    int32_t selectedFrequency(graphics::FrequencyList list) override {
        auto& f = frequencies[size_t(list)];
        if (f.items.empty()) return 0;
        if (f.index < 0) f.index = f.items.size() > 1 ? 1 : 0;
        return f.items[size_t(f.index)];
    }
    void selectComboItemByData(graphics::FrequencyList list, int32_t value) override { setFrequency(list, value); }
    int32_t windowCurrentEar() override { return currentEar; }
    void updateCurrentEarLabels(int32_t ear) override {
        record("updateCurrentEarLabels " + std::to_string(ear));
        currentEar = ear;
    }

    // --- Response capture ---
    void tickCurveTypeBox(int32_t ear, int16_t type) override {
        record("tick " + std::to_string(ear) + " " + std::to_string(type));
    }

private:
    void record(const std::string& text) {
        log.push_back(text);
        if (!failAt.empty() && text.rfind(failAt, 0) == 0) zam::runtime::raise(5);
    }
};

class StimulusTest : public linktest::LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        host::ProjectLOAD(); // the pictures and the frequency tables
        linktest::resetLinkState();
        host::moduleFlags.reset();
        host::ResetPointer();
        grids.Audio_PrepareGrids();
        clockScope_ = std::make_unique<link::ScopedPumpingClock>(clock);
        clock.onPump = [this](int64_t n) {
            auto it = atPump.find(n);
            if (it != atPump.end()) it->second();
            if (everyPump) everyPump(n);
            // A hold that nothing ends fails the test instead of hanging it.
            if (n > kPumpLimit) releaseBoth();
        };
        stimulus.attach(&window);
        graphicsObj.seedRandom(7);
    }
    void TearDown() override {
        clockScope_.reset();
        LinkTest::TearDown();
        host::moduleFlags.reset();
    }

    // A TAX (100 unless told) on COM2, identified and open.
    std::shared_ptr<sim::TaxAudiometer> tax(sim::Model m = sim::Model::Tax100) {
        sim_ = &instrument(2);
        auto t = model<sim::TaxAudiometer>(*sim_, m);
        EXPECT_EQ(link::openAudiometerPort(1, false), 0);
        host::instrumentPorts.audiometerType = m == sim::Model::Tax102 ? 102 : 100;
        settle(1);
        sim_->clearCommands();
        return t;
    }
    // A VORP on COM2, identified and open.
    std::shared_ptr<sim::VorpAudiometer> vorp() {
        sim_ = &instrument(2);
        auto v = model<sim::VorpAudiometer>(*sim_, sim::Model::Vorp);
        EXPECT_EQ(link::openAudiometerPort(1, false), 0);
        host::instrumentPorts.audiometerType = 135;
        settle(1);
        sim_->clearCommands();
        return v;
    }
    // An MQ7 on COM3 (the analyzer port).
    std::shared_ptr<sim::Mq7> mq7() {
        mq7Sim_ = &instrument(3);
        auto m = model<sim::Mq7>(*mq7Sim_, sim::Model::Mq7);
        host::instrumentPorts.analyzerPort = 2;
        return m;
    }
    sim::Simulator& simulator() { return *sim_; }
    sim::Simulator& mq7Simulator() { return *mq7Sim_; }

    void releaseBoth() {
        graphicsObj.press.L.bStimulusOff = -1;
        graphicsObj.press.R.bStimulusOff = -1;
    }
    // The release handler of an ear, as a panel's button would run it.
    void releaseAt(int64_t pump, int32_t ear) {
        atPump[pump] = [this, ear] { ear == 0 ? stimulus.stimBtnOFF_R(true) : stimulus.stimBtnOFF_L(); };
    }
    // The 1-ms waits of the rings drawn so far.
    size_t ringWaits() const {
        size_t n = 0;
        for (const auto& w : clock.waits()) n += !w.seconds && w.amount == 1.0;
        return n;
    }
    // Waits (bounded) until `done` holds: a write reaches the instrument a moment after it was sent.
    template <class Done>
    static bool eventually(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The bank's left (1) or right (0) channel bit, once what was sent has arrived.
    bool channelOn(const std::shared_ptr<sim::TaxAudiometer>& t, int32_t ear) {
        settle(1);
        return (reg(t, 0) & (ear == 0 ? 0x0100 : 0x0001)) != 0;
    }
    // The TAX register r of the simulated instrument.
    uint16_t reg(const std::shared_ptr<sim::TaxAudiometer>& t, size_t r) const { return t->registers().get(r); }
    std::vector<std::string> shown() { return shownTexts(); }

    static constexpr int64_t kPumpLimit = 5000;

    zam::audiogram::AudiogramDataGrids grids;
    graphics::AudiogramGraphics graphicsObj{grids};
    listening::VORPPanel vorpPanel;
    listening::ScreenStimulus stimulus{graphicsObj, vorpPanel};
    RecordingStimulusWindow window;
    link::PumpingTestClock clock;
    std::map<int64_t, std::function<void()>> atPump;
    std::function<void(int64_t)> everyPump;

private:
    std::unique_ptr<link::ScopedPumpingClock> clockScope_;
    sim::Simulator* sim_ = nullptr;
    sim::Simulator* mq7Sim_ = nullptr;
};

} // namespace stimulustest
