#include "app/listening_adapter.h"

#include "app/noah_session.h"
#include "noahdata/test_session.h"
#include "listening/listening_control.h"
#include "listening/vorp_panel_widgets.h"
#include "window/graphs_panel.h"
#include "window/listening_view.h"
#include "window/frmvelaud.h"
#include "window/main_commands.h"

namespace zam::app {

ListeningAdapter::ListeningAdapter(NoahSessionAdapter& noah) : noah_(noah) {}
ListeningAdapter::~ListeningAdapter() {
    QObject::disconnect(windowGone_);
    control_.reset();
}

void ListeningAdapter::attachWindow(window::frmvelaud* w) {
    QObject::disconnect(windowGone_);
    control_.reset();
    view_.reset();
    widgets_.reset();
    panel_.attach(nullptr, nullptr, nullptr);
    window_ = w;
    if (!w) return;
    QWidget* page = w->commands().TabFrame1[6];
    if (page) {
        widgets_ = std::make_unique<listening::VORPPanelWidgets>(*page, panel_);
        panel_.attach(widgets_.get(), &w->grids(), &w->graphsPanel().graphics().pictures());
    }
    // The panel draws nothing once the window is gone.
    windowGone_ = QObject::connect(w, &QObject::destroyed, [this, w] {
        if (window_ != w) return;
        widgets_.reset();
        panel_.attach(nullptr, nullptr, nullptr);
    });
    view_ = std::make_unique<window::ListeningView>(*w);
    graphics::AudiogramGraphics& g = w->graphsPanel().graphics();
    listening::ListeningTargets t;
    t.grids = &w->grids();
    t.drawAudiometerGraphs = [&g](int32_t ear) { g.drawAudiometerGraphs(ear); };
    t.drawAudiometerGraphsVORP = [&g](int32_t ear) { g.drawAudiometerGraphsVORP(ear); };
    t.clearAllCurves = [&g] { g.Audio_DelAll(true); };
    t.saveAudioSession = [this] {
        noahdata::TestSession* s = noah_.session();
        return s && s->saveAudioSession();
    };
    t.mirrorVORPPanel = [this](const std::vector<int16_t>& registers, bool onlyChanges) {
        link::VORPRegisterBlock block(registers.begin(), registers.end());
        panel_.setVORPAudControlPanelRegisters(block);
        panel_.VORPUpdateFrontPanel(onlyChanges);
    };
    control_ = std::make_unique<listening::ListeningControl>(*view_, std::move(t));
}

void ListeningAdapter::setListeningState(bool start) {
    if (control_) control_->setListeningState(start);
}

bool ListeningAdapter::listeningToAudiometer() { return control_ && control_->bListeningToAudiometer(); }

void ListeningAdapter::VORPInitializeFrontPanel() { panel_.VORPInitializeFrontPanel(); }

int32_t ListeningAdapter::vorpOutputDestination(int32_t ear) {
    return panel_.state.outputDestination[ear == 0 ? 0 : 1];
}

} // namespace zam::app
