#pragma once
#include "app/instrument_link.h"

#include "window/noah_session_seam.h"

#include <QPointer>

#include <memory>

// The main window's Noah-session seam over the test session lifecycle. The lifecycle is made
// when a window is attached (it reads and shows that window's data objects) and is dropped
// once that window is gone.
namespace zam::noahdata {
class TestSession;
}

namespace zam::app {

class NoahSessionAdapter : public window::NoahSessionSeam {
public:
    NoahSessionAdapter();
    ~NoahSessionAdapter() override;
    void attachWindow(window::frmvelaud* window) override;
    void openNEWAudioSession(bool showLatest) override;
    bool openExistingAudioSession(std::shared_ptr<noah::Action>& action, bool publicOnly) override;
    bool saveAudioSession() override;
    bool saveAsNewAudioSession() override;
    void refreshDisplayedAudioSession() override;
    void resetRECDREDDValues() override;

    // The lifecycle of the attached window; null while none is attached or once it is gone.
    noahdata::TestSession* session();

private:
    LinkTaxPanelSettings panel_;
    QPointer<window::frmvelaud> window_;
    std::unique_ptr<noahdata::TestSession> session_;
};

} // namespace zam::app
