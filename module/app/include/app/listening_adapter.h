#pragma once
#include "listening/vorp_panel.h"
#include "window/listening_seam.h"

#include <memory>

namespace zam::listening {
class VORPPanelWidgets;
}

// The main window's listening seam over the listening library (module/listening/). It owns the
// VORP panel's state for the life of the program; `attachWindow` makes the panel's controls on
// the window's tab-6 page.
namespace zam::app {

class ListeningAdapter : public window::ListeningSeam {
public:
    ListeningAdapter();
    ~ListeningAdapter() override;

    void attachWindow(window::frmvelaud* w) override;
    // The listening control and the stimulus come later: these do nothing yet.
    void updateCurrentEarLabels(int32_t) override {}
    void fillFrequencyLevelCombos() override {}
    void setListeningState(bool) override {}

    void VORPInitializeFrontPanel() override;
    // 0 right, any other value left: that channel's output destination code.
    int32_t vorpOutputDestination(int32_t ear) override;

    listening::VORPPanel& vorpPanel() { return panel_; }
    window::frmvelaud* window() const { return window_; }

private:
    listening::VORPPanel panel_;
    window::frmvelaud* window_ = nullptr;
    std::unique_ptr<listening::VORPPanelWidgets> widgets_;
};

} // namespace zam::app
