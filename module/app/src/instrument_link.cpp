/*
 * Forwards instrument calls to the link layer and the VORP panel, and connects a window's labels
 * and grids to the MQ7 link. The panel settings live in link::taxPanelSettings, which inputSource
 * and LinkTaxPanelSettings read at each call. wireMq7Window has to run for each new window, and
 * with null when the window goes.
 */
#include "app/instrument_link.h"

#include "link/command_layer.h"
#include "link/mq7.h"
#include "link/status_label.h"
#include "link/tax_audiometer.h"
#include "link/vorp_client.h"
#include "listening/vorp_panel.h"
#include "link/vorp_registers.h"
#include "window/frmvelaud.h"
#include "window/status_label.h"
#include "window/stimulus_panels.h"

#include <memory>

namespace zam::app {

bool InstrumentLink::isAudiometerConnected() { return link::isAudiometerConnected(); }

void InstrumentLink::releaseAudiometer() { link::releaseAudiometer(); }

void InstrumentLink::clearVORPClientInfo() { link::clearVORPClientInfo(); }

void InstrumentLink::sendClientInfoToVORP() { link::sendClientInfoToVORP(); }

// While no VORP panel is set, this and the matching store call below do nothing.
void InstrumentLink::getAUDControlPanelFromRegisteryVORP() {
    if (vorpPanel) vorpPanel->getAUDControlPanelFromRegisteryVORP();
}

void InstrumentLink::setAUDControlPanelToRegisteryVORP() {
    if (vorpPanel) vorpPanel->setAUDControlPanelToRegisteryVORP();
}

// No exception from closing the port reaches the caller: it becomes a result code, returned in
// place of the port's own.
int16_t InstrumentLink::closeInstrumentPort(int16_t port) {
    try {
        return link::closeInstrumentPort(port);
    } catch (...) {
        return link::faultResultCode();
    }
}

void InstrumentLink::getAUDControlPanelFromRegistery() { link::getAUDControlPanelFromRegistery(); }

void InstrumentLink::setAUDControlPanelToRegistery() { link::setAUDControlPanelToRegistery(); }

// Channel 0 is right and every other value left. GraphicsLink::outputDestination treats 1 as left
// and the rest as right, so the two agree for 0 and 1 but not for 2.
int32_t InstrumentLink::inputSource(int32_t channel) {
    return channel == 0 ? link::taxPanelSettings.panelInputSourceR : link::taxPanelSettings.panelInputSourceL;
}

// The values are matched to the fields by position, left before right in each pair, so the order
// here must follow the struct's declaration.
noahdata::TaxPanelSettings LinkTaxPanelSettings::taxPanelSettings() const {
    const auto& p = link::taxPanelSettings;
    return {p.panelInputSourceL,       p.panelInputSourceR,        p.panelOutputDestinationL,
            p.panelOutputDestinationR, p.panelSimulatorSelectionL, p.panelSimulatorSelectionR,
            p.panelPulsed,             p.panelWarble,              p.panelOutputReverse};
}

// The link is given plain pointers to the two label views, so the static owners keep the views
// alive after this call returns.
void wireMq7Window(window::frmvelaud* window) {
    static std::unique_ptr<window::AudioStatusLabelView> statusLabel;
    static std::unique_ptr<window::OutputDeviceLabelView> outputDevice;
    if (window) {
        outputDevice = std::make_unique<window::OutputDeviceLabelView>(window->stimulusPanels().curOutputDeviceLbl);
        link::mq7WindowLink = {&window->grids(), outputDevice.get()};
        // The new label becomes the target before the move below destroys the old one, so the
        // target does not point at a deleted label in between.
        auto label = std::make_unique<window::AudioStatusLabelView>(window->audioStatusLbl);
        link::setAudioStatusLabelTarget(label.get());
        statusLabel = std::move(label);
    } else {
        link::mq7WindowLink = {};
        link::setAudioStatusLabelTarget(nullptr);
        // Kept until the next window: a listening thread may still hold the old one for a
        // moment, and a label gone takes nothing.
    }
}

} // namespace zam::app
