#pragma once
#include "audiogram/data_grids.h"
#include "listening/listening_steps.h"
#include "listening/listening_thread.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Listening to the audiometer: the start and stop of the toolbar's "listen" button, the two
// loops (TAX series 100 and 102, VORP 135) on the listening thread, and what their passes do
// to the window. The window's thread calls setListeningState and applies each pass's batch.
namespace zam::listening {

// What listening needs of the main window; module/window implements it.
class ListeningWindow {
public:
    virtual ~ListeningWindow() = default;
    // The toolbar button "listen": pressed or not, and its picture (24 idle).
    virtual void setListenButtonPressed(bool pressed) = 0;
    virtual void setListenButtonImage(int32_t image) = 0;
    // Timer3 on or off; either way listenAnimationStep goes back to 0.
    virtual void setListenAnimation(bool on) = 0;
    virtual int16_t shownTab() = 0;
    virtual void selectTab(int16_t tab) = 0;
    // Ticks the ear's curve-type box CrvLblR / CrvLblL of the type (its click handling runs).
    virtual void tickCurveTypeBox(int32_t ear, int16_t curveType) = 0;
    // Hides the ear's CrShp markers and shows the one of the type.
    virtual void showCurveMarker(int32_t ear, int16_t curveType) = 0;
    // A modal window or box of the module is open: batches wait until it closes.
    virtual bool modalOpen() = 0;
    // Calls into the window's thread.
    virtual HandOver& handOver() = 0;
    // The patient-response indicator blinks once (the screen's tones own it); by default nothing.
    virtual void flashPatientResponseShape() {}
};

// What the loops change beside the window, handed over by the app with the window.
struct ListeningTargets {
    audiogram::AudiogramDataGrids* grids = nullptr;
    std::function<void(int32_t ear)> drawAudiometerGraphs;
    std::function<void(int32_t ear)> drawAudiometerGraphsVORP;
    std::function<void()> clearAllCurves; // Audio_DelAll(true)
    std::function<bool()> saveAudioSession;
    // The VORP panel decodes the registers and redraws (only what changed, when asked).
    std::function<void(const std::vector<int16_t>& registers, bool onlyChanges)> mirrorVORPPanel;
};

class ListeningControl {
public:
    ListeningControl(ListeningWindow& window, ListeningTargets targets);
    // Ends a running loop without another pass, waiting for its exchange in flight.
    ~ListeningControl();
    ListeningControl(const ListeningControl&) = delete;
    ListeningControl& operator=(const ListeningControl&) = delete;

    // True starts listening, false asks the running loop to end after its pass. A start while
    // a loop is still ending sets the button, the status and the flag, and that loop goes on.
    void setListeningState(bool start);
    // Listening is asked for (bListeningToAudiometer).
    bool bListeningToAudiometer() const { return listening_; }
    // A loop's thread exists (from the start's first instrument step until idle again).
    bool loopRunning() const { return thread_ != nullptr; }

    // Updates the ear's curve-type box and markers, then redraws its graph on the tab in front
    // (0 the TAX graphs, 6 the VORP graphs, others none); failures skip a step.
    void updateGraphsWhileListeningToAudiometer(int32_t ear);
    // On the VORP tab: the panel shows the registers.
    void updateKORVAAudiometerUIWhileListening(const std::vector<int16_t>& registers, bool onlyChanges);

    // For tests: runs on the listening thread at the start of START's instrument steps.
    std::function<void()> startHook;

private:
    bool start(HandOver& ui);
    std::optional<ListeningSettings> apply(const Effects& effects);
    void applyOne(const Effect& e, bool& stop);
    void finished();
    void restore();

    ListeningWindow& window_;
    ListeningTargets targets_;
    bool listening_ = false;
    // Read on the window's thread before the start, used on the listening thread after.
    struct StartData {
        int16_t port = 0;
        int32_t responseWindowMs = 1000;
        std::array<std::optional<MaxOutputTable>, 2> limits{}; // "TA1 Resp", "TA2 Resp"
        std::array<std::string, 2> limitFaults{};
    };
    StartData startData_;
    // The listening thread's own: the connected model and the loops' states.
    int16_t machineType_ = 0;
    MaxOutputTable limits_{};
    TaxLoopState tax_;
    VorpLoopState vorp_;
    bool vorpLoopThread_ = false;
    bool vorpLoop_ = false;  // the window's thread's copy, set by the start's hand-over
    bool loopBegun_ = false; // the instrument was identified
    bool lostLink_ = false;  // the loop ended on a failed exchange
    std::unique_ptr<ListeningThread> thread_;
};

// The settings that a pass reads, from AudiometricSettings.
ListeningSettings currentListeningSettings();

} // namespace zam::listening
