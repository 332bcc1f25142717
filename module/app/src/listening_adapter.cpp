#include "app/listening_adapter.h"

#include "listening/vorp_panel_widgets.h"
#include "window/frmvelaud.h"
#include "window/main_commands.h"

namespace zam::app {

ListeningAdapter::ListeningAdapter() = default;
ListeningAdapter::~ListeningAdapter() = default;

void ListeningAdapter::attachWindow(window::frmvelaud* w) {
    widgets_.reset();
    window_ = w;
    if (!w) return;
    if (QWidget* page = w->commands().TabFrame1[6]) widgets_ = std::make_unique<listening::VORPPanelWidgets>(*page, panel_);
}

void ListeningAdapter::VORPInitializeFrontPanel() { panel_.VORPInitializeFrontPanel(); }

int32_t ListeningAdapter::vorpOutputDestination(int32_t ear) {
    return panel_.state.outputDestination[ear == 0 ? 0 : 1];
}

} // namespace zam::app
