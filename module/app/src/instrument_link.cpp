#include "app/instrument_link.h"

#include "link/command_layer.h"
#include "link/mq7.h"
#include "link/tax_audiometer.h"
#include "link/vorp_registers.h"
#include "window/frmvelaud.h"

namespace zam::app {

namespace {

class NoOutputDeviceLabel : public link::OutputDeviceLabel {
public:
    void setCaption(const std::string&) override {}
};

NoOutputDeviceLabel noOutputDeviceLabel;

} // namespace

bool InstrumentLink::isAudiometerConnected() { return link::isAudiometerConnected(); }

void InstrumentLink::releaseAudiometer() { link::releaseAudiometer(); }

int16_t InstrumentLink::closeInstrumentPort(int16_t port) {
    try {
        return link::closeInstrumentPort(port);
    } catch (...) {
        return link::faultResultCode();
    }
}

void InstrumentLink::getAUDControlPanelFromRegistery() { link::getAUDControlPanelFromRegistery(); }

void InstrumentLink::setAUDControlPanelToRegistery() { link::setAUDControlPanelToRegistery(); }

int32_t InstrumentLink::inputSource(int32_t channel) {
    return channel == 0 ? link::taxPanelSettings.panelInputSourceR : link::taxPanelSettings.panelInputSourceL;
}

noahdata::TaxPanelSettings LinkTaxPanelSettings::taxPanelSettings() const {
    const auto& p = link::taxPanelSettings;
    return {p.panelInputSourceL,       p.panelInputSourceR,        p.panelOutputDestinationL,
            p.panelOutputDestinationR, p.panelSimulatorSelectionL, p.panelSimulatorSelectionR,
            p.panelPulsed,             p.panelWarble,              p.panelOutputReverse};
}

void wireMq7Window(window::frmvelaud* window) {
    if (window) link::mq7WindowLink = {&window->grids(), &noOutputDeviceLabel};
    else link::mq7WindowLink = {};
}

} // namespace zam::app
