#pragma once
#include "listening/screen_stimulus.h"
#include "listening/tax_panel.h"
#include "listening/vorp_panel.h"
#include "window/listening_seam.h"

#include <QMetaObject>

#include <memory>

namespace zam::listening {
class PanelControls;
class VORPPanelWidgets;
class ListeningControl;
} // namespace zam::listening

namespace zam::window {
class ListeningView;
class StimulusWindowView;
class TaxPanelView;
} // namespace zam::window

// The main window's listening seam over the listening library (module/listening/). It owns the
// VORP panel's state for the life of the program; `attachWindow` makes the panel's controls on
// the window's tab-6 page and the tones from the screen over the window (the graphics' listening
// seam), and sets the window's event loop as the link's event pump.
namespace zam::app {

class NoahSessionAdapter;

class ListeningAdapter : public window::ListeningSeam {
public:
    // Listening's end of test saves through the Noah adapter's test session.
    explicit ListeningAdapter(NoahSessionAdapter& noah);
    ~ListeningAdapter() override;

    void attachWindow(window::frmvelaud* w) override;
    // The current ear and the panel lists over the loaded window; nothing without one.
    void updateCurrentEarLabels(int32_t ear) override;
    void fillFrequencyLevelCombos() override;
    // The TAX panel's events go to its handlers.
    void taxListClick(int32_t list) override;
    // The TAX reverse flag of the channel (0 right, 1 left): its tone runs while no button is
    // held, which a point's masking level reads.
    bool stimReverseOn(int32_t channel) override;
    void SSOption1_Click(int32_t index) override;
    void Label2_Click(int32_t index) override;
    // The TAX panel, which applyTAXPanelChange writes to the audiometer.
    listening::TaxPanel& taxPanel() { return taxPanel_; }
    // The listening control over the loaded window.
    void setListeningState(bool start) override;
    bool listeningToAudiometer() override;
    listening::ListeningControl* control() { return control_.get(); }
    window::ListeningView* view() { return view_.get(); }

    void VORPInitializeFrontPanel() override;
    // 0 right, any other value left: that channel's output destination code.
    int32_t vorpOutputDestination(int32_t ear) override;

    listening::VORPPanel& vorpPanel() { return panel_; }
    // The tones from the screen (null until a window is attached) and their view of the window.
    listening::ScreenStimulus* stimulus() { return stimulus_.get(); }
    window::StimulusWindowView* stimulusView() { return stimulusView_.get(); }
    listening::PanelControls* panelControls() { return panelControls_.get(); }
    // The panel's controls on the loaded window's page; null without a window.
    listening::VORPPanelWidgets* vorpWidgets() const { return widgets_.get(); }
    window::frmvelaud* window() const { return window_; }

private:
    void dropStimulus();
    listening::VORPPanel panel_;
    listening::TaxPanel taxPanel_;
    std::unique_ptr<window::TaxPanelView> taxView_;
    window::frmvelaud* window_ = nullptr;
    std::unique_ptr<listening::VORPPanelWidgets> widgets_;
    NoahSessionAdapter& noah_;
    std::unique_ptr<window::ListeningView> view_;
    std::unique_ptr<listening::ScreenStimulus> stimulus_;
    std::unique_ptr<window::StimulusWindowView> stimulusView_;
    // The panels' controls over the stimulus (goes before it).
    std::unique_ptr<listening::PanelControls> panelControls_;
    std::unique_ptr<listening::ListeningControl> control_; // goes before the view it uses
    QMetaObject::Connection windowGone_;
};

} // namespace zam::app
