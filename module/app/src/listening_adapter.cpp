/*
 * Ties the listening loops, the screen stimulus and the VORP and TAX panels to one window at a
 * time. attachWindow takes down what served the previous window, then builds the stimulus, the
 * panels, the view and last the listening control, joining them with callbacks. The other calls
 * reach these objects through pointers that are empty without a window, and then do nothing or
 * answer false. If the window is destroyed first, a handler on its destroyed signal drops the
 * objects that draw on it.
 */
#include "app/listening_adapter.h"

#include "app/noah_session.h"
#include "noahdata/test_session.h"
#include "listening/listening_control.h"
#include "listening/panel_controls.h"
#include "listening/vorp_panel_widgets.h"
#include "window/graphs_panel.h"
#include "window/listening_view.h"
#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/stimulus_window_view.h"
#include "link/event_pump.h"

#include <QCoreApplication>
#include "window/session_procedures.h"
#include "window/tax_panel_view.h"

namespace zam::app {

namespace {

// The program's pump: the window's pending messages.
class QtEventPump : public link::EventPump {
public:
    // Without an application object there are no messages to serve, so a pump call before it
    // exists or after it is gone does nothing.
    void processEvents() override {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    }
};
// The link layer is given this object's address, so it has static lifetime and outlasts every
// adapter.
QtEventPump qtPump;

} // namespace

ListeningAdapter::ListeningAdapter(NoahSessionAdapter& noah) : noah_(noah) {}
// The signal is cut first because its handler uses this object. The control goes before the
// stimulus its view flashes, and the TAX registers are cleared because they point at the member
// taxPanel_.
ListeningAdapter::~ListeningAdapter() {
    QObject::disconnect(windowGone_);
    control_.reset();
    dropStimulus();
    listening::setTAXPanelRegisters(nullptr);
}

// The graphics hold the stimulus's address, so they must let go of it before it is deleted. The
// panel controls and the view were built on the stimulus and go before it. After the window's own
// destruction stimulus_ is already empty, which keeps this from touching graphics that are gone.
void ListeningAdapter::dropStimulus() {
    if (window_ && stimulus_) window_->graphsPanel().graphics().setListening(nullptr);
    panelControls_.reset();
    stimulusView_.reset();
    stimulus_.reset();
}

// The teardown runs while window_ still names the old window, since dropStimulus needs it to reach
// the old graphics; window_ must not be changed earlier. A null window stops after the teardown,
// with everything detached.
void ListeningAdapter::attachWindow(window::frmvelaud* w) {
    QObject::disconnect(windowGone_);
    control_.reset();
    view_.reset();
    dropStimulus();
    widgets_.reset();
    panel_.attach(nullptr, nullptr, nullptr);
    taxPanel_.attach(nullptr, nullptr, nullptr);
    taxView_.reset();
    window_ = w;
    if (!w) return;
    link::setEventPump(&qtPump);
    // The indicators are made before the VORP panel's controls, which find them by name.
    stimulus_ = std::make_unique<listening::ScreenStimulus>(w->graphsPanel().graphics(), panel_);
    // Stimulus and view need each other: the view is built on the finished stimulus, which then
    // receives the view through attach.
    stimulusView_ = std::make_unique<window::StimulusWindowView>(*w, *stimulus_);
    stimulus_->attach(stimulusView_.get());
    w->graphsPanel().graphics().setListening(stimulus_.get());
    // The panels' buttons, rulers, lists and keys.
    panelControls_ = std::make_unique<listening::PanelControls>(*stimulus_);
    window::connectPanelControls(*w, *panelControls_);
    taxView_ = std::make_unique<window::TaxPanelView>(*w);
    taxPanel_.attach(&w->sessionProcedures().taxPanel, &w->grids(), taxView_.get());
    // The three callbacks look up the stimulus or the controls when they are called, so they are
    // harmless once those have been dropped.
    taxPanel_.reverseOn = [this](int32_t ear) { return stimReverseOn(ear); };
    taxPanel_.rePresentTone = [this](int32_t ear) {
        if (panelControls_) panelControls_->rePresentTAXStimulus(ear);
    };
    taxPanel_.endReverse = [this] {
        if (stimulus_) stimulus_->cancelStimulusReverse();
    };
    listening::setTAXPanelRegisters(&taxPanel_);
    // The VORP controls sit on tab page 6, and bringIntoSight below must name the same page.
    // Without that page the VORP panel stays detached while the rest is still set up.
    QWidget* page = w->commands().TabFrame1[6];
    if (page) {
        widgets_ = std::make_unique<listening::VORPPanelWidgets>(*page, panel_);
        widgets_->bringIntoSight = [w](const QRect& area) { w->commands().bringIntoSight(6, area); };
        panel_.attach(widgets_.get(), &w->grids(), &w->graphsPanel().graphics().pictures());
    }
    // The panel draws nothing once the window is gone.
    windowGone_ = QObject::connect(w, &QObject::destroyed, [this, w] {
        // The pointers are compared without being followed, so a late signal from an earlier
        // window cannot take down the objects of the present one.
        if (window_ != w) return;
        // Qt sends destroyed from the QObject destructor, when the window's own part is already
        // gone. So the view is told first, and the graphics are not asked to release the stimulus
        // as dropStimulus would do.
        if (stimulusView_) stimulusView_->windowGone();
        panelControls_.reset();
        stimulusView_.reset();
        stimulus_.reset();
        widgets_.reset();
        panel_.attach(nullptr, nullptr, nullptr);
        taxPanel_.attach(nullptr, nullptr, nullptr);
        taxView_.reset();
    });
    view_ = std::make_unique<window::ListeningView>(*w);
    // The listening loops flash the screen's patient-response indicator.
    view_->flash = [this] {
        if (stimulus_) stimulus_->flashPatientResponseShape();
    };
    graphics::AudiogramGraphics& g = w->graphsPanel().graphics();
    listening::ListeningTargets t;
    t.grids = &w->grids();
    t.drawAudiometerGraphs = [&g](int32_t ear) { g.drawAudiometerGraphs(ear); };
    t.drawAudiometerGraphsVORP = [&g](int32_t ear) { g.drawAudiometerGraphsVORP(ear); };
    t.clearAllCurves = [&g] { g.Audio_DelAll(true); };
    // The session is fetched at each save because the Noah adapter replaces it with every window.
    // No open session counts as a failed save.
    t.saveAudioSession = [this] {
        noahdata::TestSession* s = noah_.session();
        return s && s->saveAudioSession();
    };
    // The registers are stored in the panel first, since the update that follows shows what the
    // panel holds.
    t.mirrorVORPPanel = [this](const std::vector<int16_t>& registers, bool onlyChanges) {
        link::VORPRegisterBlock block(registers.begin(), registers.end());
        panel_.setVORPAudControlPanelRegisters(block);
        panel_.VORPUpdateFrontPanel(onlyChanges);
    };
    // Built last because it takes the view by reference and the completed set of targets.
    control_ = std::make_unique<listening::ListeningControl>(*view_, std::move(t));
}

void ListeningAdapter::setListeningState(bool start) {
    // Listening reads the audiometer's own panel: no tone of the screen may stay on under it.
    if (start && stimulus_) stimulus_->endScreenTones();
    if (control_) control_->setListeningState(start);
}

bool ListeningAdapter::listeningToAudiometer() { return control_ && control_->bListeningToAudiometer(); }

void ListeningAdapter::updateCurrentEarLabels(int32_t ear) {
    if (taxView_) listening::updateCurrentEarLabels(*taxView_, ear);
}

void ListeningAdapter::fillFrequencyLevelCombos() {
    if (taxView_) listening::fillFrequencyLevelCombos(*taxView_);
}

// The number is cast as it comes, so it has to be that of a TaxList value.
void ListeningAdapter::taxListClick(int32_t list) { taxPanel_.listClick(static_cast<listening::TaxList>(list)); }
bool ListeningAdapter::stimReverseOn(int32_t channel) { return stimulus_ && stimulus_->ear(channel).taxReverse; }

void ListeningAdapter::SSOption1_Click(int32_t index) { taxPanel_.SSOption1_Click(index); }

void ListeningAdapter::Label2_Click(int32_t index) {
    if (taxView_) listening::Label2_Click(*taxView_, index);
}

void ListeningAdapter::VORPInitializeFrontPanel() { panel_.VORPInitializeFrontPanel(); }

// Ear 0 reads entry 0 and every other value entry 1, so an odd ear number cannot index past the
// pair.
int32_t ListeningAdapter::vorpOutputDestination(int32_t ear) {
    return panel_.state.outputDestination[ear == 0 ? 0 : 1];
}

} // namespace zam::app
