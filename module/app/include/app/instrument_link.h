#pragma once
#include "noahdata/module_session.h"
#include "window/link_seam.h"

namespace zam::window {
class frmvelaud;
}
namespace zam::listening {
class VORPPanel;
}

// The main window's link seam over the instrument link (module/link/).
namespace zam::app {

class InstrumentLink : public window::LinkSeam {
public:
    bool isAudiometerConnected() override;
    void releaseAudiometer() override;
    void clearVORPClientInfo() override;
    void sendClientInfoToVORP() override;
    // A port of a library that cannot be loaded is closed already: its failure code, no fault,
    // so that the window can still close.
    int16_t closeInstrumentPort(int16_t port) override;
    void getAUDControlPanelFromRegistery() override;
    void setAUDControlPanelToRegistery() override;
    // The VORP panel's section, through the panel the listening adapter owns.
    void getAUDControlPanelFromRegisteryVORP() override;
    void setAUDControlPanelToRegisteryVORP() override;
    listening::VORPPanel* vorpPanel = nullptr;
    // The TAX panel's input source of a channel (0 right, 1 left), as the link keeps it.
    int32_t inputSource(int32_t channel) override;
};

// The TAX panel settings that the instrument link keeps, for the Noah session record.
class LinkTaxPanelSettings : public noahdata::TaxPanelSettingsProvider {
public:
    noahdata::TaxPanelSettings taxPanelSettings() const override;
};

// Hands the MQ7 procedures the window's audiogram data (the curve type of each ear) and its
// output device label (the MQ7 page's curOutputDeviceLbl), and the link the window's status
// label; none when `window` is null.
void wireMq7Window(window::frmvelaud* window);

} // namespace zam::app
