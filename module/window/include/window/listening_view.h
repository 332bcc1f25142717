#pragma once
#include "listening/listening_control.h"

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace zam::window {

class frmvelaud;

// Calls from the listening thread into the window's event loop, in the order posted. While a
// modal window or box of the module is open they wait until it has closed.
class QueuedHandOver : public QObject, public listening::HandOver {
public:
    QueuedHandOver() = default;
    void post(std::function<void()> call) override;

private:
    void drain();
    std::mutex m_;
    std::deque<std::function<void()>> calls_;
    bool draining_ = false;
};

// The main window as listening sees it: the "listen" button, Timer3 and listenAnimationStep,
// the tabs, the curve-type boxes and markers, and the hand-over.
class ListeningView : public listening::ListeningWindow {
public:
    explicit ListeningView(frmvelaud& window);

    void setListenButtonPressed(bool pressed) override;
    void setListenButtonImage(int32_t image) override;
    void setListenAnimation(bool on) override;
    int16_t shownTab() override;
    void selectTab(int16_t tab) override;
    void tickCurveTypeBox(int32_t ear, int16_t curveType) override;
    void showCurveMarker(int32_t ear, int16_t curveType) override;
    bool modalOpen() override;
    listening::HandOver& handOver() override { return handOver_; }
    // The listening loops' flash of the patient-response indicator, which the screen's tones own
    // (the app hands it over); nothing while none is set.
    void flashPatientResponseShape() override {
        if (flash) flash();
    }
    std::function<void()> flash;

private:
    frmvelaud& w_;
    QueuedHandOver handOver_;
};

} // namespace zam::window
